// The search over address ranges, across a router that no broadcast crosses.
#include "CliRun.h"
#include "DevsimTestSupport.h"
#include "FakePrompts.h"
#include "ProgramAddress.h"
#include "RoutedSubnet.h"
#include "Simulator.h"
#include "discovery/DeviceListModel.h"
#include "discovery/UdpSearch.h"
#include "ui/Unit1.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The tool's run and how long it took.
struct CliResult : CliRun {
    qint64 ms = 0;
};

CliResult TimedCli(const QStringList& args) {
    QElapsedTimer t;
    t.start();
    CliResult r{::Cli(args, 60000), 0};
    r.ms = t.elapsed();
    return r;
}

// "ip found" of each device of a json listing, in its order.
QStringList Found(const QString& json) {
    QStringList found;
    for (const QJsonValue& d : QJsonDocument::fromJson(json.toUtf8()).array())
        found << d["ip"].toString() + u' ' + d["found"].toString();
    return found;
}

// Devices alike at consecutive addresses ("count=N").
void AddDevices(devsim::Simulator& sim, const QString& text) {
    QList<devsim::DeviceSetup> setups;
    QString error;
    if (!devsim::ParseDeviceSetups(text, setups, &error))
        qFatal("bad device description %s: %s", qPrintable(text), qPrintable(error));
    for (const devsim::DeviceSetup& setup : setups)
        if (sim.addDevice(setup, &error) < 0)
            qFatal("cannot add %s: %s", qPrintable(text), qPrintable(error));
}

} // namespace

class TestRangeSearch : public QObject {
    Q_OBJECT
    QTemporaryDir home;
    RoutedSubnet routed;

    // Far devices, their sockets in the far namespace.
    bool startFar(devsim::Simulator& sim) {
        QString error;
        const bool ok = routed.InFar([&] { return sim.start(&error); });
        if (!ok)
            qWarning() << error;
        return ok;
    }

private slots:
    void initTestCase() {
        if (!devsim::InPrivateNetworkNamespace())
            QFAIL("run me inside scripts/netns-run: I broadcast");
        qputenv("TORVIN_LQ_HOME", home.path().toLocal8Bit());
        QString error;
        QVERIFY2(routed.Up(&error), qPrintable(error));
    }

    void rangeCrossesTheRouterBroadcastDoesNot() {
        devsim::Simulator near;
        AddDevice(near, "camera,ip=10.78.0.5,name=Near5");
        AddDevice(near, "camera,ip=10.78.0.6,name=Near6");
        VERIFY_STARTS(near);
        devsim::Simulator far;
        for (const char* d : {"camera,ip=10.80.1.10,name=Far10", "nvr4,ip=10.80.1.11,name=Far11",
                              "camera,ip=10.80.1.200,name=Far200"})
            AddDevice(far, d);
        QVERIFY(startFar(far));

        const CliResult broadcast =
            TimedCli({"search", "--local", ProgramAddress, "--format", "json"});
        QCOMPARE(broadcast.status, 0);
        QCOMPARE(Found(broadcast.out), QStringList({"10.78.0.5 broadcast", "10.78.0.6 broadcast"}));
        QVERIFY2(broadcast.err.contains("broadcast from 10.78.0.1\n"), qPrintable(broadcast.err));
        QVERIFY2(broadcast.err.contains("3 requests sent (3 by broadcast, 0 to range addresses)"),
                 qPrintable(broadcast.err));

        const CliResult range = TimedCli({"search", "--range", "10.80.1.0/24", "--format", "json"});
        QCOMPARE(range.status, 0);
        QCOMPARE(Found(range.out),
                 QStringList({"10.80.1.10 range", "10.80.1.11 range", "10.80.1.200 range"}));
        QVERIFY2(range.err.contains("asked the ranges 10.80.1.0/24 (254 addresses)"),
                 qPrintable(range.err));
        QVERIFY2(!range.err.contains("broadcast from"), qPrintable(range.err));

        // Both ways at once, with the near subnet in the ranges too: the near devices answer
        // the broadcast and their own address, and are listed once each.
        const CliResult both =
            TimedCli({"search", "--local", ProgramAddress, "--broadcast", "--range",
                      "10.78.0.2-10.78.0.20,10.80.1.0/24", "--format", "json"});
        QCOMPARE(both.status, 0);
        QStringList ips;
        for (const QJsonValue& d : QJsonDocument::fromJson(both.out.toUtf8()).array())
            ips << d["ip"].toString();
        QCOMPARE(ips, QStringList(
                          {"10.78.0.5", "10.78.0.6", "10.80.1.10", "10.80.1.11", "10.80.1.200"}));
        // (The near addresses are this namespace's own, so the program also hears some of
        // its requests to them: too short.)
        QVERIFY2(both.err.contains(QRegularExpression("ignored: \\d+ too short, 0 not a search "
                                                      "reply, [1-9]\\d* duplicate")),
                 qPrintable(both.err));

        const CliResult table =
            TimedCli({"search", "--range", "10.80.1.10-10.80.1.11", "--format", "table"});
        QCOMPARE(table.status, 0);
        const QStringList lines = table.out.split(u'\n', Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 3);
        QVERIFY2(lines[0].trimmed().endsWith("Found"), qPrintable(lines[0]));
        QVERIFY2(lines[1].trimmed().endsWith("range"), qPrintable(lines[1]));

        QCOMPARE(TimedCli({"search", "--range", "10.80.1.0/33"}).status, 2);
        QCOMPARE(TimedCli({"search", "--range", "10.0.0.0/8"}).status, 2); // over 65,536
    }

    // 1,024 addresses, 20 devices: never more than 64 requests unanswered at a time, the
    // whole in well under 30 s, and the same list twice.
    void slash22WithTwentyDevices() {
        devsim::Simulator far;
        AddDevices(far, "camera,ip=10.80.0.40,count=5");
        AddDevices(far, "camera,ip=10.80.2.250,count=10"); // across 10.80.2.255 and 10.80.3.0
        AddDevices(far, "camera,ip=10.80.3.249,count=5");
        QCOMPARE(far.deviceCount(), 20);
        QVERIFY(startFar(far));

        QStringList lists[2];
        for (QStringList& list : lists) {
            const CliResult r = TimedCli({"search", "--range", "10.80.0.0/22", "--format", "json"});
            QCOMPARE(r.status, 0);
            QVERIFY2(r.ms < 30000, qPrintable(QString::number(r.ms)));
            list = Found(r.out);
            qInfo() << "a /22 with 20 devices:" << r.ms << "ms";
        }
        QCOMPARE(lists[0].size(), 20);
        QCOMPARE(lists[1], lists[0]);
        // Every address was asked, those without a device twice (1,022 + 1,002 a search),
        // and the simulator heard them in flight: up to the limit, never beyond (the runner
        // gives up on an address RangeWaitMs after asking; the window leaves room for the
        // clocks).
        QVERIFY2(far.log().unicastSearches() >= 2 * 2000,
                 qPrintable(QString::number(far.log().unicastSearches())));
        const int most = far.log().maxUnansweredWithin(UdpSearch::RangeWaitMs / 2);
        qInfo() << "most requests in flight:" << most;
        QVERIFY2(most <= UdpSearch::MaxInFlight && most >= UdpSearch::MaxInFlight / 2,
                 qPrintable(QString::number(most)));
    }

    // A lower rate spreads the requests out.
    void rateLimitsTheRequests() {
        devsim::Simulator far;
        AddDevice(far, "camera,ip=10.80.1.30");
        QVERIFY(startFar(far));
        const CliResult r = TimedCli(
            {"search", "--range", "10.80.1.1-10.80.1.40", "--rate", "20", "--timeout", "0"});
        QCOMPARE(r.status, 0);
        // 40 addresses at 20 a second take two seconds, then the last ones wait their turn.
        QVERIFY2(r.ms >= 1900, qPrintable(QString::number(r.ms)));
        QVERIFY(r.out.contains("10.80.1.30"));
    }

    // The window: the "Ranges" field, a device in another subnet marked in the table, and a
    // failed connection to it that says why it may have failed.
    void windowRangesMarkAndHint() {
        devsim::Simulator near;
        AddDevice(near, "camera,ip=10.78.0.7,name=Near7");
        VERIFY_STARTS(near);
        auto far = std::make_unique<devsim::Simulator>();
        AddDevice(*far, "camera,ip=10.80.1.50,name=Far50");
        QVERIFY(startFar(*far));

        FakePrompts fake;
        TForm1 f;
        f.show();
        UseProgramAddress(f);
        f.EditUDPSearchRanges->setText("10.80.1.40-10.80.1.60");
        QSignalSpy ended(f.Search, &UdpSearch::finished);
        QTest::mouseClick(f.ScanButton, Qt::LeftButton);
        QVERIFY(ended.wait(20000));
        QCOMPARE(f.TableStrings->Count(), 2);
        QCOMPARE(f.CellText(2, 1), QString("10.78.0.7"));
        QCOMPARE(f.CellText(2, 2), QString("10.80.1.50"));
        const auto tip = [&](int row) {
            return f.TableStrings
                ->data(f.TableStrings->index(row, DeviceListModel::Address), Qt::ToolTipRole)
                .toString();
        };
        QVERIFY2(tip(0).startsWith("Найдено широковещательным поиском"), qPrintable(tip(0)));
        QVERIFY(!tip(0).contains("другой подсети"));
        QVERIFY2(tip(1).startsWith("Найдено поиском по адресам"), qPrintable(tip(1)));
        QVERIFY(tip(1).contains("другой подсети"));
        const QString log = f.LogMemo1->toPlainText();
        QVERIFY2(log.contains("Поиск: диапазоны 10.80.1.40-10.80.1.60 (адресов: 21)"),
                 qPrintable(log));
        QVERIFY2(log.contains("найдено устройств 2"), qPrintable(log));

        // The device goes away: the connection is tried, fails, and the message says why
        // it may have.
        far.reset();
        f.ActiveIndex = 1;
        f.TableDblClick();
        QTRY_COMPARE_WITH_TIMEOUT(fake.Texts().size(), 1, 10000);
        QVERIFY2(fake.Texts().first().startsWith("Нет подключения!"),
                 qPrintable(fake.Texts().first()));
        QVERIFY2(fake.Texts().first().contains("Autorenum"), qPrintable(fake.Texts().first()));
        QVERIFY(!f.SessionOpen());

        // A near device that fails gets no such hint.
        near.stop();
        f.ActiveIndex = 0;
        f.TableDblClick();
        QTRY_COMPARE_WITH_TIMEOUT(fake.Texts().size(), 2, 10000);
        QVERIFY(!fake.Texts().last().contains("Autorenum"));
    }

    // Lossy network: 5 % of the requests and 5 % of the replies lost; the broadcast and the
    // range together list 249 or more of 250 devices within 5 s of the start, run after run.
    void lossyNetwork_data() {
        QTest::addColumn<int>("run");
        for (int run = 1; run <= 5; ++run)
            QTest::addRow("run %d", run) << run;
    }
    void lossyNetwork() {
        struct Addresses {
            static bool Batch(const char* verb) {
                QProcess ip;
                ip.start("ip", {"-batch", "-"});
                QByteArray lines;
                for (int i = 1; i <= 250; ++i)
                    lines += QByteArray("addr ") + verb + " 10.78.4." + QByteArray::number(i) +
                             "/24 dev veth1\n";
                ip.write(lines);
                ip.closeWriteChannel();
                return ip.waitForFinished(20000) && ip.exitCode() == 0;
            }
            bool ok = Batch("add");
            ~Addresses() { Batch("del"); }
        } addresses;
        QVERIFY(addresses.ok);
        devsim::Simulator sim;
        AddDevices(sim, "camera,ip=10.78.4.1,count=250");
        for (int i = 0; i < sim.deviceCount(); ++i) {
            devsim::Faults lossy;
            lossy.loseRequestsPercent = 5;
            lossy.loseRepliesPercent = 5;
            sim.device(i).setFaults(lossy);
        }
        VERIFY_STARTS(sim);

        UdpSearch search;
        SearchPlan plan;
        plan.broadcastFrom = {ProgramAddress};
        plan.ranges = ParseAddressRanges("10.78.4.0/24");
        QElapsedTimer clock;
        int within5s = 0;
        connect(&search, &UdpSearch::deviceFound, this, [&](int count) {
            if (clock.elapsed() <= 5000)
                within5s = count;
        });
        QSignalSpy ended(&search, &UdpSearch::finished);
        clock.start();
        search.Start(plan);
        QVERIFY(ended.wait(30000));
        int lostRequests = 0;
        int lostReplies = 0;
        for (const QJsonObject& e : sim.log().entries()) {
            lostRequests += e.value("fault").toString() == "request lost";
            lostReplies += e.value("fault").toString() == "reply lost";
        }
        QFETCH(int, run);
        qInfo("run %d: %d of 250 listed within 5 s (%d at the end); %d requests and %d replies "
              "lost",
              run, within5s, int(search.Report().found), lostRequests, lostReplies);
        QVERIFY(lostRequests > 0 && lostReplies > 0);
        QVERIFY2(within5s >= 249, qPrintable(QString::number(within5s)));
    }
};

QTEST_MAIN(TestRangeSearch)
#include "tst_rangesearch.moc"
