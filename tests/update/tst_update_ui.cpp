/*
 * Runs the main window TForm1 through an update check and install against an HttpServer, with
 * FakePrompts recording messages, opened pages and started programs. init() makes a fresh program
 * folder, points TORVIN_LQ_HOME at it, and writes a script program dated 2020-11-21 plus settings
 * that name the server's page and the key's public hex. publish() serves a page naming a newer
 * release, together with its signed files. Constructing a TForm1 starts the check, so each test
 * waits for the message panel to settle before clicking, and replaces EndProgram with a counter so
 * the test process keeps running.
 */
#include "FakePrompts.h"
#include "UpdateFixture.h"
#include "app/IniFile.h"
#include "app/UpdateCheck.h"
#include "app/UpdateInstall.h"
#include "ui/Unit1.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QPushButton>
#include <QTest>

// The window's update against a home page on loopback. The program folder is a test
// folder holding a stand-in for the program: a script under this test's own file name.
class TestUpdateUi : public QObject {
    Q_OBJECT

    // The program folder sits inside a folder of the test's own, so that an entry that
    // escapes it ("../x") lands where the test looks, never in a shared folder.
    std::unique_ptr<QTemporaryDir> outer;
    // outer/program, the folder that TORVIN_LQ_HOME names.
    std::unique_ptr<QDir> home;
    std::unique_ptr<HttpServer> server;
    SigningKey key;
    // Dated 2021-01-05, later than the program's 2020-11-21.
    const QString newer = QStringLiteral("Torvin_LQ_20210105.zip");

    QString exe() const {
        // The script takes this test binary's file name, so it sits where the window looks for its
        // own program and is what the window restarts.
        return home->filePath(QFileInfo(QCoreApplication::applicationFilePath()).fileName());
    }
    QString homePage() const { return server->url(QStringLiteral("torvin_lq/")); }
    // The last panel holds the update message.
    QString messagePanel(const TForm1& f) const { return f.PanelText(f.PanelCount() - 1); }

    void writeSettings(bool checkUpdate = true, int readTimeout = 3000) {
        // CRLF line ends, the page, the key and the read time-out; closingDuringTheCheck raises
        // the time-out to 60000.
        const QString ini = QStringLiteral("[General]\r\nCheckUpdate=%1\r\nHomePage=%2\r\n"
                                           "UpdatePublicKey=%3\r\n[TCP]\r\nTCP_ReadTimeout=%4\r\n")
                                .arg(checkUpdate ? 1 : 0)
                                .arg(homePage(), key.publicHex())
                                .arg(readTimeout);
        QVERIFY(WriteFile(home->filePath(QStringLiteral("Torvin_LQ.ini")), ini.toUtf8()));
    }

    // The program as a script that leaves a mark beside itself when it runs.
    static QByteArray Program(const QByteArray& version) {
        // Needs /bin/sh; the "started" file beside the script shows which version ran.
        return "#!/bin/sh\necho " + version + " > \"$(dirname \"$0\")/started\"\n";
    }

    void publish(const QByteArray& archive) {
        // The page names the release; its archive and companion files are served at paths beside
        // the page.
        server->serve("/torvin_lq/", UpdatePage(newer));
        for (const auto& [file, data] : Release(key, newer, archive).files())
            server->serve("/torvin_lq/" + file, data);
    }

private slots:
    // Cleared in case the environment sets it, since a set value stops the check, as
    // checkNotAllowed shows.
    void initTestCase() { qunsetenv("TORVIN_LQ_NO_UPDATE_CHECK"); }

    void init() {
        outer = std::make_unique<QTemporaryDir>();
        home = std::make_unique<QDir>(outer->filePath(QStringLiteral("program")));
        QVERIFY(home->mkpath(QStringLiteral(".")));
        server = std::make_unique<HttpServer>();
        qputenv("TORVIN_LQ_HOME", home->path().toLocal8Bit());
        // The date matches Torvin_LQ_20201121.zip, which sameBuildNothingToInstall offers to get
        // NotNeeded.
        QVERIFY(WriteFile(exe(), Program("old"), QDate(2020, 11, 21)));
        QVERIFY(QFile::setPermissions(exe(), QFile::permissions(exe()) | QFile::ExeOwner));
        writeSettings();
    }

    void newerBuildInstallsAndRestarts() {
        const QByteArray archive =
            MakeZip({{QFileInfo(exe()).fileName(), Program("new"), 0755}, {"notes.txt", "1.1"}});
        publish(archive);
        FakePrompts fake;
        TForm1 f;
        int ended = 0;
        f.EndProgram = [&ended] { ++ended; };
        // The button stays off until the check finds something to install.
        QVERIFY(!f.UpdateButton->isEnabled());
        QTRY_COMPARE_WITH_TIMEOUT(messagePanel(f), QString::fromUtf8(UpdateText::Ready), 20000);
        QVERIFY(f.UpdateButton->isEnabled());

        // The click opens the home page, installs without prompts, starts the new program with no
        // arguments and ends this one once.
        f.UpdateButton->click();
        QCOMPARE(fake.opened, QStringList{homePage()});
        QCOMPARE(fake.Texts(), QStringList());
        QCOMPARE(fake.started.size(), 1);
        QCOMPARE(fake.started.first().first, exe());
        QCOMPARE(fake.started.first().second, QStringList());
        QCOMPARE(ended, 1);
        QCOMPARE(ReadFile(home->filePath("notes.txt")), QByteArray("1.1"));
        // The backup name is the program's base name plus ".old".
        QCOMPARE(ReadFile(home->filePath(QFileInfo(exe()).completeBaseName() + ".old")),
                 Program("old"));
        QVERIFY(!QFileInfo::exists(home->filePath(newer)));

        // What the window started is the new program, and it runs.
        QCOMPARE(QProcess::execute(fake.started.first().first, {}), 0);
        QCOMPARE(ReadFile(home->filePath("started")), QByteArray("new\n"));
    }

    void refusedArchiveLeavesTheProgram_data() {
        QTest::addColumn<bool>("tampered");
        QTest::addColumn<QString>("extra");
        QTest::newRow("changed on disk after the check") << true << QString();
        QTest::newRow("entry ../x") << false << QStringLiteral("../x");
    }
    // Refused, the archive is gone: the panel no longer says it is installing, the button is
    // off, and the message says why.
    void refusedArchiveLeavesTheProgram() {
        QFETCH(bool, tampered);
        QFETCH(QString, extra);
        QList<ZipEntry> entries = {{QFileInfo(exe()).fileName(), Program("new"), 0755}};
        if (!extra.isEmpty())
            entries.append({extra, "escaped"});
        publish(MakeZip(entries));
        FakePrompts fake;
        TForm1 f;
        int ended = 0;
        f.EndProgram = [&ended] { ++ended; };
        QTRY_COMPARE_WITH_TIMEOUT(messagePanel(f), QString::fromUtf8(UpdateText::Ready), 20000);
        if (tampered) {
            QByteArray onDisk = ReadFile(home->filePath(newer));
            // Changed after the check downloaded and verified it, so the install must verify again
            // when clicked.
            onDisk[onDisk.size() / 3] = char(onDisk[onDisk.size() / 3] ^ 0x20);
            QVERIFY(WriteFile(home->filePath(newer), onDisk));
        }

        f.UpdateButton->click();
        QCOMPARE(fake.Texts(),
                 QStringList{QString::fromUtf8(UpdateText::InstallFailed) + u'\n' +
                             InstallFailureReason(tampered ? UpdateInstallResult::BadSignature
                                                           : UpdateInstallResult::UnsafeEntry)});
        QCOMPARE(fake.All().first().kind, Prompts::Error);
        QVERIFY(!f.UpdateButton->isEnabled());
        QCOMPARE(messagePanel(f), QString::fromUtf8(UpdateText::InstallFailed));
        QCOMPARE(fake.started.size(), 0);
        QCOMPARE(ended, 0);
        QCOMPARE(ReadFile(exe()), Program("old"));
        QVERIFY(QFileInfo(exe()).isExecutable());
        // Only the program and the settings remain: no backup, download or companion files.
        QStringList files = QDir(home->path()).entryList(QDir::Files);
        files.sort();
        QStringList expected = {QFileInfo(exe()).fileName(), "Torvin_LQ.ini"};
        expected.sort();
        QCOMPARE(files, expected);
        // ../x from the program folder falls inside outer, so this checks that nothing escaped.
        QVERIFY(!QFileInfo::exists(home->filePath("../x")));
    }

    void sameBuildNothingToInstall() {
        server->serve("/torvin_lq/", UpdatePage("Torvin_LQ_20201121.zip"));
        FakePrompts fake;
        TForm1 f;
        QTRY_COMPARE_WITH_TIMEOUT(messagePanel(f), QString::fromUtf8(UpdateText::NotNeeded), 20000);
        QVERIFY(!f.UpdateButton->isEnabled());
        // Called directly, since the button is off; it still opens the home page.
        f.UpdateButtonClick();
        QCOMPARE(fake.opened, QStringList{homePage()});
        QCOMPARE(fake.started.size(), 0);
        QCOMPARE(fake.Texts(), QStringList());
        // Only the page was requested, so no archive was fetched for the same build.
        QCOMPARE(server->requests(), QStringList{"/torvin_lq/"});

        // The home page and the key stay in the settings file.
        QVERIFY(f.FormClose());
        IniFile ini(home->filePath(QStringLiteral("Torvin_LQ.ini")));
        QVERIFY(ini.Load());
        QCOMPARE(ini.ReadString("General", "HomePage", ""), homePage());
        QCOMPARE(ini.ReadString("General", "UpdatePublicKey", ""), key.publicHex());
    }

    void checkNotAllowed() {
        // With CheckUpdate=0, the window starts no check thread.
        writeSettings(false);
        FakePrompts fake;
        TForm1 f;
        QVERIFY(!f.UpdateThread);
        writeSettings(true);
        // The variable blocks the check even with CheckUpdate=1; it is cleared right after g is
        // made.
        qputenv("TORVIN_LQ_NO_UPDATE_CHECK", "1");
        TForm1 g;
        qunsetenv("TORVIN_LQ_NO_UPDATE_CHECK");
        QVERIFY(!g.UpdateThread);
        QCOMPARE(messagePanel(g), QString());
        // Neither window asked the server anything.
        QCOMPARE(server->requests(), QStringList());
    }

    void closingDuringTheCheck() {
        writeSettings(true, 60000);
        server->route("/torvin_lq/", {200, QByteArray(), true});
        QElapsedTimer t;
        {
            FakePrompts fake;
            TForm1 f;
            // Waits until the server has the request, then times how long leaving the block, which
            // destroys the window, takes.
            QTRY_COMPARE_WITH_TIMEOUT(int(server->requests().size()), 1, 20000);
            t.start();
        }
        // The window waits for the check, which stops well before its read time-out.
        QVERIFY2(t.elapsed() < 20000, qPrintable(QString::number(t.elapsed())));
        // Deletes objects queued with deleteLater during the window's teardown before the test
        // ends.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

// QTEST_MAIN provides the application object that the widget tests need.
QTEST_MAIN(TestUpdateUi)
#include "tst_update_ui.moc"
