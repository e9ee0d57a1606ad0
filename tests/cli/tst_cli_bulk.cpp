// The command-line commands that change devices, against simulated devices on loopback.
#include "CliRun.h"
#include "DevsimTestSupport.h"
#include "Simulator.h"
#include "discovery/DeviceList.h"
#include "discovery/ListFile.h"
#include "protocol/PasswordHash.h"
#include "protocol/RetText.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

QString Target(devsim::Simulator& sim, int d) {
    return sim.device(d).address().toString() + ':' + QString::number(sim.device(d).tcpPort());
}

// "address:port ok ret text" of each JSON line.
QStringList Lines(const QString& out) {
    QStringList lines;
    for (const QString& line : out.split('\n', Qt::SkipEmptyParts)) {
        const QJsonObject o = QJsonDocument::fromJson(line.toUtf8()).object();
        lines << QStringList{o["address"].toString() + ':' + QString::number(o["port"].toInt()),
                             o["ok"].toBool() ? "ok" : "failed",
                             o["ret"].isNull() ? "null" : QString::number(o["ret"].toInt()),
                             o["text"].toString()}
                     .join(' ');
    }
    return lines;
}

} // namespace

class TestCliBulk : public QObject {
    Q_OBJECT
    QTemporaryDir dir;

private slots:
    void passwordOverSeveralDevices() {
        devsim::Simulator sim;
        const int a = AddDevice(sim, "camera,ip=127.0.0.180,tcp=0,pass=old");
        const int b = AddDevice(sim, "camera,ip=127.0.0.181,tcp=0,pass=old");
        const int c = AddDevice(sim, "nvr4,ip=127.0.0.183,tcp=0,pass=old");
        sim.device(b).setFaults(FaultsOf("refuse=ChangePassword:107"));
        sim.device(c).setFaults(FaultsOf("delay=300")); // last in, first in the list
        VERIFY_STARTS(sim);
        const QString list = dir.filePath("devices.csv");
        QVERIFY_THROWS_NO_EXCEPTION(ListFile::Write(
            list, {{"127.0.0.183", QString::number(sim.device(c).tcpPort()), "", "", "Склад"}}));

        // Usage errors change nothing.
        const QStringList base = {"passwd", Target(sim, a), "--password", "old"};
        const QList<QStringList> misuse = {
            base + QStringList{"--new-password", "new"},
            base + QStringList{"--new-password", "old", "--yes"},
            base + QStringList{"--yes"},
            base + QStringList{"--new-password", "new", "--yes", "--format", "xml"},
            {"passwd", "127.0.0.180:0", "--password", "a", "--new-password", "b", "--yes"},
            {"passwd", "--password", "a", "--new-password", "b", "--yes"},
        };
        for (const QStringList& args : misuse) {
            const CliRun r = Cli(args);
            QVERIFY2(r.status == 2 && !r.err.isEmpty(), qPrintable(args.join(' ')));
        }
        QVERIFY(Cli(base + QStringList{"--new-password", "old", "--yes"})
                    .err.contains("Пароли одинаковые"));
        QCOMPARE(sim.log().entries().size(), 0);

        const CliRun r = Cli({"passwd", Target(sim, c), Target(sim, b), "127.0.0.182:9", "--list",
                              list, Target(sim, a), "--password", "old", "--new-password", "new",
                              "--yes", "--parallel", "4", "--format", "json"});
        QCOMPARE(r.status, 3);
        // The list's device comes after those of the command line. Listed twice, it is
        // changed by the first entry and then refuses the old password to the second, even
        // with both entries in the same parallel batch.
        QCOMPARE(Lines(r.out), QStringList({Target(sim, c) + " ok 100 Пароль успешно изменен",
                                            Target(sim, b) + " failed 107 " + RetText(107),
                                            "127.0.0.182:9 failed null Устройство не отвечает",
                                            Target(sim, a) + " ok 100 Пароль успешно изменен",
                                            Target(sim, c) + " failed 106 " + RetText(106)}));
        QCOMPARE(sim.device(a).passwordHash(), PasswordHash("new"));
        QCOMPARE(sim.device(b).passwordHash(), PasswordHash("old"));

        // The table ends with the window's summary.
        const CliRun table = Cli({"passwd", Target(sim, a), "127.0.0.182:9", "--password", "new",
                                  "--new-password", "newer", "--yes"});
        QCOMPARE(table.status, 3);
        QVERIFY2(table.out.endsWith("Выбрано устройств: 2\nВыполнено успешно: 1\nОбнаружены "
                                    "ошибки: 1\n127.0.0.182: 9 - Устройство не отвечает\n"),
                 qPrintable(table.out));
        QVERIFY(table.out.contains(Target(sim, a)));
        const CliRun good = Cli({"passwd", Target(sim, a), "--password", "newer", "--new-password",
                                 "x", "--yes", "--format", "json"});
        QCOMPARE(good.status, 0);
    }

    void rebootAndTime() {
        devsim::Simulator sim;
        const int a = AddDevice(sim, "camera,ip=127.0.0.184,tcp=0,reboot=0");
        VERIFY_STARTS(sim);
        QCOMPARE(Cli({"reboot", Target(sim, a)}).status, 2);
        QCOMPARE(sim.device(a).reboots(), 0);
        const CliRun time = Cli({"timesync", Target(sim, a), "--yes", "--format", "json"});
        QCOMPARE(time.status, 0);
        QVERIFY(QDateTime::fromString(sim.device(a).lastTimeSetting(), "yyyy-MM-dd HH:mm:ss")
                    .isValid());
        QCOMPARE(Lines(time.out), QStringList({Target(sim, a) + " ok 100 Время установлено " +
                                               sim.device(a).lastTimeSetting()}));
        const CliRun reboot = Cli({"reboot", Target(sim, a), "--yes", "--format", "json"});
        QCOMPARE(reboot.status, 0);
        QCOMPARE(Lines(reboot.out),
                 QStringList({Target(sim, a) + " ok 100 Устройство перезагружено"}));
        QCOMPARE(sim.device(a).reboots(), 1);
    }

    void factoryReset() {
        devsim::Simulator sim;
        const int cam = AddDevice(sim, "camera,ip=127.0.0.185,tcp=0");
        const int nvr = AddDevice(sim, "nvr4,ip=127.0.0.186,tcp=0");
        VERIFY_STARTS(sim);
        QCOMPARE(Cli({"reset", Target(sim, cam), "--groups", "General,Nope", "--yes"}).status, 2);
        QCOMPARE(Cli({"reset", Target(sim, cam), "--groups", "General"}).status, 2);
        const CliRun r = Cli({"reset", Target(sim, cam), "--groups",
                              "general,NetServer,CameraPARAM", "--yes", "--format", "json"});
        QCOMPARE(r.status, 0);
        QCOMPARE(Lines(r.out), QStringList({Target(sim, cam) + " ok 100 Настройки сброшены"}));
        QCOMPARE(sim.device(cam).lastReset(), QStringList({"CameraPARAM", "General", "NetServer"}));

        // A recorder has no camera groups: nothing is sent.
        const CliRun refused = Cli({"reset", Target(sim, nvr), "--groups", "Encode", "--yes"});
        QCOMPARE(refused.status, 1);
        QCOMPARE(sim.device(nvr).lastReset(), QStringList());
        // A device that did it and wants a restart.
        sim.device(nvr).setFaults(FaultsOf("refuse=OPDefaultConfig:603"));
        const CliRun restart =
            Cli({"reset", Target(sim, nvr), "--groups", "Record", "--yes", "--format", "json"});
        QCOMPARE(restart.status, 0);
        QCOMPARE(Lines(restart.out), QStringList({Target(sim, nvr) +
                                                  " ok 603 Настройки "
                                                  "сброшены; " +
                                                  RetText(603)}));
    }
};

QTEST_GUILESS_MAIN(TestCliBulk)
#include "tst_cli_bulk.moc"
