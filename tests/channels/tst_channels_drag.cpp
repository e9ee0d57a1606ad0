// Drags in the channel editor with the real pointer of an X display (run under xvfb-run):
// a candidate onto a channel row, and a channel's number onto another row.
#include "ui/Unit4.h"

#include <QLineEdit>
#include <QProcess>
#include <QTableWidget>
#include <QTest>

namespace {

QPoint CellCentre(QTableWidget* grid, int row, int column) {
    return grid->viewport()->mapToGlobal(
        grid->visualRect(grid->model()->index(row, column)).center());
}

QStringList Xy(const QPoint& p) {
    return {QString::number(p.x()), QString::number(p.y())};
}

} // namespace

class TestChannelsDrag : public QObject {
    Q_OBJECT

    // Presses at `from`, moves in steps to `to` and releases there, as a hand would.
    void Drag(const QPoint& from, const QPoint& to) {
        QStringList args =
            QStringList{"mousemove"} + Xy(from) +
            QStringList{"sleep", "0.3", "mousedown", "1", "sleep", "0.2", "mousemove"} +
            Xy(from + QPoint(6, 6)) + QStringList{"sleep", "0.3", "mousemove"} +
            Xy((from + to) / 2) + QStringList{"sleep", "0.3", "mousemove"} + Xy(to) +
            QStringList{"sleep", "0.3", "mouseup", "1"};
        QProcess xdotool;
        xdotool.start("xdotool", args);
        QVERIFY2(xdotool.waitForStarted(5000), "xdotool is not installed (scripts/setup)");
        QTRY_VERIFY_WITH_TIMEOUT(xdotool.state() == QProcess::NotRunning, 20000);
        QCOMPARE(xdotool.exitCode(), 0);
    }

private slots:
    void initTestCase() {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            QSKIP("needs a real X display: run under xvfb-run");
    }

    void candidateDroppedOnARow() {
        TForm4 f;
        f.SetDecodeDelays({"0", "150"});
        f.SetChannelRows(QList<ChannelRow>(4));
        f.Channel = 4;
        f.User->setText("installer");
        f.SetCandidates({{"192.168.0.31", "34567", "02:54:4c:00:00:1f", "7e1a", "IPC", "1"},
                         {"192.168.0.40", "34567", "02:54:4c:00:00:28", "7e1b", "NVR", "4"}});
        f.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f));

        Drag(CellCentre(f.FoundTable, 1, 2), CellCentre(f.Table, 2, TForm4::UserCol));
        QTRY_COMPARE(f.Cell(TForm4::Ip, 2), QString("192.168.0.40"));
        QCOMPARE(f.Row(2).Cells(),
                 QStringList({"192.168.0.40", "34567", "installer", "", "No", "OFF", "0", "1"}));
        QCOMPARE(f.Row(0), ChannelRow());

        // The channel's number cell carries the row to another place; numbers stay in order.
        Drag(CellCentre(f.Table, 2, TForm4::Ch), CellCentre(f.Table, 0, TForm4::Ch));
        QTRY_COMPARE(f.Cell(TForm4::Ip, 0), QString("192.168.0.40"));
        QCOMPARE(f.Row(2), ChannelRow());
        QCOMPARE(f.Cell(TForm4::Ch, 0), QString(" 1"));
        QCOMPARE(f.Cell(TForm4::Ch, 2), QString(" 3"));
    }
};

QTEST_MAIN(TestChannelsDrag)
#include "tst_channels_drag.moc"
