#include "CliRun.h"
#include "DevsimTestSupport.h"
#include "Simulator.h"
#include "protocol/RetText.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

class TestCli : public QObject {
    Q_OBJECT
    devsim::Simulator sim;
    QString target;

private slots:
    void initTestCase() {
        const int d = AddDevice(sim, "nvr4,ip=127.0.0.90,tcp=0,pass=pw,name=Склад");
        VERIFY_STARTS(sim);
        target = "127.0.0.90:" + QString::number(sim.device(d).tcpPort());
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
