/*
 * Tests the update check against the fixture's local HTTP server and a signing key created once
 * for the test object. Before each test, init() makes a fresh program folder holding only the
 * program file, dated the build day, and a fresh server. A test serves a home page whose anchor
 * links to an archive name and publishes the release's four signed files under /torvin_lq/. It
 * then calls CheckForUpdate and compares the message, the update file, the archive paths the
 * server was asked for, and what is left in the folder. Other tests call the link, file-date and
 * folder helpers directly, and one runs UpdateTSyncThread.
 */
#include "UpdateFixture.h"
#include "app/UpdateCheck.h"
#include "app/UpdateInstall.h"

#include <QDir>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>

// The running build is dated 21 November 2020 in every check below.
static const QDate BuildDate(2020, 11, 21);
// Dated after the build, so it is an update; its version is 20210105.
static const QString Newer = QStringLiteral("Torvin_LQ_20210105.zip");

class TestUpdateCheck : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> folder;
    // Recreated in init(), so routes and recorded requests never carry over between tests.
    std::unique_ptr<HttpServer> server;
    // CheckForUpdate gets this key's public half through input(), so only files signed with it
    // verify.
    SigningKey key;

    QString exe() const { return folder->filePath(QStringLiteral("Torvin_LQ")); }

    // Points the check at the server's /torvin_lq/ page and at the program file in the temporary
    // folder. Tests that expect a stalled read pass a short read time-out.
    UpdateCheckInput input(int readTimeout = 3000) const {
        UpdateCheckInput in;
        in.HomePage = server->url(QStringLiteral("torvin_lq/"));
        in.ProgramFolder = folder->path();
        in.ExecutablePath = exe();
        in.ConnectTimeout = 3000;
        in.ReadTimeout = readTimeout;
        in.PublicKeyHex = key.publicHex();
        return in;
    }

    // The release's files on the home page, each under its name.
    void publish(const Release& r) {
        // The page's link is relative, so each file is served beside the page under its own name.
        for (const auto& [file, data] : r.files())
            server->serve("/torvin_lq/" + file, data);
    }

    // The program folder holds nothing but the program: no download, not even under a
    // temporary name.
    void onlyTheProgramLeft() {
        // Hidden entries are listed too, so a leftover download under a dot-name would also fail
        // the comparison.
        QCOMPARE(
            QDir(folder->path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
            QStringList{"Torvin_LQ"});
    }

    // Requests the check made for archives (the page itself not counted).
    QStringList archiveRequests() {
        // removeAll drops every fetch of the page, leaving only the requests for release files in
        // their order.
        QStringList r = server->requests();
        r.removeAll(QStringLiteral("/torvin_lq/"));
        return r;
    }

private slots:
    // WriteFile sets the program's modification time to noon of BuildDate; fileDates shows
    // FileVersion reading it back as 20201121.
    void init() {
        folder = std::make_unique<QTemporaryDir>();
        server = std::make_unique<HttpServer>();
        QVERIFY(WriteFile(exe(), "old program", BuildDate));
    }

    void link_data() {
        QTest::addColumn<QString>("html");
        QTest::addColumn<QString>("link");
        // The 100 characters start at name="Torvin_LQ", not at the tag.
        const QString anchor = QStringLiteral("<a name=\"Torvin_LQ\" ");
        // Length of "<a ". With it, anchor.size() - tag = 17, the characters from name=" up to
        // href.
        const qsizetype tag = 3;
        QTest::newRow("as published") << QString::fromUtf8(UpdatePage(Newer)) << Newer;
        QTest::newRow("no anchor") << "<a href=\"" + Newer + "\">" << QString();
        // The search starts at the anchor, so an earlier href is not taken.
        QTest::newRow("href before the anchor ignored")
            << "<a href=\"other.zip\"> " + anchor + "href=\"" + Newer + "\">" << Newer;
        // href=" and the closing quote must both be inside the 100 characters.
        const QString pad(100 - (anchor.size() - tag) - 6 - Newer.size() - 1, u' ');
        QTest::newRow("closing quote is character 100")
            << anchor + pad + "href=\"" + Newer + "\"" << Newer;
        QTest::newRow("closing quote is character 101")
            << anchor + pad + " href=\"" + Newer + "\"" << QString();
        QTest::newRow("href more than 100 characters after the anchor")
            << anchor + QString(120, u' ') + "href=\"" + Newer + "\"" << QString();
        // The first anchor decides, even though it names an older archive.
        QTest::newRow("first anchor counts")
            << anchor + "href=\"Torvin_LQ_20200101.zip\"> " + anchor + "href=\"" + Newer + "\""
            << QStringLiteral("Torvin_LQ_20200101.zip");
    }
    void link() {
        QFETCH(QString, html);
        QFETCH(QString, link);
        QCOMPARE(UpdateLink(html), link);
    }

    // `plain` is what PlainFileName says, a bare name with no folder, drive or address. `version`
    // is what LinkVersion parses, with -1 meaning it returns false. The rows show the two are
    // independent: "../" names still parse a date, and "Viewer_" names are plain but have no
    // version.
    void linkNames_data() {
        QTest::addColumn<QString>("link");
        QTest::addColumn<bool>("plain");
        QTest::addColumn<int>("version"); // -1: not a number
        QTest::newRow("archive") << Newer << true << 20210105;
        QTest::newRow("letter in the date") << "Torvin_LQ_2021O105.zip" << true << -1;
        QTest::newRow("no date") << "Torvin_LQ_.zip" << true << -1;
        QTest::newRow("signed date") << "Torvin_LQ_+2021010.zip" << true << -1;
        QTest::newRow("no dot") << "Torvin_LQ_20210105" << true << -1;
        QTest::newRow("too large") << "Torvin_LQ_99999999999.zip" << true << -1;
        QTest::newRow("other name") << "Viewer_20210105.zip" << true << -1;
        QTest::newRow("parent folder") << "../" + Newer << false << 20210105;
        QTest::newRow("subfolder") << "old/" + Newer << false << 20210105;
        QTest::newRow("backslash") << "..\\" + Newer << false << 20210105;
        QTest::newRow("address") << "http://elsewhere/" + Newer << false << 20210105;
        QTest::newRow("drive") << "C:" + Newer << false << 20210105;
        QTest::newRow("dot dot") << ".." << false << -1;
    }
    void linkNames() {
        QFETCH(QString, link);
        QFETCH(bool, plain);
        QFETCH(int, version);
        QCOMPARE(PlainFileName(link), plain);
        int v = -1;
        // `v` starts at -1, so rejected links must leave it at -1.
        QCOMPARE(LinkVersion(link, &v), version >= 0);
        QCOMPARE(v, version);
    }

    // FileVersion turns the modification date into yyyymmdd and gives 0 for a missing file.
    // BackupPath replaces a ".exe" suffix, or adds nothing, and then appends ".old" in the same
    // folder.
    void fileDates() {
        QCOMPARE(FileVersion(exe()), 20201121);
        QCOMPARE(FileVersion(folder->filePath(QStringLiteral("missing"))), 0);
        QCOMPARE(BackupPath(QStringLiteral("/opt/t.d/Torvin_LQ")),
                 QStringLiteral("/opt/t.d/Torvin_LQ.old"));
        QCOMPARE(BackupPath(QStringLiteral("/opt/t.d/Torvin_LQ.exe")),
                 QStringLiteral("/opt/t.d/Torvin_LQ.old"));
        QVERIFY(FolderWritable(folder->path()));
        QVERIFY(!FolderWritable(folder->filePath(QStringLiteral("missing"))));
        // Even root cannot create files in /proc, so this check does not depend on the user.
        QVERIFY(!FolderWritable(QStringLiteral("/proc"))); // not even for root
    }

    void check_data() {
        QTest::addColumn<QString>("link");
        QTest::addColumn<bool>("archiveServed");
        QTest::addColumn<bool>("writable");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QStringList>("fetched");
        QStringList all;
        // The order in which the test expects a successful check to fetch the files: archive,
        // .sig, .manifest, .manifest.sig.
        for (const char* suffix : {"", ".sig", ".manifest", ".manifest.sig"})
            all << "/torvin_lq/" + Newer + suffix;
        // A release of the build's own date is not an update, and nothing is fetched.
        QTest::newRow("same date")
            << "Torvin_LQ_20201121.zip" << true << true << UpdateText::NotNeeded << QStringList();
        QTest::newRow("older") << "Torvin_LQ_20190301.zip" << true << true << UpdateText::NotNeeded
                               << QStringList();
        QTest::newRow("newer") << Newer << true << true << UpdateText::Ready << all;
        // Writability is taken from the input rather than tested. A read-only folder stops the
        // check before any download.
        QTest::newRow("newer, read-only folder")
            << Newer << true << false << UpdateText::ComesWithPackages << QStringList();
        QTest::newRow("date not a number") << "Torvin_LQ_2021O105.zip" << true << true
                                           << UpdateText::SearchFailed << QStringList();
        QTest::newRow("link leaves the folder")
            << "../" + Newer << true << true << UpdateText::SearchFailed << QStringList();
        // Only the archive is asked for: its 404 ends the check before the signatures or manifest
        // are fetched.
        QTest::newRow("archive missing on the server")
            << Newer << false << true << UpdateText::ConnectionFailed
            << QStringList{"/torvin_lq/" + Newer};
    }
    void check() {
        QFETCH(QString, link);
        QFETCH(bool, archiveServed);
        QFETCH(bool, writable);
        QFETCH(QString, message);
        QFETCH(QStringList, fetched);
        // One executable entry with mode 0755. The fixture signs it and writes a manifest named
        // after `link`.
        const Release release(key, link, MakeZip({{"Torvin_LQ", "new program", 0755}}));
        server->serve("/torvin_lq/", UpdatePage(link));
        if (archiveServed)
            publish(release);
        UpdateCheckInput in = input();
        // Set explicitly, since this input field is the only thing the check sees about the
        // folder.
        in.ProgramFolderWritable = writable;

        const UpdateCheckResult r = CheckForUpdate(in);
        QCOMPARE(r.AnswerMessage, message);
        // The page comes back as served, whatever the outcome.
        QCOMPARE(r.AnswerHTML, QString::fromUtf8(UpdatePage(link)));
        QCOMPARE(archiveRequests(), fetched);
        const QString target = folder->filePath(link);
        // On success, the archive and its three companion files sit in the program folder, byte
        // for byte as published.
        if (message == QString::fromUtf8(UpdateText::Ready)) {
            QCOMPARE(r.UpdateFile, target);
            QCOMPARE(r.UpdateVersion, 20210105);
            QCOMPARE(r.CurrentVersion, 20201121);
            for (const auto& [file, data] : release.files())
                QCOMPARE(ReadFile(folder->filePath(file)), data);
        } else {
            QCOMPARE(r.UpdateFile, QString());
            // Nothing was written beside the program, nor beside its folder.
            onlyTheProgramLeft();
            // A "../" link must not have written beside the temporary folder either.
            QVERIFY(!QFileInfo::exists(folder->filePath("../" + Newer)));
        }
    }

    void pageWithoutUsableLink_data() {
        QTest::addColumn<QByteArray>("page");
        QTest::newRow("no anchor") << QByteArray("<a href=\"Torvin_LQ_20210105.zip\">");
        // 100 spaces are enough to push the closing quote beyond the 100-character window;
        // link_data shows the exact limit.
        QTest::newRow("href too far")
            << "<a name=\"Torvin_LQ\" " + QByteArray(100, ' ') + "href=\"Torvin_LQ_20210105.zip\">";
        QTest::newRow("empty page") << QByteArray();
    }
    void pageWithoutUsableLink() {
        QFETCH(QByteArray, page);
        server->serve("/torvin_lq/", page);
        const UpdateCheckResult r = CheckForUpdate(input());
        QCOMPARE(r.AnswerMessage, QString::fromUtf8(UpdateText::SearchFailed));
        QCOMPARE(r.UpdateFile, QString());
        QCOMPARE(archiveRequests(), QStringList());
    }

    // An empty archive body gives NotFound rather than ConnectionFailed, and leaves nothing
    // behind.
    void emptyArchiveIsNotFound() {
        server->serve("/torvin_lq/", UpdatePage(Newer));
        server->serve("/torvin_lq/" + Newer, QByteArray());
        const UpdateCheckResult r = CheckForUpdate(input());
        QCOMPARE(r.AnswerMessage, QString::fromUtf8(UpdateText::NotFound));
        QCOMPARE(r.UpdateFile, QString());
        onlyTheProgramLeft();
    }

    // A download that does not verify never takes the archive's name and is deleted: the
    // next check fetches it again.
    void refusedDownload_data() {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("message");
        // Rejected downloads report Refused, followed by the install code's reason text for the
        // failed check.
        const QString refused = QString::fromUtf8(UpdateText::Refused) + ". ";
        // The manifest is validly signed, but it names the 20201215 archive, so it does not match
        // the link.
        QTest::newRow("older release under a newer name")
            << "old" << refused + InstallFailureReason(UpdateInstallResult::BadManifest);
        // Changing the date breaks the manifest's signature. The test expects this to be reported
        // as BadManifest.
        QTest::newRow("manifest edited")
            << "edited" << refused + InstallFailureReason(UpdateInstallResult::BadManifest);
        // Signed with a new, unrelated key, so the archive's signature does not verify with the
        // key in input().
        QTest::newRow("archive of another key")
            << "key" << refused + InstallFailureReason(UpdateInstallResult::BadSignature);
        QTest::newRow("no manifest on the server")
            << "missing" << QString::fromUtf8(UpdateText::ConnectionFailed);
        QTest::newRow("no signature on the server")
            << "unsigned" << QString::fromUtf8(UpdateText::ConnectionFailed);
    }
    void refusedDownload() {
        QFETCH(QString, fault);
        QFETCH(QString, message);
        const QByteArray zip = MakeZip({{"Torvin_LQ", "new program", 0755}});
        Release r(key, Newer, zip);
        if (fault == "old") {
            // Everything as signed for an older release, only the link names a newer one.
            const Release old(key, "Torvin_LQ_20201215.zip", zip);
            r.manifest = old.manifest;
            r.manifestSignature = old.manifestSignature;
        }
        if (fault == "edited")
            r.manifest.replace("\n20210105\n", "\n20210106\n");
        if (fault == "key")
            r.signature = SigningKey().sign(zip);
        server->serve("/torvin_lq/", UpdatePage(Newer));
        publish(r);
        // route() replaces the entry publish() just made, so this file answers 404 while the
        // others stay served.
        if (fault == "missing")
            server->route("/torvin_lq/" + Newer + ".manifest", {404, "", false});
        if (fault == "unsigned")
            server->route("/torvin_lq/" + Newer + ".sig", {404, "", false});

        const UpdateCheckResult result = CheckForUpdate(input());
        QCOMPARE(result.AnswerMessage, message);
        QCOMPARE(result.UpdateFile, QString());
        // The rejected or incomplete download must be gone, so the next check fetches it again.
        onlyTheProgramLeft();
    }

    // A verified download waits for the install without being fetched again, as long as
    // it still verifies; one that no longer does is fetched anew.
    void archiveAlreadyDownloaded() {
        // The release's four files are written into the folder before the first check.
        const Release release(key, Newer, MakeZip({{"Torvin_LQ", "new program", 0755}}));
        for (const auto& [file, data] : release.files())
            QVERIFY(WriteFile(folder->filePath(file), data));
        server->serve("/torvin_lq/", UpdatePage(Newer));
        publish(release);
        UpdateCheckResult r = CheckForUpdate(input());
        QCOMPARE(r.AnswerMessage, QString::fromUtf8(UpdateText::Ready));
        QCOMPARE(r.UpdateFile, folder->filePath(Newer));
        // The saved files verify, so the first check fetches nothing.
        QCOMPARE(archiveRequests(), QStringList());

        // Without its manifest, the saved archive no longer verifies.
        QVERIFY(QFile::remove(folder->filePath(Newer + ".manifest")));
        r = CheckForUpdate(input());
        QCOMPARE(r.AnswerMessage, QString::fromUtf8(UpdateText::Ready));
        // All four files are fetched anew; the first check asked for none.
        QCOMPARE(archiveRequests().size(), 4);
        for (const auto& [file, data] : release.files())
            QCOMPARE(ReadFile(folder->filePath(file)), data);
    }

    void serverFailures_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("stall");
        QTest::addColumn<bool>("listening");
        QTest::newRow("error status") << 500 << false << true;
        QTest::newRow("not found") << 404 << false << true;
        QTest::newRow("no answer within the read time-out") << 200 << true << true;
        QTest::newRow("nothing listening") << 200 << false << false;
    }
    void serverFailures() {
        QFETCH(int, status);
        QFETCH(bool, stall);
        QFETCH(bool, listening);
        // With `stall` the server reads the request but never answers. With a 300 ms read
        // time-out, the check must still give up.
        server->route("/torvin_lq/", {status, UpdatePage(Newer), stall});
        UpdateCheckInput in = input(300);
        // The home page points at a QTcpServer of this test that no route ever answers.
        if (!listening) {
            QTcpServer closed;
            QVERIFY(closed.listen(QHostAddress::LocalHost));
            in.HomePage = QStringLiteral("http://127.0.0.1:%1/torvin_lq/").arg(closed.serverPort());
        }
        QElapsedTimer t;
        t.start();
        const UpdateCheckResult r = CheckForUpdate(in);
        QCOMPARE(r.AnswerMessage, QString::fromUtf8(UpdateText::ConnectionFailed));
        QCOMPARE(r.UpdateFile, QString());
        // 20 s bounds the time even for the stall and unanswered-port rows.
        QVERIFY2(t.elapsed() < 20000, "the read time-out did not end the request");
    }

    // What the server sends is bounded: a page over 1 MB, a page trickled in a byte at a
    // time, and a link that is not an archive name as the makers give them all end the check
    // without a download.
    void serverBounds_data() {
        // Each row must end without any archive request and without writing to the folder.
        QTest::addColumn<QByteArray>("page");
        QTest::addColumn<int>("trickleMs");
        QTest::addColumn<QString>("message");
        QTest::newRow("page over 1 MB") << UpdatePage(Newer) + QByteArray(1024 * 1024, ' ') << 0
                                        << QString::fromUtf8(UpdateText::ConnectionFailed);
        // About 2100 bytes, one every 40 ms, takes over 80 s. Each byte arrives well within the
        // 200 ms read time-out, yet the check must give up within the 20 s allowed below.
        QTest::newRow("trickled page") << UpdatePage(Newer) + QByteArray(2000, ' ') << 40
                                       << QString::fromUtf8(UpdateText::ConnectionFailed);
        // The .exe link is served, but it is not an archive name, so it must not be requested.
        QTest::newRow("other file name") << UpdatePage("Torvin_LQ_20210105.exe") << 0
                                         << QString::fromUtf8(UpdateText::SearchFailed);
        // Nine digits after the name are rejected even though they form a number.
        QTest::newRow("date not 8 digits") << UpdatePage("Torvin_LQ_202101050.zip") << 0
                                           << QString::fromUtf8(UpdateText::SearchFailed);
    }
    void serverBounds() {
        QFETCH(QByteArray, page);
        QFETCH(int, trickleMs);
        QFETCH(QString, message);
        server->route("/torvin_lq/", {200, page, false, trickleMs});
        server->serve("/torvin_lq/Torvin_LQ_20210105.exe", "program");
        UpdateCheckInput in = input(200);
        in.ConnectTimeout = 500;
        QElapsedTimer t;
        t.start();
        const UpdateCheckResult r = CheckForUpdate(in);
        QCOMPARE(r.AnswerMessage, message);
        QCOMPARE(r.UpdateFile, QString());
        QCOMPARE(archiveRequests(), QStringList());
        QVERIFY2(t.elapsed() < 20000, "the check outlived its deadline");
        onlyTheProgramLeft();
    }

    // A negative read time-out ends the check before any request, the page included.
    void settingNotANumber() {
        UpdateCheckInput in = input();
        in.ReadTimeout = -1;
        QCOMPARE(CheckForUpdate(in).AnswerMessage, QString::fromUtf8(UpdateText::ConnectionFailed));
        QCOMPARE(server->requests(), QStringList());
    }

    // The backup is BackupPath of the program. A check that finds no update removes it and leaves
    // the program unchanged.
    void previousBackupDeleted() {
        const QString backup = folder->filePath(QStringLiteral("Torvin_LQ.old"));
        QVERIFY(WriteFile(backup, "replaced program"));
        server->serve("/torvin_lq/", UpdatePage("Torvin_LQ_20201121.zip"));
        QCOMPARE(CheckForUpdate(input()).AnswerMessage, QString::fromUtf8(UpdateText::NotNeeded));
        QVERIFY(!QFileInfo::exists(backup));
        QCOMPARE(ReadFile(exe()), QByteArray("old program"));
    }

    void threadReports() {
        server->serve("/torvin_lq/", UpdatePage(Newer));
        publish(Release(key, Newer, MakeZip({{"Torvin_LQ", "new program", 0755}})));
        // Created on the heap and never deleted here: the destroyed spy expects the thread to
        // delete itself after reporting.
        auto* thread = new UpdateTSyncThread;
        thread->Input = input();
        QSignalSpy reported(thread, &UpdateTSyncThread::Reported);
        QSignalSpy destroyed(thread, &QObject::destroyed);
        thread->start(QThread::LowPriority);
        QVERIFY(reported.wait(20000));
        // The signal carries the downloaded archive's path and the message.
        QCOMPARE(reported.first(),
                 QVariantList({folder->filePath(Newer), QString::fromUtf8(UpdateText::Ready)}));
        QVERIFY(destroyed.wait(5000)); // it frees itself
    }
};

// Everything runs without a GUI application; the HTTP server runs its own event loop in its
// thread.
QTEST_GUILESS_MAIN(TestUpdateCheck)
#include "tst_update_check.moc"
