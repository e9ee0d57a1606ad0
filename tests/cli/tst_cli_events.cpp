// torvin-lq-cli events and channels against simulated devices.
#include "DevsimTestSupport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTest>

namespace {

QString Target(devsim::Simulator& sim, int d) {
    return sim.device(d).address().toString() + ':' + QString::number(sim.device(d).tcpPort());
}

} // namespace

class TestCliEvents : public QObject {
    Q_OBJECT
    devsim::Simulator sim;
    // Device indexes are filled in initTestCase; -1 until then.
    int nvr = -1;
    int camera = -1;
    int refusing = -1;

    // Runs the tool to its end; the simulator serves it meanwhile from its own thread.
    struct Run {
        int status = -1;
        QString out, err;
    };
    Run Cli(const QStringList& args) {
        QProcess p;
        p.start(CLI_PROGRAM, args);
        Run r;
        // If the tool has not ended within 15 s, status stays -1 and out and err stay empty.
        if (!p.waitForFinished(15000))
            return r;
        r.status = p.exitCode();
        r.out = QString::fromUtf8(p.readAllStandardOutput());
        r.err = QString::fromUtf8(p.readAllStandardError());
        return r;
    }

private slots:
    void initTestCase() {
        // Every test in this class shares these three devices; only the recorder needs a password.
        nvr = AddDevice(sim, "nvr8,ip=127.0.0.101,tcp=0,pass=pw");
        camera = AddDevice(sim, "camera,ip=127.0.0.102,tcp=0");
        refusing = AddDevice(sim, "camera,ip=127.0.0.103,tcp=0");
        sim.device(refusing).setFaults(FaultsOf("refuse=AlarmSubscribe:107"));
        VERIFY_STARTS(sim);
    }

    // The table shows every channel, and a password only as asterisks.
    void channelsTable() {
        const Run r = Cli({"channels", Target(sim, nvr), "--password", "pw"});
        QCOMPARE(r.status, 0);
        const QStringList lines = r.out.split('\n', Qt::SkipEmptyParts);
        // One header line plus a row for each of the recorder's eight channels.
        QCOMPARE(lines.size(), 9);
        QVERIFY(lines[0].startsWith("Ch  IP address"));
        // The first channel row shows its camera address, but the password appears only as
        // asterisks.
        QVERIFY2(lines[1].contains("192.168.0.11") && lines[1].contains("********"),
                 qPrintable(lines[1]));
        // The channel's own password text from the device must not appear anywhere in the output.
        QVERIFY(!r.out.contains("cam1-secret"));
        QVERIFY(lines[8].startsWith("8"));

        const Run json =
            Cli({"channels", Target(sim, nvr), "--password", "pw", "--format", "json"});
        QCOMPARE(json.status, 0);
        // The JSON form is one array of row objects keyed by the table's column titles; the eighth
        // channel has no IP address.
        const QJsonArray rows = QJsonDocument::fromJson(json.out.toUtf8()).array();
        QCOMPARE(rows.size(), 8);
        QCOMPARE(rows[0].toObject().value("Password").toString(), QString("********"));
        QCOMPARE(rows[1].toObject().value("SynchRes").toString(), QString("No"));
        QCOMPARE(rows[7].toObject().value("IP address").toString(), QString());
    }

    // A value the recorder garbled in one row: the table is still printed, the bad value
    // left empty and named on stderr, and the status says the table is not whole.
    void channelsWithAGarbledRow() {
        // Uses its own simulator so the garbled section does not affect the shared recorder.
        devsim::Simulator own;
        const int d = AddDevice(own, "nvr8,ip=127.0.0.104,tcp=0");
        VERIFY_STARTS(own);
        QString remote = own.device(d).section("NetWork.RemoteDeviceV3");
        // Searching from the first "IPAddress" skips the first channel's entry, so the match is
        // the second channel's Channel field.
        const qsizetype second = remote.indexOf("\"Channel\" : 0", remote.indexOf("IPAddress"));
        QVERIFY(second > 0);
        // 13 is the length of the matched text "\"Channel\" : 0"; it is replaced by the largest
        // int.
        remote.replace(second, 13, "\"Channel\" : 2147483647");
        QVERIFY(own.device(d).setSection("NetWork.RemoteDeviceV3", remote));
        const Run r = Cli({"channels", Target(own, d), "--format", "json"});
        // Status 1 marks the table as not whole, even though all 8 rows are printed.
        QCOMPARE(r.status, 1);
        QCOMPARE(r.err, QString("torvin-lq-cli channels: channel 2, Channel: '2147483647' is not "
                                "a camera channel\n"));
        const QJsonArray rows = QJsonDocument::fromJson(r.out.toUtf8()).array();
        QCOMPARE(rows.size(), 8);
        QCOMPARE(rows[0].toObject().value("Channel").toString(), QString("1"));
        QCOMPARE(rows[1].toObject().value("IP address").toString(), QString("192.168.0.12"));
        // Only the bad value is left empty; the rest of that row, such as its IP address, is kept.
        QCOMPARE(rows[1].toObject().value("Channel").toString(), QString());
    }

    void channelsOfACamera() {
        const Run r = Cli({"channels", Target(sim, camera)});
        // A camera has no channel table, so the command fails with status 1 and a message naming
        // the command.
        QCOMPARE(r.status, 1);
        QVERIFY(r.err.startsWith("torvin-lq-cli channels: "));
    }

    // Reports print as they come, one JSON line each.
    void eventsAsTheyCome() {
        QProcess p;
        p.start(CLI_PROGRAM, {"events", Target(sim, camera), "--count", "2"});
        QVERIFY(p.waitForStarted());
        const QString dev = sim.device(camera).label();
        // Raises alarms only once the simulator has seen the subscription, so no report is lost
        // before the tool listens.
        QTRY_VERIFY_WITH_TIMEOUT(Requests(sim, dev).contains("DC05 AlarmSubscribe"), 10000);
        sim.device(camera).raiseAlarm("VideoMotion", 0, "Start");
        // Waiting for the first line before raising the second proves each report is printed on
        // arrival, not held until the end.
        QTRY_VERIFY_WITH_TIMEOUT(p.canReadLine(), 5000); // printed before the next report
        sim.device(camera).raiseAlarm("StorageFailure", -1, "Stop");
        // --count 2 makes the tool exit by itself after the second report.
        QVERIFY(p.waitForFinished(10000));
        QCOMPARE(p.exitCode(), 0);
        const QList<QByteArray> lines = p.readAllStandardOutput().split('\n');
        // Two lines plus the empty piece after the final newline.
        QCOMPARE(lines.size(), 3);
        const QJsonObject first = QJsonDocument::fromJson(lines[0]).object();
        QCOMPARE(first.value("Event").toString(), QString("VideoMotion"));
        // The device raised channel 0; the output shows it as 1, while -1 below passes through
        // unchanged.
        QCOMPARE(first.value("Channel").toInt(), 1);
        QCOMPARE(first.value("Status").toString(), QString("Start"));
        QVERIFY(!first.value("StartTime").toString().isEmpty());
        QCOMPARE(QJsonDocument::fromJson(lines[1]).object().value("Channel").toInt(), -1);
    }

    void eventsRefused() {
        const Run r = Cli({"events", Target(sim, refusing)});
        QCOMPARE(r.status, 1);
        // A refused subscription gives status 1 with this exact message.
        QCOMPARE(r.err, QString("torvin-lq-cli events: Error connecting\n"));
        const Run bad = Cli({"events", Target(sim, camera), "--count", "x"});
        // A count that is not a number is a usage error.
        QCOMPARE(bad.status, 2);
    }
};

QTEST_GUILESS_MAIN(TestCliEvents)
#include "tst_cli_events.moc"
