#include "CliRun.h"
#include "DevsimTestSupport.h"
#include "Simulator.h"
#include "protocol/RetText.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

class TestCli : public QObject {
    Q_OBJECT
    devsim::Simulator sim;
    QString target;
    QString recorder; // nvr8: a camera on it has a password
    QTemporaryDir dir;

private slots:
    void initTestCase() {
        const int d = AddDevice(sim, "nvr4,ip=127.0.0.90,tcp=0,pass=pw,name=Склад");
        const int r = AddDevice(sim, "nvr8,ip=127.0.0.91,tcp=0");
        VERIFY_STARTS(sim);
        target = "127.0.0.90:" + QString::number(sim.device(d).tcpPort());
        recorder = "127.0.0.91:" + QString::number(sim.device(r).tcpPort());
    }

    // The password from a file, the environment or a prompt that does not echo, so that it
    // need not show in the process list; the option still works, and two at once are refused.
    void passwordSources() {
        const QString file = dir.filePath("pw.txt");
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("pw\r\nsecond line\n");
        f.close();
        const QStringList info = {"info", target};
        QCOMPARE(CliWith(info + QStringList{"--password-file", file}, {}).status, 0);
        QCOMPARE(CliWith(info, {"TORVIN_LQ_PASSWORD=pw"}).status, 0);
        QCOMPARE(CliWith(info, {"TORVIN_LQ_PASSWORD=wrong"}).status, 1);
        // The option comes first, then the file, then the environment.
        QCOMPARE(CliWith(info + QStringList{"--password", "pw"}, {"TORVIN_LQ_PASSWORD=x"}).status,
                 0);
        const CliRun both =
            CliWith(info + QStringList{"--password", "pw", "--password-file", file}, {});
        QCOMPARE(both.status, 2);
        QVERIFY2(both.err.contains("exclude each other"), qPrintable(both.err));
        const CliRun missing =
            CliWith(info + QStringList{"--password-file", dir.filePath("none")}, {});
        QCOMPARE(missing.status, 2);
        QVERIFY2(missing.err.contains("cannot read the password file"), qPrintable(missing.err));
        // Not a terminal, nothing given: the empty password, no prompt.
        const CliRun empty = CliWith(info, {}, "pw\n");
        QCOMPARE(empty.status, 1);
        QVERIFY(!empty.err.contains("Password:"));

        // On a terminal the tool asks, without echo.
        if (QStandardPaths::findExecutable("script").isEmpty())
            QSKIP("no script(1) to give the tool a terminal");
        QProcess terminal; // script(1) runs the tool on a terminal of its own
        terminal.start("script",
                       {"-qec", QString("%1 info %2").arg(CLI_PROGRAM, target), "/dev/null"});
        QString shown;
        QTRY_VERIFY_WITH_TIMEOUT((shown += terminal.readAllStandardOutput()).contains("Password: "),
                                 10000);
        terminal.write("pw\n");
        QVERIFY(terminal.waitForFinished(30000));
        shown += terminal.readAllStandardOutput();
        QCOMPARE(terminal.exitCode(), 0);
        QVERIFY2(shown.contains("Type:"), qPrintable(shown));
        QVERIFY2(!shown.contains("pw"), qPrintable(shown)); // not echoed

        // passwd takes both from files; its help says what to prefer.
        const CliRun help = Cli({"passwd", "--help"});
        QVERIFY(help.out.contains("--new-password-file") &&
                help.out.contains("process list: prefer"));
    }

    // A recorder's camera passwords are masked unless asked for, as channels masks them.
    void getMasksSecrets() {
        const QStringList get = {"get", recorder, "NetWork.RemoteDeviceV3"};
        const CliRun masked = Cli(get);
        QCOMPARE(masked.status, 0);
        QVERIFY2(!masked.out.contains("cam1-secret"), qPrintable(masked.out));
        QVERIFY(masked.out.contains("\"PassWord\" : \"********\""));
        QVERIFY(masked.out.contains("\"PassWord\" : \"\"")); // an empty one stays empty
        const CliRun json = Cli(get + QStringList{"--format", "json"});
        QVERIFY(!json.out.contains("cam1-secret") && json.out.contains("********"));
        QVERIFY(Cli(get + QStringList{"--show-secrets"})
                    .out.contains("\"PassWord\" : \"cam1-secret\""));
    }

    void getPrintsSectionsAsSent() {
        const CliRun r =
            Cli({"get", target, "NetWork.NetCommon", "General.Location", "--password", "pw"});
        QCOMPARE(r.status, 0);
        QCOMPARE(r.out,
                 "\"NetWork.NetCommon\" : " + sim.device(0).section("NetWork.NetCommon") + "\n" +
                     "\"General.Location\" : " + sim.device(0).section("General.Location") + "\n");
        QVERIFY(r.out.contains("Склад"));
    }

    void refusalsAreReported() {
        const CliRun missing = Cli({"get", target, "NoSuch.Section", "--password", "pw"});
        QCOMPARE(missing.status, 1);
        QVERIFY2(missing.err.contains(RetText(607)), qPrintable(missing.err));

        const CliRun login = Cli({"info", target, "--password", "wrong"});
        QCOMPARE(login.status, 1);
        QVERIFY2(login.err.contains(RetText(106)), qPrintable(login.err));

        QCOMPARE(Cli({"get", target}).status, 2);
        QCOMPARE(Cli({"get", "127.0.0.90:99999", "X"}).status, 2);
        const CliRun closed = Cli({"info", "127.0.0.90:1"});
        QCOMPARE(closed.status, 1);
        QVERIFY(closed.err.contains("cannot connect"));
    }

    // Bad usage is 2, as for info and get; nothing is sent before the options are read.
    void searchUsageErrors_data() {
        QTest::addColumn<QStringList>("args");
        QTest::newRow("unknown option") << QStringList{"--bogus", "1"};
        QTest::newRow("count not a number") << QStringList{"--count", "x"};
        QTest::newRow("negative time-out") << QStringList{"--timeout", "-1"};
        QTest::newRow("unknown format") << QStringList{"--format", "xml"};
        QTest::newRow("value missing") << QStringList{"--count"};
    }
    void searchUsageErrors() {
        QFETCH(QStringList, args);
        const CliRun r = Cli(QStringList{"search"} + args);
        QCOMPARE(r.status, 2);
        // The message names the option that is wrong.
        QVERIFY2(r.err.startsWith("torvin-lq-cli search: ") &&
                     r.err.contains(QString(args.first()).remove(0, 2)),
                 qPrintable(r.err));
        QVERIFY(r.out.isEmpty());
    }

    void infoAsJson() {
        const CliRun r = Cli({"info", target, "--password", "pw", "--format", "json"});
        QCOMPARE(r.status, 0);
        const QJsonObject o = QJsonDocument::fromJson(r.out.toUtf8()).object();
        QCOMPARE(o["Type"].toString(), QString("NVR"));
        QCOMPARE(o["Channels"].toString(), QString("4"));
        QVERIFY(o["Abilities"].toArray().contains(QJsonValue("NetRTSP")));
        QVERIFY(!o["Abilities"].toArray().contains(QJsonValue("NetWifi")));
    }
};

QTEST_GUILESS_MAIN(TestCli)
#include "tst_cli.moc"
