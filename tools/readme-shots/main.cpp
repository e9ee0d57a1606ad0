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
    ShotApplication shots(argc, argv);
    if (argc < 2)
        return Fail("usage: readme-shots OUTDIR");
    const QDir out(QString::fromLocal8Bit(argv[1]));

    TForm1 form;
    if (!ShowAndSearch(form))
        return Fail("the window did not show");
    const int row = RowNamed(*form.TableStrings, QStringLiteral("Entrance"));
    if (form.Table->rowCount() < 3 || row < 0)
        return Fail("the search did not find the demo's devices");
    if (!Save(form, out.filePath(QStringLiteral("search.png"))))
        return Fail("could not save search.png");

    // Open the camera the way a user does: double-click its row, then the Camera page.
    DoubleClickCell(form, row, 2);
    if (!form.SessionOpen())
        return Fail("could not log in to the camera");
    form.PageControl1->setCurrentWidget(form.TabSheet2);
    if (!Save(form, out.filePath(QStringLiteral("camera.png"))))
        return Fail("could not save camera.png");
    form.close();
    return 0;
}
