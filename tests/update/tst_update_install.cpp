#include "UpdateFixture.h"
#include "app/UpdateInstall.h"

#include <QDir>
#include <QTest>

Q_DECLARE_METATYPE(UpdateInstallResult)

namespace {

enum class Signing { Good, Tampered, OtherKey, Missing, Truncated, KeyNotHex };

// Where an absolute entry name would put its file.
QString Escaped() {
    return QDir::tempPath() + QStringLiteral("/torvin_lq_escaped");
}

} // namespace
Q_DECLARE_METATYPE(Signing)

class TestUpdateInstall : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> top; // the program folder is top/program
    QString folder;
    SigningKey key;

    QString exe() const { return folder + QStringLiteral("/Torvin_LQ"); }
    QString backup() const { return folder + QStringLiteral("/Torvin_LQ.old"); }
    QString archive() const { return folder + QStringLiteral("/Torvin_LQ_20210105.zip"); }

    // Puts a downloaded archive beside the program, signed as asked.
    void place(const QByteArray& zip, Signing signing = Signing::Good) {
        QByteArray sig = key.sign(zip);
        QByteArray data = zip;
        if (signing == Signing::Tampered)
            data[data.size() / 2] = char(data[data.size() / 2] ^ 0x01);
        if (signing == Signing::OtherKey)
            sig = SigningKey().sign(zip);
        if (signing == Signing::Truncated)
            sig.chop(1);
        QVERIFY(WriteFile(archive(), data));
        if (signing != Signing::Missing)
            QVERIFY(WriteFile(archive() + ".sig", sig));
    }

    UpdateInstallResult install(const QString& publicKey) {
        return InstallUpdate({archive(), exe(), folder, publicKey});
    }

    // The program folder's files (recursively) with their contents, and whether anything
    // appeared beside the folder.
    QMap<QString, QByteArray> contents() const {
        QMap<QString, QByteArray> m;
        const QDir dir(folder);
        const QStringList all =
            QDir(top->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
        m.insert(QStringLiteral("<beside>"), all.join(u',').toUtf8());
        for (const QFileInfo& fi :
             dir.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot))
            m.insert(fi.fileName(), fi.isDir() ? QByteArray("<dir>") : ReadFile(fi.filePath()));
        return m;
    }

private slots:
    void init() {
        top = std::make_unique<QTemporaryDir>();
        folder = top->filePath(QStringLiteral("program"));
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(WriteFile(exe(), "old program"));
        QVERIFY(WriteFile(folder + "/Torvin_LQ.ini", "[General]\r\n"));
    }

    void signedArchiveInstalls() {
        place(MakeZip({{"Torvin_LQ", "new program", 0755},
                       {"Torvin_LQ.ini", "[General]\r\nCheckUpdate=0\r\n"},
                       {"doc/", ""},
                       {"lib/plugins/a.so", "plugin", 0644}}));
        QCOMPARE(install(key.publicHex()), UpdateInstallResult::Installed);
        QCOMPARE(ReadFile(exe()), QByteArray("new program"));
        QCOMPARE(ReadFile(backup()), QByteArray("old program"));
        QCOMPARE(ReadFile(folder + "/Torvin_LQ.ini"), QByteArray("[General]\r\nCheckUpdate=0\r\n"));
        QCOMPARE(ReadFile(folder + "/lib/plugins/a.so"), QByteArray("plugin"));
        QVERIFY(QFileInfo(folder + "/doc").isDir());
        QVERIFY(QFileInfo(exe()).isExecutable());
        QVERIFY(!QFileInfo(folder + "/lib/plugins/a.so").isExecutable());
        QVERIFY(!QFileInfo::exists(archive()));
        QVERIFY(!QFileInfo::exists(archive() + ".sig"));
    }

    void refused_data() {
        QTest::addColumn<QList<ZipEntry>>("entries");
        QTest::addColumn<Signing>("signing");
        QTest::addColumn<UpdateInstallResult>("result");
        const QList<ZipEntry> good = {{"Torvin_LQ", "new program", 0755}};
        const auto with = [&good](const QString& name) {
            return good + QList<ZipEntry>{{name, "escaped"}};
        };
        using R = UpdateInstallResult;
        QTest::newRow("tampered") << good << Signing::Tampered << R::BadSignature;
        QTest::newRow("signed with another key") << good << Signing::OtherKey << R::BadSignature;
        QTest::newRow("no signature") << good << Signing::Missing << R::BadSignature;
        QTest::newRow("short signature") << good << Signing::Truncated << R::BadSignature;
        QTest::newRow("key setting not hex") << good << Signing::KeyNotHex << R::BadSignature;
        QTest::newRow("../x") << with("../x") << Signing::Good << R::UnsafeEntry;
        QTest::newRow("lib/../../x") << with("lib/../../x") << Signing::Good << R::UnsafeEntry;
        QTest::newRow("..\\x") << with("..\\x") << Signing::Good << R::UnsafeEntry;
        QTest::newRow("absolute") << with(Escaped()) << Signing::Good << R::UnsafeEntry;
        QTest::newRow("drive") << with("C:/x") << Signing::Good << R::UnsafeEntry;
        QTest::newRow("signed, not a ZIP") << QList<ZipEntry>() << Signing::Good << R::BadArchive;
    }
    void refused() {
        QFETCH(QList<ZipEntry>, entries);
        QFETCH(Signing, signing);
        QFETCH(UpdateInstallResult, result);
        const QByteArray zip = entries.isEmpty() ? QByteArray("not a zip") : MakeZip(entries);
        QVERIFY(!zip.isEmpty());
        place(zip, signing);
        const QMap<QString, QByteArray> before = contents();
        QString publicKey = key.publicHex();
        if (signing == Signing::KeyNotHex)
            publicKey = QString(64, u'g');

        QCOMPARE(install(publicKey), result);
        // The program is left as it was; only the refused download is gone.
        QMap<QString, QByteArray> expected = before;
        expected.remove(QFileInfo(archive()).fileName());
        expected.remove(QFileInfo(archive()).fileName() + ".sig");
        QCOMPARE(contents(), expected);
        QCOMPARE(ReadFile(exe()), QByteArray("old program"));
        QVERIFY(!QFileInfo::exists(Escaped()));
    }

    void entryNames_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("safe");
        QTest::newRow("file") << "Torvin_LQ" << true;
        QTest::newRow("subfolder") << "lib/a.so" << true;
        QTest::newRow("dots inside a name") << "a..b/..c" << true;
        QTest::newRow("current folder") << "./a" << true;
        QTest::newRow("parent") << ".." << false;
        QTest::newRow("parent at the end") << "a/.." << false;
        QTest::newRow("backslash parent") << "a\\..\\..\\b" << false;
        QTest::newRow("root") << "/etc/x" << false;
        QTest::newRow("backslash root") << "\\x" << false;
        QTest::newRow("drive") << "C:\\x" << false;
        QTest::newRow("empty") << "" << false;
    }
    void entryNames() {
        QFETCH(QString, name);
        QFETCH(bool, safe);
        QCOMPARE(SafeEntryName(name), safe);
    }

    void failedExtractionPutsTheProgramBack_data() {
        QTest::addColumn<QList<ZipEntry>>("entries");
        // A folder of that name stands where the archive puts a file.
        QTest::newRow("entry cannot be written")
            << QList<ZipEntry>{{"Torvin_LQ", "new program", 0755}, {"blocker", "file"}};
        QTest::newRow("archive without the program") << QList<ZipEntry>{{"readme.txt", "hello"}};
    }
    void failedExtractionPutsTheProgramBack() {
        QFETCH(QList<ZipEntry>, entries);
        QVERIFY(QDir(folder).mkpath(QStringLiteral("blocker/inside")));
        place(MakeZip(entries));
        QCOMPARE(install(key.publicHex()), UpdateInstallResult::ExtractFailed);
        QCOMPARE(ReadFile(exe()), QByteArray("old program"));
        QVERIFY(!QFileInfo::exists(backup()));
        QVERIFY(!QFileInfo::exists(archive())); // it would fail the same way again
    }

    void programMissing() {
        QVERIFY(QFile::remove(exe()));
        place(MakeZip({{"Torvin_LQ", "new program", 0755}}));
        QCOMPARE(install(key.publicHex()), UpdateInstallResult::RenameFailed);
        QVERIFY(!QFileInfo::exists(exe()));
        QVERIFY(QFileInfo::exists(archive())); // kept for another try
    }

    void staleBackupMakesWay() {
        QVERIFY(WriteFile(backup(), "older program"));
        place(MakeZip({{"Torvin_LQ", "new program", 0755}}));
        QCOMPARE(install(key.publicHex()), UpdateInstallResult::Installed);
        QCOMPARE(ReadFile(backup()), QByteArray("old program"));
    }
};

QTEST_GUILESS_MAIN(TestUpdateInstall)
#include "tst_update_install.moc"
