// Takes the README's pictures of the window, run by scripts/screenshots inside the demo's
// private network: the device list after a search of the simulated devices, and the
// Camera page of one of them. `readme-shots OUTDIR`
#include "Shots.h"
#include "discovery/DeviceListModel.h"
#include "ui/DeviceGrid.h"
#include "ui/Unit1.h"

#include <QApplication>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

int Fail(const char* text) {
    fprintf(stderr, "readme-shots: %s\n", text);
    return 1;
}

bool Save(QWidget& window, const QString& path) {
    return SaveShot(window, path, "readme-shots");
}

} // namespace

int main(int argc, char* argv[]) {
    // Default settings, whatever the demo's own settings file holds.
    QTemporaryDir home;
    qputenv("TORVIN_LQ_HOME", home.path().toLocal8Bit());
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Torvin_LQ"));
    if (argc < 2)
        return Fail("usage: readme-shots OUTDIR");
    const QDir out(QString::fromLocal8Bit(argv[1]));

    TForm1 form;
    form.show();
    if (!QTest::qWaitForWindowExposed(&form))
        return Fail("the window did not show");

    QSignalSpy ended(form.TimerUDP, &QTimer::timeout);
    QTest::mouseClick(form.ScanButton, Qt::LeftButton);
    if (ended.isEmpty())
        ended.wait(30000);
    const int row = RowNamed(*form.TableStrings, QStringLiteral("Entrance"));
    if (form.Table->rowCount() < 3 || row < 0)
        return Fail("the search did not find the demo's devices");
    if (!Save(form, out.filePath(QStringLiteral("search.png"))))
        return Fail("could not save search.png");

    // Open the camera the way a user does: double-click its row, then the Camera page.
    const QRect cell = form.Table->visualRect(form.Table->model()->index(row, 2));
    QTest::mouseClick(form.Table->viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mouseDClick(form.Table->viewport(), Qt::LeftButton, {}, cell.center());
    if (!form.SessionOpen())
        return Fail("could not log in to the camera");
    form.PageControl1->setCurrentWidget(form.TabSheet2);
    if (!Save(form, out.filePath(QStringLiteral("camera.png"))))
        return Fail("could not save camera.png");
    form.close();
    return 0;
}
