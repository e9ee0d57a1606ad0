/*
 * Runs the device search end to end against simulated devices from devsim::Simulator, inside a
 * private network namespace. Window tests first select the adapter that holds Program with
 * useProgramAddress. They then press Scan through scan(), which times the search by watching
 * TimerUDP, and read the table back with Rows. SearchRequests counts how many Search requests each
 * simulated device logged. Command-line tests run CLI_PROGRAM as a child process and check its
 * exit code, its stderr report and its table, JSON or CSV output, including that a CSV list
 * imports back into the same window rows. initTestCase must run first: it fails outside the
 * namespace and points TORVIN_LQ_HOME at a temporary dir shared by every test.
 */
#include "DevsimTestSupport.h"
#include "FakePrompts.h"
#include "Simulator.h"
#include "discovery/DeviceListModel.h"
#include "discovery/Interfaces.h"
#include "discovery/ListFile.h"
#include "ui/DeviceGrid.h"
#include "ui/Unit1.h"
#include "ui/Widgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUdpSocket>

namespace {

// Local address that both the window and the command line (through --local) search from in these
// tests.
const char* const Program = "10.78.0.1";

QStringList Rows(TForm1& f) {
    QStringList rows;
    for (int r = 1; r <= f.Table->rowCount(); ++r)
        rows << f.CellText(2, r) + u' ' + f.CellText(6, r);
    return rows;
}

int SearchRequests(devsim::Simulator& sim, const QString& device) {
    int n = 0;
    // The bool comparison adds 1 for each log entry named "Search" and 0 for any other request the
    // device saw.
    for (const QJsonObject& e : sim.log().entries(device))
        n += e.value("name").toString() == "Search";
    return n;
}

} // namespace

class TestScan : public QObject {
    Q_OBJECT
    QTemporaryDir home;

    void useProgramAddress(TForm1& f) {
        // Only an adapter whose IP list contains Program is selected; if none does, the QCOMPARE
        // below fails the test.
        for (int i = 0; i < f.InterfaceLists.size(); ++i)
            if (f.InterfaceLists[i].IP.contains(Program)) {
                f.SelectInterfaces->setCurrentIndex(i);
                // The change handler is called directly so that SelectIP holds this adapter's
                // addresses before indexOf picks Program among them.
                f.SelectInterfacesChange(i);
                f.SelectIP->setCurrentIndex(f.InterfaceLists[i].IP.indexOf(Program));
            }
        QCOMPARE(f.SelectIP->currentText(), QString(Program));
    }

    // Clicks "Scan" and waits for the search to end; returns its length in ms (-1: it
    // did not end in time).
    qint64 scan(TForm1& f, int limitMs = 15000) {
        QElapsedTimer t;
        t.start();
        // The spy is set up before the click so that a timeout firing during the click is still
        // counted.
        QSignalSpy ended(f.TimerUDP, &QTimer::timeout);
        QTest::mouseClick(f.ScanButton, Qt::LeftButton);
        // If the signal already came, the wait is skipped; otherwise only what is left of limitMs
        // is waited, clamped at 0.
        if (ended.isEmpty() && !ended.wait(int(qMax<qint64>(0, limitMs - t.elapsed()))))
            return -1;
        // The end of the search runs in the slot that the timer's signal reached first.
        QCoreApplication::processEvents();
        // A timer still running after its tick means that tick did not end the search, so this
        // also counts as -1.
        return f.TimerUDP->isActive() ? -1 : t.elapsed();
    }

private slots:
    void initTestCase() {
        if (!devsim::InPrivateNetworkNamespace())
            QFAIL("run me inside scripts/netns-run: I broadcast");
        // Every test in this process inherits this home dir; the CSV files written by later tests
        // go into it too.
        qputenv("TORVIN_LQ_HOME", home.path().toLocal8Bit());
    }

    void scanListsEachDeviceOnceInOrder() {
        devsim::Simulator sim;
        AddDevice(sim, "camera,ip=10.78.0.2,name=Двор");
        AddDevice(sim, "nvr4,ip=192.168.1.20,name=Склад");
        AddDevice(sim, "camera,ip=192.168.1.3,name=Gate");
        VERIFY_STARTS(sim);
        FakePrompts fake;
        TForm1 f;
        f.show();
        useProgramAddress(f);
        f.LogEnable->setChecked(true);
        // No device names or counts are given to the window, so this checks its defaults. The
        // expected order below is not the order the devices were added.
        QVERIFY(scan(f) > 0);
        QCOMPARE(Rows(f),
                 QStringList({"192.168.1.3 Gate", "192.168.1.20 Склад", "10.78.0.2 Двор"}));
        // Three rows and three entries in TableStrings, although each device answered three
        // requests: repeated replies are merged.
        QCOMPARE(f.TableStrings->Count(), 3);
        for (const char* d : {"10.78.0.2", "192.168.1.20", "192.168.1.3"})
            QCOMPARE(SearchRequests(sim, d), 3);
        // 500 ms between the requests.
        QList<QDateTime> times;
        // Only this device's Search entries are timed, from the ISO time with milliseconds that
        // the simulator logs.
        for (const QJsonObject& e : sim.log().entries("10.78.0.2"))
            if (e.value("name").toString() == "Search")
                times << QDateTime::fromString(e.value("time").toString(), Qt::ISODateWithMs);
        for (int i = 1; i < times.size(); ++i) {
            const qint64 gap = times[i - 1].msecsTo(times[i]);
            // 480–800 ms allows for timer jitter around the 500 ms spacing between requests.
            QVERIFY2(gap >= 480 && gap < 800, qPrintable(QString::number(gap)));
        }
        QCOMPARE(f.PanelText(3), QString());
        // After the search the first row is active, and its address fills the IP field.
        QCOMPARE(f.ActiveIndex, 0);
        QCOMPARE(f.IP->text(), QString("192.168.1.3"));
        // One log block per device, whatever the number of replies.
        QCOMPARE(f.LogMemo1->toPlainText().count("Команда: [ Search ]"), 3);
        QVERIFY(fake.Texts().isEmpty());
    }

    void answeringDeviceKeepsSearchOpen() {
        FakePrompts fake;
        TForm1 f;
        f.show();
        useProgramAddress(f);
        f.EditUDPSearchCount->setText("1");
        f.EditUDPSearchTimeOut->setText("1000");
        // A device that keeps answering, every 700 ms for about 3.5 s.
        QUdpSocket device;
        QVERIFY(device.bind(QHostAddress("10.78.0.9"), 0));
        QByteArray reply(20, '\0');
        // The reply is a 20-byte header, with 0xFF and 1 in its first two bytes, followed by the
        // JSON body.
        reply[0] = char(0xFF);
        reply[1] = 1;
        reply += "{ \"NetWork.NetCommon\" : { \"HostIP\" : \"0x09004E0A\", \"MAC\" : "
                 "\"02:00:00:00:00:09\" } }";
        int sent = 0;
        QElapsedTimer since;
        QTimer chatter;
        connect(&chatter, &QTimer::timeout, [&] {
            if (sent++ < 5) {
                // Sent to the program's address on port 34569, the port that portTakenIsReported
                // shows the window needs for itself.
                device.writeDatagram(reply, QHostAddress(Program), 34569);
                // Restarted on each send, so at the end since measures the time from the last
                // datagram.
                since.start();
            }
        });
        // The timer keeps ticking after the fifth send, but the lambda then only increments sent.
        chatter.start(700);
        const qint64 took = scan(f);
        QCOMPARE(sent >= 5, true);
        // It ends about 3 s after the last datagram (timers may fire up to 5% early), well
        // after the 1 s search time-out.
        QVERIFY2(took > 3000 + 700 * 4, qPrintable(QString::number(took)));
        QVERIFY2(since.elapsed() >= 2800 && since.elapsed() < 7000,
                 qPrintable(QString::number(since.elapsed())));
        // The reply carries no name, so the row ends in a space.
        QCOMPARE(Rows(f), QStringList({"10.78.0.9 "}));
    }

    void noRequestsMeansEmptyListAfterTimeout() {
        devsim::Simulator sim;
        AddDevice(sim, "camera,ip=10.78.0.3");
        VERIFY_STARTS(sim);
        FakePrompts fake;
        TForm1 f;
        f.show();
        useProgramAddress(f);
        // A count of 0 sends no request at all; the search still waits its 800 ms time-out.
        f.EditUDPSearchCount->setText("0");
        f.EditUDPSearchTimeOut->setText("800");
        const qint64 took = scan(f);
        // 700 rather than 800 leaves room for a timer that fires early.
        QVERIFY(took >= 700);
        QCOMPARE(f.Table->rowCount(), 0);
        QCOMPARE(SearchRequests(sim, "10.78.0.3"), 0);
        QCOMPARE(f.PanelText(3), QString());
    }

    void portTakenIsReported() {
        QUdpSocket blocker;
        // Bound without share flags, so the window's own bind to 34569 is refused.
        QVERIFY(blocker.bind(QHostAddress::AnyIPv4, 34569)); // not shared
        FakePrompts fake;
        TForm1 f;
        f.show();
        useProgramAddress(f);
        QTest::mouseClick(f.ScanButton, Qt::LeftButton);
        // Exactly one prompt is shown, with some text, and the search timer is never started.
        QCOMPARE(fake.Texts().size(), 1);
        QVERIFY(!fake.Texts().first().isEmpty());
        QVERIFY(!f.TimerUDP->isActive());
        QByteArray stray;
        // 600 ms of silence on the blocker shows no request was sent despite the failed bind.
        QVERIFY(!blocker.waitForReadyRead(600)); // no request went out

        QProcess cli;
        // The command line hits the same taken port and must fail with exit code 1 and a message
        // on stderr.
        cli.start(CLI_PROGRAM, {"search", "--local", Program});
        QVERIFY(cli.waitForFinished(10000));
        QCOMPARE(cli.exitCode(), 1);
        QVERIFY(!cli.readAllStandardError().isEmpty());
    }

    // This network has no default route. Without --local the search goes out from every
    // adapter that is up; a device that answers on two of them is listed once.
    void commandLineSearchFromEveryAdapter() {
        struct SecondLan {
            bool ip(const QStringList& args) { return QProcess::execute("ip", args) == 0; }
            // Deleting one end of a veth pair removes its peer too, so this one call undoes the
            // whole second LAN even when a QVERIFY returns early.
            ~SecondLan() { ip({"link", "del", "vethb0"}); }
        } lan;
        QVERIFY(lan.ip({"link", "add", "vethb1", "type", "veth", "peer", "name", "vethb0"}));
        QVERIFY(lan.ip({"addr", "add", "10.79.0.1/24", "dev", "vethb0"}));
        QVERIFY(lan.ip({"addr", "add", "10.79.0.2/24", "dev", "vethb1"}));
        QVERIFY(lan.ip({"link", "set", "vethb0", "up"}));
        QVERIFY(lan.ip({"link", "set", "vethb1", "up"}));
        // Four adapters are expected: the namespace's veth0 and veth1 plus the two just added. The
        // wait covers the time the new addresses take to show up.
        QTRY_VERIFY_WITH_TIMEOUT(SearchInterfaces(SystemAdapters()).size() == 4, 5000);

        devsim::Simulator sim;
        AddDevice(sim, "camera,ip=10.78.0.6,name=Главный");
        AddDevice(sim, "camera,ip=10.79.0.2,name=Второй");
        VERIFY_STARTS(sim);

        QProcess cli;
        // With --count 2 and four adapters, the summary must report 4·2 = 8 requests, all by
        // broadcast.
        cli.start(CLI_PROGRAM, {"search", "--format", "json", "--count", "2"});
        QVERIFY(cli.waitForFinished(15000));
        const QString err = QString::fromUtf8(cli.readAllStandardError());
        QCOMPARE(cli.exitCode(), 0);
        // Stderr is expected to hold exactly seven lines: the adapter list, four broadcast lines,
        // the summary and the ignored line.
        QStringList lines = err.split(u'\n', Qt::SkipEmptyParts);
        QCOMPARE(lines.value(0), QString("torvin-lq-cli search: searching from veth0 (10.78.0.1), "
                                         "veth1 (10.78.0.2), vethb0 (10.79.0.1), vethb1 "
                                         "(10.79.0.2)"));
        // At the end, where it looked and what it heard.
        QCOMPARE(lines.mid(1, 4),
                 QStringList({"torvin-lq-cli search: broadcast from veth0 (10.78.0.1)",
                              "torvin-lq-cli search: broadcast from veth1 (10.78.0.2)",
                              "torvin-lq-cli search: broadcast from vethb0 (10.79.0.1)",
                              "torvin-lq-cli search: broadcast from vethb1 (10.79.0.2)"}));
        QVERIFY2(lines.value(5).startsWith("torvin-lq-cli search: 8 requests sent (8 by "
                                           "broadcast, 0 to range addresses), "),
                 qPrintable(err));
        QVERIFY2(lines.value(5).endsWith(", 2 devices found"), qPrintable(err));
        QVERIFY2(lines.value(6).startsWith("torvin-lq-cli search: ignored: "), qPrintable(err));
        QCOMPARE(lines.size(), 7);
        QStringList found;
        for (const QJsonValue& d : QJsonDocument::fromJson(cli.readAllStandardOutput()).array())
            found << d["ip"].toString() + u' ' + d["name"].toString();
        // Each device appears once in the JSON, even though it heard the search on several
        // adapters.
        QCOMPARE(found, QStringList({"10.78.0.6 Главный", "10.79.0.2 Второй"}));
        // Each device heard the search on more than one adapter.
        QVERIFY(SearchRequests(sim, "10.78.0.6") > 2);
        QVERIFY(SearchRequests(sim, "10.79.0.2") > 2);
    }

    void commandLineSearchMatchesTheWindow() {
        devsim::Simulator sim;
        AddDevice(sim, "camera,ip=10.78.0.4,name=Подъезд");
        AddDevice(sim, "nvr4,ip=192.168.1.21");
        AddDevice(sim, "camera,ip=192.168.1.4");
        VERIFY_STARTS(sim);

        QProcess json;
        // The JSON names show that devices without a name are listed under a model-based default,
        // "IPC" or "NVR4".
        json.start(CLI_PROGRAM, {"search", "--local", Program, "--format", "json"});
        QVERIFY(json.waitForFinished(15000));
        QCOMPARE(json.exitCode(), 0);
        const QJsonArray devices = QJsonDocument::fromJson(json.readAllStandardOutput()).array();
        QStringList fromJson;
        for (const QJsonValue& d : devices)
            fromJson << d["ip"].toString() + u' ' + d["name"].toString();
        QCOMPARE(fromJson,
                 QStringList({"192.168.1.4 IPC", "192.168.1.21 NVR4", "10.78.0.4 Подъезд"}));

        QProcess csv;
        csv.start(CLI_PROGRAM, {"search", "--local", Program, "--format", "csv"});
        QVERIFY(csv.waitForFinished(15000));
        QCOMPARE(csv.exitCode(), 0);
        // The CSV output is saved in the temporary home dir so the window can import it below.
        const QString path = home.filePath("found.csv");
        QFile out(path);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(csv.readAllStandardOutput());
        out.close();

        FakePrompts fake;
        TForm1 f;
        f.show();
        useProgramAddress(f);
        QVERIFY(scan(f) > 0);
        QStringList scanned;
        // Columns 2 to 6 of each row are joined with ';' so whole rows can be compared as strings.
        for (int r = 1; r <= f.Table->rowCount(); ++r)
            scanned << QStringList({f.CellText(2, r), f.CellText(3, r), f.CellText(4, r),
                                    f.CellText(5, r), f.CellText(6, r)})
                           .join(';');
        // The table is emptied through its menu action so the rows compared below can only come
        // from the import.
        f.findChild<QAction*>("ClearTable")->trigger();
        // FakePrompts answers the import's file question with the CSV path queued here.
        fake.fileAnswers << path;
        f.ImportTableClick();
        QStringList imported;
        for (int r = 1; r <= f.Table->rowCount(); ++r)
            imported << QStringList({f.CellText(2, r), f.CellText(3, r), f.CellText(4, r),
                                     f.CellText(5, r), f.CellText(6, r)})
                            .join(';');
        // An imported CSV from the command line must give exactly the rows the window's own scan
        // produced.
        QCOMPARE(imported, scanned);
        QCOMPARE(imported.size(), 3);
    }

    // A device may call itself anything: the search table shows its controls in a visible
    // form, and the list written by search reads back to the same rows.
    void awkwardNameThroughTheCommandLine() {
        devsim::Simulator sim;
        // The name holds a quote, a semicolon, terminal control sequences, an embedded newline and
        // text starting with '='.
        AddDevice(sim, QString::fromUtf8("camera,ip=10.78.0.5,name=Gate \"1\";x\x1b]0;T\x07"
                                         "\x1b[31m\ny =SUM(A1)"));
        // A name that starts with '=' and holds a semicolon and a control sequence.
        AddDevice(sim, "camera,ip=10.78.0.7,name==SUM(A1);\x1b[0m");
        VERIFY_STARTS(sim);

        QProcess table;
        table.start(CLI_PROGRAM, {"search", "--local", Program});
        QVERIFY(table.waitForFinished(15000));
        QCOMPARE(table.exitCode(), 0);
        const QString shown = QString::fromUtf8(table.readAllStandardOutput());
        // Three newlines means the name's own newline was not printed raw: one header line plus
        // one line per device.
        QCOMPARE(shown.count(u'\n'), 3); // the header and two devices
        // No character below space may reach the terminal apart from line ends.
        for (const QChar c : shown)
            QVERIFY2(c == u'\n' || c >= u' ', qPrintable(shown));

        QProcess json;
        json.start(CLI_PROGRAM, {"search", "--local", Program, "--format", "json"});
        QVERIFY(json.waitForFinished(15000));
        QList<QStringList> found;
        for (const QJsonValue& d : QJsonDocument::fromJson(json.readAllStandardOutput()).array())
            found << QStringList{d["ip"].toString(), d["tcpPort"].toString(), d["mac"].toString(),
                                 d["cloudId"].toString(), d["name"].toString()};
        // The JSON fields serve as the reference for what the CSV must read back as.
        QCOMPARE(found.size(), 2);

        QProcess csv;
        csv.start(CLI_PROGRAM, {"search", "--local", Program, "--format", "csv"});
        QVERIFY(csv.waitForFinished(15000));
        QCOMPARE(csv.exitCode(), 0);
        const QString path = home.filePath("awkward.csv");
        QFile out(path);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(csv.readAllStandardOutput());
        out.close();
        QList<QStringList> read;
        // ListFile::Read reports each row through the callback, and its Fields must match the JSON
        // for the CSV round trip to hold.
        QVERIFY(ListFile::Read(path, [&read](const DeviceRow& r) { read << r.Fields(); }));
        QCOMPARE(read, found);
    }
};

QTEST_MAIN(TestScan)
#include "tst_scan.moc"
