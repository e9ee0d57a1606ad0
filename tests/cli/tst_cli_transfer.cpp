// torvin-lq-cli upgrade, backup, restore and log against a simulated device.
#include "CliRun.h"
#include "MaintenanceFixture.h"
#include "discovery/ListFile.h"
#include "maintenance/DeviceTransfer.h"
#include "protocol/RetText.h"

#include <QDir>

#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

// The test functions run in declaration order and share one simulator and one device, so faults
// set by one test stay in force for the next. That is why later tests call setFaults({}) before
// they rely on plain behaviour.
class TestCliTransfer : public QObject {
    Q_OBJECT
    devsim::Simulator sim;
    // This is the simulator's index of the device; it stays -1 until initTestCase adds the device.
    int d = -1;
    // Holds "address:port", the form every command below takes as its device argument.
    QString target;
    // Firmware, settings, list and log files are all written here; the folder and its contents are
    // removed when the test object is destroyed.
    QTemporaryDir dir;
    // Must match the ip given to AddDevice, because it is also the label under which the simulator
    // logs the device's requests and chunks.
    const QString dev = "127.0.0.151";

private slots:
    void initTestCase() {
        d = AddDevice(sim, "camera,ip=127.0.0.151,tcp=0,pass=pw");
        VERIFY_STARTS(sim);
        // The port is read from the running device, so target can only be built after the
        // simulator has started.
        target = dev + ':' + QString::number(sim.device(d).tcpPort());
    }

    void upgrade() {
        // The figures 10, 55 and 100 reappear below as the upgrade percentages on stderr, and 515
        // reappears as the result on stdout.
        sim.device(d).setFaults(FaultsOf("upgrade-reports=10:55:100:515,upgrade-interval=10"));
        const QString file = dir.filePath("fw.bin");
        // The returned bytes are compared later with what the device stored, so the upload must
        // arrive byte for byte.
        const QByteArray firmware = WriteRandomFile(file, 70000);
        // Without --yes the command is a usage error (see usageErrors), so every upgrade here
        // passes it.
        const CliRun r = Cli({"upgrade", target, file, "--password", "pw", "--yes"});
        QCOMPARE(r.status, 0);
        QCOMPARE(r.out, RetText(515) + " (Ret 515)\n");
        // Not a terminal: one plain line per figure.
        QCOMPARE(r.err, QString("upload 47%\nupload 94%\nupload 100%\nupgrade 10%\nupgrade 55%\n"
                                "upgrade 100%\n"));
        QCOMPARE(sim.device(d).transfer().firmware, firmware);
        // 70000 bytes go as 32768 + 32768 + 4464, followed by a fourth record that carries 0 bytes
        // and a 1 in its last field. The upload figures follow the same split: 32768/70000 rounds
        // to 47%, 65536/70000 rounds to 94%, then 100%.
        QCOMPARE(Chunks(sim, dev).mid(Chunks(sim, dev).size() - 4),
                 QStringList({"0 32768 0", "1 32768 0", "2 4464 0", "3 0 1"}));

        // JSON: one line, with the members of every command's device line.
        const CliRun json =
            Cli({"upgrade", target, file, "--password", "pw", "--yes", "--format", "json"});
        QCOMPARE(json.status, 0);
        // A single newline that ends the output means the whole result is one JSON object on one
        // line.
        QCOMPARE(json.out.count('\n'), 1);
        QVERIFY(json.out.endsWith('\n'));
        const QJsonObject o = QJsonDocument::fromJson(json.out.toUtf8()).object();
        QCOMPARE(o["result"].toInt(), 515);
        // "result" and "ret" both carry the device's code, and "text" carries its wording.
        QCOMPARE(o["ret"].toInt(), 515);
        QCOMPARE(o["text"].toString(), RetText(515));
        QCOMPARE(o["ok"].toBool(), true);
        QCOMPARE(o["outcome"].toString(), QString("done"));
        QCOMPARE(o["address"].toString(), dev);
        QCOMPARE(o["port"].toInt(), int(sim.device(d).tcpPort()));
        // "bytes" is the firmware file's size, 70000 here.
        QCOMPARE(o["bytes"].toInt(), 70000);
        QVERIFY(o.contains("steps") && o.contains("ms"));
    }

    // An empty file: nothing reaches the device, and the command fails.
    void emptyFirmwareFile() {
        const QString file = dir.filePath("empty.bin");
        WriteRandomFile(file, 0);
        // This counts every logged request, not just uploads, so an unchanged count below proves
        // that not even a login was sent.
        const int before = int(sim.log().entries(dev).size());
        const CliRun r = Cli({"upgrade", target, file, "--password", "pw", "--yes"});
        // An empty file is an input error with exit status 1, the same status as a failed upgrade,
        // not the usage status 2.
        QCOMPARE(r.status, 1);
        QCOMPARE(r.err, "torvin-lq-cli upgrade: " + file + ": the file is empty\n");
        QCOMPARE(int(sim.log().entries(dev).size()), before);
    }

    // Exit status 0 only when the device reports success.
    void upgradeThatFails_data() {
        QTest::addColumn<QString>("faults");
        QTest::addColumn<QString>("out");
        QTest::addColumn<QString>("error");
        // The device refuses a chunk with 513: nothing is printed on stdout, and the refusal text
        // goes to stderr.
        QTest::newRow("refused chunk") << "refuse-chunk=1:513"
                                       << ""
                                       << "the device refused the firmware: " + RetText(513);
        // The device completes the reports but ends with 514: its text is printed like a success,
        // yet the exit status is still 1.
        QTest::newRow("device reports failure")
            << "upgrade-reports=50:514,upgrade-interval=10" << RetText(514) + " (Ret 514)\n"
            << "";
        // The reports stop at 50 with no result code, so the message goes to stdout and stderr is
        // left unchecked.
        QTest::newRow("no result") << "upgrade-reports=50,upgrade-interval=10"
                                   << "the device reported no result\n"
                                   << "";
        // The 600 ms in the message is the value that upgradeThatFails passes as
        // --upgrade-timeout.
        QTest::newRow("device stops reporting")
            << "upgrade-reports=50:515,upgrade-interval=10,upgrade-stall=1"
            << ""
            << "the device stopped reporting the upgrade: no report in 600 ms";
    }
    void upgradeThatFails() {
        QFETCH(QString, faults);
        QFETCH(QString, out);
        QFETCH(QString, error);
        // Each row replaces the whole fault set, so nothing carries over between rows.
        sim.device(d).setFaults(FaultsOf(faults));
        const QString file = dir.filePath("fw.bin");
        WriteRandomFile(file, 70000);
        const CliRun r =
            Cli({"upgrade", target, file, "--password", "pw", "--yes", "--upgrade-timeout", "600"});
        QCOMPARE(r.status, 1);
        QCOMPARE(r.out, out);
        // An empty error leaves stderr unchecked. endsWith is used because progress lines come
        // before the error on stderr.
        if (!error.isEmpty())
            QVERIFY2(r.err.endsWith("torvin-lq-cli upgrade: " + error + "\n"), qPrintable(r.err));
    }

    void usageErrors() {
        // None of the calls below may reach the device; they must all be rejected before
        // connecting.
        const int before = int(sim.log().entries(dev).size());
        const QString file = dir.filePath("fw.bin");
        WriteRandomFile(file, 10);
        const CliRun noYes = Cli({"upgrade", target, file, "--password", "pw"});
        QCOMPARE(noYes.status, 2);
        QVERIFY(noYes.err.contains("--yes"));
        // restore needs --yes just as upgrade does.
        QCOMPARE(Cli({"restore", target, file, "--password", "pw"}).status, 2);
        // backup with no output file is rejected.
        QCOMPARE(Cli({"backup", target}).status, 2);
        QCOMPARE(Cli({"log", target, file, "--bogus"}).status, 2);
        // This line has two faults: no --password and an unknown format. Either one gives status
        // 2.
        QCOMPARE(Cli({"upgrade", target, file, "--yes", "--format", "xml"}).status, 2);
        QCOMPARE(int(sim.log().entries(dev).size()), before); // nothing reached the device
        // Help goes to stdout with status 0, unlike the usage errors above.
        const CliRun help = Cli({"upgrade", "--help"});
        QCOMPARE(help.status, 0);
        QVERIFY(help.out.contains("--upgrade-timeout"));
    }

    void settingsAndLog() {
        // Clears faults left by the upgrade tests, which ran earlier.
        sim.device(d).setFaults({});
        const QString cfg = dir.filePath("device.cfg");
        const CliRun backup = Cli({"backup", target, cfg, "--password", "pw"});
        QCOMPARE(backup.status, 0);
        QFile saved(cfg);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        const QByteArray settings = saved.readAll();
        // The backup file must hold exactly the settings the device keeps.
        QCOMPARE(settings, sim.device(d).transfer().settings);

        const CliRun restore = Cli({"restore", target, cfg, "--password", "pw", "--yes"});
        QCOMPARE(restore.status, 0);
        // The success message is printed in Russian, the designed text, because no translator is
        // installed.
        QCOMPARE(restore.out, QString("Настройки успешно загружены\n"));
        QCOMPARE(sim.device(d).transfer().uploadedSettings, settings);

        // Both directions are refused with 107, so the next two commands fail.
        sim.device(d).setFaults(FaultsOf("refuse=UploadSettings:107,refuse=DownloadSettings:107"));
        const CliRun refused = Cli({"restore", target, cfg, "--password", "pw", "--yes"});
        QCOMPARE(refused.status, 1);
        QVERIFY(refused.err.contains(RetText(107) + " (Ret 107)"));
        QCOMPARE(Cli({"backup", target, dir.filePath("refused.cfg"), "--password", "pw"}).status,
                 1);
        // A refused backup must not leave a file behind.
        QVERIFY(!QFile::exists(dir.filePath("refused.cfg")));

        sim.device(d).setFaults({});
        const QString log = dir.filePath("device.log");
        QCOMPARE(Cli({"log", target, log, "--password", "pw"}).status, 0);
        QFile logFile(log);
        QVERIFY(logFile.open(QIODevice::ReadOnly));
        // The saved log begins with the device's OPLogQuery text, including its CRLF line breaks.
        QVERIFY(logFile.readAll().startsWith("\"OPLogQuery\" : \r\n[ \r\n{\r\n \"Data\" : "));
    }

    // A settings file larger than one packet can carry is refused before it is read (a 2 GB
    // one used to end the command); nothing is sent.
    void restoreRefusesAnOversizedFile() {
        sim.device(d).setFaults({});
        // Two sizes are tried: one byte over the limit, and 2 GiB (2 << 30).
        for (const qint64 size : {MaxSettingsFileSize + 1, qint64(2) << 30}) {
            const QString cfg = dir.filePath("huge.cfg");
            QFile huge(cfg);
            // resize writes no data, so even the 2 GiB file takes almost no disk space.
            QVERIFY(huge.open(QIODevice::WriteOnly) && huge.resize(size)); // sparse
            huge.close();
            // Only requests after this point are checked, so earlier restores do not count.
            const int before = RequestCount(sim, dev);
            const CliRun r = Cli({"restore", target, cfg, "--password", "pw", "--yes"});
            QCOMPARE(r.status, 1);
            // The message names only the file, not its folder.
            QVERIFY2(r.err.contains("Файл настроек слишком большой: huge.cfg"), qPrintable(r.err));
            QVERIFY2(!Requests(sim, dev, before).join(',').contains("UploadSettings"),
                     qPrintable(Requests(sim, dev, before).join(',')));
            // The file is removed so the next size starts from a new file.
            QFile::remove(cfg);
        }
    }

    // Over a list: one file per device in the folder; a device that refuses gets none.
    void backupAndUpgradeOverAList() {
        // A separate simulator is used so the list's two devices do not touch the shared one.
        devsim::Simulator many;
        const int a = AddDevice(many, "camera,ip=127.0.0.152,tcp=0,pass=pw");
        const int b = AddDevice(many, "nvr4,ip=127.0.0.153,tcp=0,pass=pw");
        // Only the recorder refuses, which gives one success and one failure.
        many.device(b).setFaults(FaultsOf("refuse=DownloadSettings:107"));
        VERIFY_STARTS(many);
        QList<DeviceRow> rows;
        // Each row holds address, port, two empty fields and the name "cam".
        for (int i : {a, b})
            rows << DeviceRow{many.device(i).address().toString(),
                              QString::number(many.device(i).tcpPort()), "", "", "cam"};
        const QString list = dir.filePath("two.csv");
        QVERIFY_THROWS_NO_EXCEPTION(ListFile::Write(list, rows));
        const QString folder = dir.filePath("backups");
        const CliRun backup = Cli({"backup", "--list", list, "--dir", folder, "--password", "pw",
                                   "--parallel", "2", "--format", "json"});
        // Status 3 is the mixed result: one device done, one refused.
        QCOMPARE(backup.status, 3);
        // The test expects one line per device, in list order even with --parallel 2.
        const QStringList lines = backup.out.split('\n', Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 2);
        const QJsonObject first = QJsonDocument::fromJson(lines[0].toUtf8()).object();
        QCOMPARE(first["outcome"].toString(), QString("done"));
        QCOMPARE(first["name"].toString(), QString("cam"));
        QVERIFY(!first.contains("verified")); // nothing was changed
        QCOMPARE(QJsonDocument::fromJson(lines[1].toUtf8()).object()["ret"].toInt(), 107);
        // The file in the folder is named address_port.cfg.
        const QString saved = QDir(folder).filePath(rows[0].ip + '_' + rows[0].port + ".cfg");
        QCOMPARE(first["file"].toString(), saved);
        QFile file(saved);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), many.device(a).transfer().settings);
        // The refused device left no file, so the folder holds exactly one.
        QCOMPARE(QDir(folder).entryList(QDir::Files).size(), 1);

        // The upgrade: each device reports success and comes back with another version.
        many.device(b).setFaults(FaultsOf("upgrade-interval=10"));
        many.device(a).setFaults(FaultsOf("upgrade-interval=10"));
        const QString firmware = dir.filePath("fw2.bin");
        WriteRandomFile(firmware, 40000);
        const CliRun upgrade = Cli({"upgrade", "--list", list, firmware, "--password", "pw",
                                    "--yes", "--parallel", "2", "--format", "json"});
        QCOMPARE(upgrade.status, 0);
        // With several devices in flight, stderr stays empty.
        QCOMPARE(upgrade.err, QString()); // no progress figures when several run
        for (const QString& line : upgrade.out.split('\n', Qt::SkipEmptyParts)) {
            const QJsonObject o = QJsonDocument::fromJson(line.toUtf8()).object();
            // Unlike the backup's lines, an upgrade line carries "verified".
            QCOMPARE(o["verified"], QJsonValue(true));
            QCOMPARE(o["ret"].toInt(), 515);
        }
        // Both devices end at firmware version 1 after one upgrade.
        QCOMPARE(many.device(a).transfer().firmwareVersion, 1);
        QCOMPARE(many.device(b).transfer().firmwareVersion, 1);
    }
};

QTEST_GUILESS_MAIN(TestCliTransfer)
#include "tst_cli_transfer.moc"
