// Pictures of the focus assistant on the demo's camera "Lens", whose picture goes from
// blurred to sharp and back (scripts/focus-shots, inside the demo's private network, on an
// X display: the video is drawn there only): one at the peak, one after the lens was
// turned past it, one with a region dragged on the picture. `focus-shots OUTDIR`
#include "Shots.h"
#include "discovery/DeviceListModel.h"
#include "media/FocusAssistant.h"
#include "ui/DeviceGrid.h"
#include "ui/FocusAssistantBar.h"
#include "ui/Unit1.h"
#include "ui/VideoWidgets.h"

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

int Fail(const char* text) {
    fprintf(stderr, "focus-shots: %s\n", text);
    return 1;
}

// The window as the display shows it, the video the thread draws included.
bool Save(QWidget& window, const QString& path) {
    QTest::qWait(300);
    const QRect frame = window.frameGeometry();
    if (!window.screen()
             ->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height())
             .save(path))
        return false;
    printf("focus-shots: %s\n", qPrintable(path));
    return true;
}

// Waits up to `ms` for `done`; false when it did not come.
template <typename Done> bool WaitFor(int ms, Done done) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > ms)
            return false;
        QTest::qWait(20);
    }
    return true;
}

} // namespace

int main(int argc, char* argv[]) {
    ShotApplication shots(argc, argv);
    if (argc < 2)
        return Fail("usage: focus-shots OUTDIR");
    const QDir out(QString::fromLocal8Bit(argv[1]));

    TForm1 form;
    if (!ShowAndSearch(form, QSize(1280, 900)))
        return Fail("the window did not show");
    const int row = RowNamed(*form.TableStrings, QStringLiteral("Lens"));
    if (row < 0)
        return Fail("the search did not find the camera Lens");
    DoubleClickCell(form, row, DeviceListModel::Address);
    if (!form.SessionOpen())
        return Fail("could not log in to the camera");

    form.Sobel->setChecked(true);
    QTest::mouseClick(form.VideoButton, Qt::LeftButton);
    const FocusAssistant& a = form.FocusAssistantPanel->Assistant();
    // The stream starts blurred and is sharpest after six seconds.
    if (!WaitFor(15000, [&] {
            return a.Trend().size() > 8 && a.Peak() > 0 && a.Value() >= a.Peak() &&
                   a.Trend().back().ms - a.Trend().front().ms > 5500;
        }))
        return Fail("no peak seen");
    if (!Save(form, out.filePath(QStringLiteral("focus-peak.png"))))
        return Fail("could not save focus-peak.png");
    if (!WaitFor(10000, [&] { return a.TurnedTooFar(); }))
        return Fail("the sign did not come");
    QTest::qWait(800);
    if (!Save(form, out.filePath(QStringLiteral("focus-past-peak.png"))))
        return Fail("could not save focus-past-peak.png");
    // A region dragged on the picture: the measure and the edge image cover it alone.
    QWidget* panel = form.VideoPanel;
    const QRect region(panel->width() / 3, panel->height() / 3, panel->width() / 3,
                       panel->height() / 4);
    QTest::mousePress(panel, Qt::LeftButton, {}, region.topLeft());
    QTest::mouseMove(panel, region.bottomRight());
    QTest::mouseRelease(panel, Qt::LeftButton, {}, region.bottomRight());
    if (!WaitFor(5000, [&] { return a.Trend().size() > 10; }))
        return Fail("no value over the region");
    if (!Save(form, out.filePath(QStringLiteral("focus-region.png"))))
        return Fail("could not save focus-region.png");
    form.StopVideoTask();
    form.close();
    return 0;
}
