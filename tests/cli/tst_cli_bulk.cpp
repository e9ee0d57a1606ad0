// The command-line commands that change devices, against simulated devices on loopback.
#include "CliRun.h"
#include "DevsimTestSupport.h"
#include "Simulator.h"
#include "discovery/DeviceList.h"
#include "discovery/ListFile.h"
#include "protocol/PasswordHash.h"
#include "protocol/RetText.h"

#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Builds the "address:port" form the commands take as a target; Lines builds the same form from
// each JSON result, so the two can be compared directly.
QString Target(devsim::Simulator& sim, int d) {
    return sim.device(d).address().toString() + ':' + QString::number(sim.device(d).tcpPort());
}

// "address:port ok ret text" of each JSON line.
QStringList Lines(const QString& out) {
    QStringList lines;
    // Qt::SkipEmptyParts drops the empty piece after the trailing newline, so each JSON result
    // line gives exactly one entry.
    for (const QString& line : out.split('\n', Qt::SkipEmptyParts)) {
        // A line that is not a JSON object gives an empty QJsonObject, so it shows up as a
        // mismatch in the comparison rather than as a crash.
        const QJsonObject o = QJsonDocument::fromJson(line.toUtf8()).object();
        // A JSON null ret prints as "null", so a device that never answered (no code) can be told
        // apart from one that answered with a code.
        lines << QStringList{o["address"].toString() + ':' + QString::number(o["port"].toInt()),
                             o["ok"].toBool() ? "ok" : "failed",
                             o["ret"].isNull() ? "null" : QString::number(o["ret"].toInt()),
                             o["text"].toString()}
                     .join(' ');
    }
    return lines;
}

// Like Lines, but keeps each parsed result whole, for tests that check fields beyond address, ok,
// ret and text.
QList<QJsonObject> Objects(const QString& out) {
    QList<QJsonObject> objects;
    for (const QString& line : out.split('\n', Qt::SkipEmptyParts))
        objects << QJsonDocument::fromJson(line.toUtf8()).object();
    return objects;
}

// How many requests named `name` the device got.
int Count(devsim::Simulator& sim, const QString& device, const QString& name) {
    // Adds the bool comparison as 0 or 1, so entries without a "name" field count as nothing.
    int n = 0;
    for (const QJsonObject& e : sim.log().entries(device))
        n += e.value("name").toString() == name;
    return n;
}

} // namespace

// dir is created once per test object and shared by every test function, so each test uses its own
// file names inside it.
class TestCliBulk : public QObject {
    Q_OBJECT
    QTemporaryDir dir;

private slots:
    void passwordOverSeveralDevices() {
        devsim::Simulator sim;
        // tcp=0 gives each simulated device a port that is only known once it runs, which is why
        // targets are built through Target rather than written out.
        const int a = AddDevice(sim, "camera,ip=127.0.0.180,tcp=0,pass=old");
        const int b = AddDevice(sim, "camera,ip=127.0.0.181,tcp=0,pass=old");
        const int c = AddDevice(sim, "nvr4,ip=127.0.0.183,tcp=0,pass=old");
        // b refuses the password change with code 107, so its result is "failed 107" with the
        // matching RetText.
        sim.device(b).setFaults(FaultsOf("refuse=ChangePassword:107"));
        sim.device(c).setFaults(FaultsOf("delay=300")); // last in, first in the list
        VERIFY_STARTS(sim);
        // The list holds c a second time, so the same device appears both on the command line and
        // in the list.
        const QString list = dir.filePath("devices.csv");
        QVERIFY_THROWS_NO_EXCEPTION(ListFile::Write(
            list, {{"127.0.0.183", QString::number(sim.device(c).tcpPort()), "", "", "Склад"}}));

        // Usage errors change nothing.
        const QStringList base = {"passwd", Target(sim, a), "--password", "old"};
        // Each case lacks --yes, reuses the old password, lacks --new-password, asks for an
        // unknown format, names port 0 or names no target; each must exit 2 with a message on
        // stderr.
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
        // Same old and new password is rejected with its own message before anything is sent.
        QVERIFY(Cli(base + QStringList{"--new-password", "old", "--yes"})
                    .err.contains("Пароли одинаковые"));
        // The simulator log is still empty, which proves none of the misuse cases above reached a
        // device.
        QCOMPARE(sim.log().entries().size(), 0);

        // Target order is c, b, an address with no device on port 9, then the list (which holds c
        // again), then a; the expected lines below show that the list's entries come after every
        // command-line target.
        const CliRun r = Cli({"passwd", Target(sim, c), Target(sim, b), "127.0.0.182:9", "--list",
                              list, Target(sim, a), "--password", "old", "--new-password", "new",
                              "--yes", "--parallel", "4", "--format", "json"});
        // Status 3 is the mixed outcome: some devices changed, some failed.
        QCOMPARE(r.status, 3);
        // The list's device comes after those of the command line. Listed twice, it is
        // changed by the first entry and then refuses the old password to the second, even
        // with both entries in the same parallel batch.
        QCOMPARE(Lines(r.out), QStringList({Target(sim, c) + " ok 100 Пароль успешно изменен",
                                            Target(sim, b) + " failed 107 " + RetText(107),
                                            "127.0.0.182:9 failed null Устройство не отвечает",
                                            Target(sim, a) + " ok 100 Пароль успешно изменен",
                                            Target(sim, c) + " failed 106 " + RetText(106)}));
        // a had "old" and is the only device besides c that took "new"; b refused, so its hash is
        // unchanged.
        QCOMPARE(sim.device(a).passwordHash(), PasswordHash("new"));
        QCOMPARE(sim.device(b).passwordHash(), PasswordHash("old"));

        // The table ends with the window's summary.
        const CliRun table = Cli({"passwd", Target(sim, a), "127.0.0.182:9", "--password", "new",
                                  "--new-password", "newer", "--yes"});
        QCOMPARE(table.status, 3);
        // Out of two devices one succeeded; the failed one is listed again in the summary with its
        // address, port and reason.
        QVERIFY2(table.out.endsWith("Выбрано устройств: 2\nВыполнено успешно: 1\nОбнаружены "
                                    "ошибки: 1\n127.0.0.182: 9 - Устройство не отвечает\n"),
                 qPrintable(table.out));
        QVERIFY(table.out.contains(Target(sim, a)));
        // a's password is now "newer", which proves the table run changed it; a run where every
        // device succeeds exits 0.
        const CliRun good = Cli({"passwd", Target(sim, a), "--password", "newer", "--new-password",
                                 "x", "--yes", "--format", "json"});
        QCOMPARE(good.status, 0);
    }

    void rebootAndTime() {
        devsim::Simulator sim;
        // reboot=0 is passed to the simulated device in its spec.
        const int a = AddDevice(sim, "camera,ip=127.0.0.184,tcp=0,reboot=0");
        VERIFY_STARTS(sim);
        // Without --yes, reboot is a usage error (status 2) and the device is not rebooted.
        QCOMPARE(Cli({"reboot", Target(sim, a)}).status, 2);
        QCOMPARE(sim.device(a).reboots(), 0);
        const CliRun time = Cli({"timesync", Target(sim, a), "--yes", "--format", "json"});
        QCOMPARE(time.status, 0);
        // The device stores the time it was set to; it must parse in this format, and the result
        // text repeats it word for word.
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
        // An unknown group name ("Nope") and, on the next line, a missing --yes are both usage
        // errors.
        QCOMPARE(Cli({"reset", Target(sim, cam), "--groups", "General,Nope", "--yes"}).status, 2);
        QCOMPARE(Cli({"reset", Target(sim, cam), "--groups", "General"}).status, 2);
        // Group names are accepted regardless of case ("general"); the device receives them in
        // their canonical spelling and in sorted order.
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

    // A device that answers 100 to the change but keeps its old password.
    void passwordChangedButNotVerified() {
        devsim::Simulator sim;
        const int a = AddDevice(sim, "camera,ip=127.0.0.187,tcp=0,pass=old");
        const int b = AddDevice(sim, "camera,ip=127.0.0.188,tcp=0,pass=old");
        // keep=ChangePassword makes b answer the change as done while keeping its old password,
        // which is what the verify step catches.
        sim.device(b).setFaults(FaultsOf("keep=ChangePassword"));
        VERIFY_STARTS(sim);
        const QString report = dir.filePath("passwd.csv");
        const CliRun r =
            Cli({"passwd", Target(sim, a), Target(sim, b), "--password", "old", "--new-password",
                 "new", "--yes", "--format", "json", "--report", report});
        // One done and one not verified still gives status 3, the same as a plain failure.
        QCOMPARE(r.status, 3);
        const QList<QJsonObject> o = Objects(r.out);
        QCOMPARE(o.size(), 2);
        QCOMPARE(o[0]["outcome"].toString(), QString("done"));
        QCOMPARE(o[0]["verified"], QJsonValue(true));
        QCOMPARE(o[0]["ok"], QJsonValue(true));
        // A change that could not be confirmed is not ok, even though its ret is 100; step names
        // the stage it stopped at.
        QCOMPARE(o[1]["outcome"].toString(), QString("not-verified"));
        QCOMPARE(o[1]["verified"], QJsonValue(false));
        QCOMPARE(o[1]["ok"], QJsonValue(false));
        QCOMPARE(o[1]["ret"].toInt(), 100);
        QCOMPARE(o[1]["step"].toString(), QString("verify"));
        QVERIFY2(o[1]["text"].toString().startsWith("Пароль успешно изменен; не подтверждено"),
                 qPrintable(o[1]["text"].toString()));
        // steps holds one entry per stage that ran; all four are present because b got as far as
        // verify.
        for (const char* step : {"connect", "login", "change", "verify"})
            QVERIFY2(o[1]["steps"].toObject().contains(step), step);
        QCOMPARE(sim.device(b).passwordHash(), PasswordHash("old"));
        // The same in the report, one line per device after the header.
        QFile csv(report);
        QVERIFY(csv.open(QIODevice::ReadOnly));
        // The report uses CRLF line ends; header plus two devices gives three lines, with a's row
        // before b's.
        const QStringList lines =
            QString::fromUtf8(csv.readAll()).split("\r\n", Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 3);
        QCOMPARE(lines[0],
                 QString("address,port,mac,name,outcome,step,code,text,verified,ms,steps"));
        // mac and name are empty because the targets came from the command line; the text is
        // quoted in the CSV field.
        QVERIFY2(lines[2].startsWith("127.0.0.188," + QString::number(sim.device(b).tcpPort()) +
                                     ",,,not-verified,verify,100,\"Пароль успешно изменен; не "
                                     "подтверждено: "),
                 qPrintable(lines[2]));
        // The row ends with verified=false and a steps field that includes the change stage
        // timing.
        QVERIFY(lines[2].contains(",false,") && lines[2].contains("change="));

        const CliRun table =
            Cli({"passwd", Target(sim, b), "--password", "old", "--new-password", "new", "--yes"});
        QCOMPARE(table.status, 3);
        const QStringList rows = table.out.split('\n');
        // rows[0] is the table header, so b's row is the second line and shows the outcome in
        // words.
        QVERIFY2(rows.value(1).startsWith(Target(sim, b)) &&
                     rows.value(1).contains(" changed, not verified 100 "),
                 qPrintable(table.out));
        QVERIFY(table.out.contains("Выполнено успешно: 0\nОбнаружены ошибки: 1\n"));
    }

    void rebootedDeviceThatNeverComesBack() {
        devsim::Simulator sim;
        const int back = AddDevice(sim, "camera,ip=127.0.0.189,tcp=0,reboot=300");
        const int gone = AddDevice(sim, "camera,ip=127.0.0.190,tcp=0,reboot=300");
        // stay-down keeps the device from coming back after its reboot; back comes back on its
        // own.
        sim.device(gone).setFaults(FaultsOf("stay-down"));
        VERIFY_STARTS(sim);
        // --reboot-wait 3 sets how long the command waits for a rebooted device; the text and the
        // verify time below both follow from it.
        const CliRun r = Cli({"reboot", Target(sim, back), Target(sim, gone), "--yes", "--parallel",
                              "2", "--reboot-wait", "3", "--format", "json"});
        QCOMPARE(r.status, 3);
        const QList<QJsonObject> o = Objects(r.out);
        QCOMPARE(o.size(), 2);
        QCOMPARE(o[0]["outcome"].toString(), QString("done"));
        QCOMPARE(o[0]["verified"], QJsonValue(true));
        QCOMPARE(o[1]["outcome"].toString(), QString("not-verified"));
        QCOMPARE(o[1]["verified"], QJsonValue(false));
        QVERIFY2(o[1]["text"].toString().contains("не вернулось за 3 с"),
                 qPrintable(o[1]["text"].toString()));
        // The verify step lasted at least the full 3 s wait, in milliseconds, before giving up.
        QVERIFY(o[1]["steps"].toObject()["verify"].toInteger() >= 3000);
        // The device did reboot once, so only the return is missing.
        QCOMPARE(sim.device(gone).reboots(), 1);
    }

    // Killed after the 7th of 20 results and resumed from the journal: no device changed
    // twice, the one in flight checked and not changed again, 20 results in the end.
    void resumeAfterKill() {
        devsim::Simulator sim;
        QList<DeviceRow> rows;
        QList<int> d;
        for (int i = 0; i < 20; ++i)
            d << AddDevice(sim,
                           QString("camera,ip=127.0.0.%1,tcp=0,pass=Old-pw-4711").arg(201 + i));
        // d[7] is the eighth device; its delay keeps its change open while the first seven results
        // are printed.
        sim.device(d[7]).setFaults(FaultsOf("delay=1500")); // slow: in flight at the kill
        VERIFY_STARTS(sim);
        for (int i : d)
            rows << DeviceRow{sim.device(i).address().toString(),
                              QString::number(sim.device(i).tcpPort()), "", "", ""};
        const QString list = dir.filePath("twenty.csv");
        const QString journal = dir.filePath("twenty.jsonl");
        QVERIFY_THROWS_NO_EXCEPTION(ListFile::Write(list, rows));
        const QStringList passwords = {"--password",  "Old-pw-4711", "--new-password",
                                       "New-pw-0815", "--yes",       "--format",
                                       "json"};

        // Started directly rather than through Cli so the test can read partial output and kill
        // the process mid-run.
        QProcess first;
        first.start(CLI_PROGRAM,
                    QStringList{"passwd", "--list", list, "--journal", journal} + passwords);
        QByteArray out;
        QElapsedTimer clock;
        clock.start();
        // Each result is one line, so seven newlines means seven finished devices; the loop gives
        // up after 60 s.
        while (out.count('\n') < 7 && clock.elapsed() < 60000) {
            first.waitForReadyRead(1000);
            out += first.readAllStandardOutput();
        }
        QVERIFY2(out.count('\n') == 7, first.readAllStandardError().constData());
        const QString eighth = rows[7].ip;
        // Kill only after the eighth device has received its ChangePassword, so the resumed run
        // has to deal with a change that may have happened.
        QTRY_COMPARE_WITH_TIMEOUT(Count(sim, eighth, "ChangePassword"), 1, 10000);
        first.kill(); // SIGKILL
        QVERIFY(first.waitForFinished(10000));
        // Everything logged from here on comes from the resumed run.
        const qsizetype atKill = sim.log().entries().size();

        // The resumed run gets only the journal and the passwords; the list and the targets come
        // from the journal.
        const CliRun resumed = Cli(QStringList{"passwd", "--resume", journal} + passwords, 60000);
        QCOMPARE(resumed.status, 0);
        const QList<QJsonObject> o = Objects(resumed.out);
        QCOMPARE(o.size(), 20);
        for (int i = 0; i < 20; ++i) {
            QVERIFY2(o[i]["ok"].toBool() && o[i]["verified"].toBool(), qPrintable(resumed.out));
            QCOMPARE(o[i]["address"].toString(), rows[i].ip);
            // Only the seven results printed before the kill are marked resumed; they are replayed
            // from the journal rather than run again.
            QCOMPARE(o[i]["resumed"].toBool(), i < 7);
            // Exactly one ChangePassword per device over both runs: none was changed twice, the
            // eighth included.
            QCOMPARE(Count(sim, rows[i].ip, "ChangePassword"), 1);
            QCOMPARE(sim.device(d[i]).passwordHash(), PasswordHash("New-pw-0815"));
        }
        // After the kill the first seven got nothing, the eighth only logins.
        const QList<QJsonObject> all = sim.log().entries();
        QStringList eighthAfter;
        // Scans only entries after the kill: none may come from the first seven devices.
        for (qsizetype i = atKill; i < all.size(); ++i) {
            const QString device = all[i]["device"].toString();
            for (int j = 0; j < 7; ++j)
                QVERIFY2(device != rows[j].ip, qPrintable(device));
            // Entries without a name are skipped, so only named requests to the eighth device are
            // collected.
            if (device == eighth && all[i].contains("name"))
                eighthAfter << all[i]["name"].toString();
        }
        QVERIFY(!eighthAfter.isEmpty());
        // Every request the eighth device got after the kill is Login: its password was checked,
        // not changed again.
        QCOMPARE(eighthAfter, QStringList(eighthAfter.size(), "Login"));
        // The eighth result stopped at verify, because it was only checked.
        QCOMPARE(o[7]["step"].toString(), QString("verify"));

        // Nothing secret in the journal.
        QFile file(journal);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray text = file.readAll();
        // Neither the passwords nor their hashes may be in the journal.
        for (const QString secret : {"Old-pw-4711", "New-pw-0815"}) {
            QVERIFY(!text.contains(secret.toUtf8()));
            QVERIFY(!text.contains(PasswordHash(secret).toUtf8()));
        }
    }

    // A device that gave no answer once and then answers is done; a refusal is never tried
    // again; --max-failures stops the run.
    void retriesAndStop() {
        devsim::Simulator sim;
        const int once = AddDevice(sim, "camera,ip=127.0.0.191,tcp=0,pass=old");
        const int refuses = AddDevice(sim, "camera,ip=127.0.0.192,tcp=0,pass=old");
        const int other = AddDevice(sim, "camera,ip=127.0.0.193,tcp=0,pass=other");
        const int later = AddDevice(sim, "camera,ip=127.0.0.194,tcp=0,pass=old");
        // drop-first=1 drops the first request, so the first attempt gets no answer and the second
        // succeeds.
        sim.device(once).setFaults(FaultsOf("drop-first=1"));
        sim.device(refuses).setFaults(FaultsOf("refuse=ChangePassword:107"));
        VERIFY_STARTS(sim);
        // --retries 2 allows another try after no answer; --retry-pause 100 sets the pause between
        // tries.
        const CliRun r = Cli({"passwd", Target(sim, once), Target(sim, refuses), Target(sim, other),
                              "--password", "old", "--new-password", "new", "--yes", "--retries",
                              "2", "--retry-pause", "100", "--format", "json"});
        QCOMPARE(r.status, 3);
        const QList<QJsonObject> o = Objects(r.out);
        QCOMPARE(o.size(), 3);
        QCOMPARE(o[0]["outcome"].toString(), QString("done"));
        QCOMPARE(o[0]["attempts"].toInt(), 2);
        // The device log shows the dropped first Login followed by a Login that succeeded.
        QCOMPARE(Trail(sim.log().entries("127.0.0.191")).mid(0, 2),
                 QStringList({"E803 Login fault:drop-first", "E803 Login 100"}));
        QCOMPARE(o[1]["outcome"].toString(), QString("refused"));
        // A refusal is an answer, so it is not retried: one attempt and one ChangePassword.
        QCOMPARE(o[1]["attempts"].toInt(), 1);
        QCOMPARE(Count(sim, "127.0.0.192", "ChangePassword"), 1);
        // other has a different password; the refused login is not retried either.
        QCOMPARE(o[2]["outcome"].toString(), QString("login-refused"));
        QCOMPARE(o[2]["attempts"].toInt(), 1);
        QCOMPARE(Count(sim, "127.0.0.193", "Login"), 1);

        // other fails first, and with --max-failures 1 that failure stops the run before later
        // starts.
        const CliRun stop =
            Cli({"passwd", Target(sim, other), Target(sim, later), "--password", "old",
                 "--new-password", "new", "--yes", "--max-failures", "1", "--format", "json"});
        QCOMPARE(stop.status, 3);
        const QList<QJsonObject> s = Objects(stop.out);
        QCOMPARE(s.size(), 2);
        // The device that was never started still gets a result line, marked not-run.
        QCOMPARE(s[1]["outcome"].toString(), QString("not-run"));
        // not-run means no request at all reached later's address.
        QCOMPARE(RequestCount(sim, "127.0.0.194"), 0);
    }
};

QTEST_GUILESS_MAIN(TestCliBulk)
#include "tst_cli_bulk.moc"
