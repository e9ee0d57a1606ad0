/*
 * Tests InstallUpdate, which takes a signed archive placed in the program folder and swaps its
 * files in, and SafeEntryName, which judges archive entry names. Each test function gets a fresh
 * temporary folder from init(), holding the program dated BuildDate and a settings file. place()
 * writes the archive and its signature and manifest files beside the program, spoilt as a Tamper
 * value asks, and install() runs InstallUpdate on them. contents() snapshots the whole tree,
 * permissions included, so refusals and failures can be checked to leave everything as it was
 * apart from the deleted download.
 */
#include "UpdateFixture.h"
#include "app/UpdateInstall.h"

#include <QDir>
#include <QDirIterator>
#include <QTest>

// Lets UpdateInstallResult be a column of the data-driven tests and a QFETCH target.
Q_DECLARE_METATYPE(UpdateInstallResult)

namespace {

// What is wrong with a downloaded archive or the files beside it.
enum class Tamper {
    // No spoiling: the archive's own entries decide the outcome.
    None,
    ArchiveChanged,
    OtherKey,
    // place() writes the signature and then deletes it; NoManifest and NoManifestSignature do the
    // same to their files.
    NoSignature,
    ShortSignature,
    // place() leaves the files alone; refused() passes a key of 64 'g' characters instead of the
    // real one.
    KeyNotHex,
    NoManifest,
    NoManifestSignature,
    ManifestOtherKey,
    ManifestChanged,        // a signed manifest edited afterwards
    ManifestOfOtherArchive, // signed, but with another archive's checksum
    DateNotTheName,         // signed, but its date is not the one in the name
    OldReleaseRenamed,      // an older, correctly signed release under a newer name
    ProgramNewer,           // all signed, but the program is already newer
};

// Where an absolute entry name would put its file.
QString Escaped() {
    // refused() checks afterwards that nothing exists here, so an absolute entry that got written
    // would show up.
    return QDir::tempPath() + QStringLiteral("/torvin_lq_escaped");
}

// Spoils the checksum the central directory keeps for entry `name`: its data no longer
// reads back, while the archive still opens and can be signed as it is.
QByteArray SpoilChecksum(QByteArray zip, const QByteArray& name) {
    // Walks every match of the central directory header signature; the name length is the
    // little-endian 16-bit field at offset 28, and the name starts after the 46-byte fixed header.
    for (qsizetype at = zip.indexOf("PK\x01\x02"); at >= 0;
         at = zip.indexOf("PK\x01\x02", at + 4)) {
        const auto* d = reinterpret_cast<const uchar*>(zip.constData() + at);
        if (zip.mid(at + 46, d[28] | d[29] << 8) == name) {
            // Inverts the low byte of the checksum field at offset 16, so the stored value can
            // never equal the real one, while sizes and offsets stay valid.
            zip[at + 16] = char(zip[at + 16] ^ 0xFF);
            return zip;
        }
    }
    // An empty result means no entry had that name; the caller checks for it with QVERIFY.
    return QByteArray();
}

// The program's date in init(). The archive name carries 2021-01-05, later than this, so an
// untampered release counts as newer; ProgramNewer redates the program to 2021-01-05 itself, and
// an equal date yields NotNewer.
const QDate BuildDate(2020, 11, 21);

} // namespace
// Declared at global scope, after the namespace, so Tamper can be a test data column.
Q_DECLARE_METATYPE(Tamper)

class TestUpdateInstall : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> top; // the program folder is top/program
    // top/program, recreated for each test function by init().
    QString folder;
    SigningKey key;
    // Its date, 20210105, is what the manifest signs and what install compares with the program's
    // date.
    const QString name = QStringLiteral("Torvin_LQ_20210105.zip");

    QString exe() const { return folder + QStringLiteral("/Torvin_LQ"); }
    QString backup() const { return folder + QStringLiteral("/Torvin_LQ.old"); }
    QString archive() const { return folder + u'/' + name; }

    // Puts a downloaded archive and the files beside it in the program folder, spoilt as
    // asked.
    void place(const QByteArray& zip, Tamper tamper = Tamper::None) {
        // Release signs the archive and builds a manifest signed with `key`; each case below
        // spoils one piece so that its check fails.
        Release r(key, name, zip);
        const SigningKey other;
        switch (tamper) {
        case Tamper::ArchiveChanged:
            // Flips one bit in the middle byte after signing, so the signature no longer covers
            // these bytes.
            r.archive[r.archive.size() / 2] = char(r.archive[r.archive.size() / 2] ^ 0x01);
            break;
        case Tamper::OtherKey:
            r.signature = other.sign(zip);
            break;
        case Tamper::ShortSignature:
            r.signature.chop(1);
            break;
        case Tamper::ManifestOtherKey:
            r.manifestSignature = other.sign(r.manifest);
            break;
        case Tamper::ManifestChanged:
            // The old signature is kept, so it no longer matches the edited manifest.
            r.manifest.replace("20210105\n", "20210107\n");
            break;
        case Tamper::ManifestOfOtherArchive:
            // The manifest is built from zip + "x", so its checksum describes other bytes, yet the
            // signature over it is valid.
            r.manifest = Manifest(name, zip + "x");
            r.manifestSignature = key.sign(r.manifest);
            break;
        case Tamper::DateNotTheName:
            // Re-signed after the edit, so only the date check can catch it: 20210107 against the
            // name's 20210105.
            r.manifest.replace("20210105\n", "20210107\n");
            r.manifestSignature = key.sign(r.manifest);
            break;
        case Tamper::OldReleaseRenamed: {
            // The manifest and its signature are valid but belong to a name dated 2019-03-01; the
            // archive itself is unchanged.
            const Release old(key, QStringLiteral("Torvin_LQ_20190301.zip"), zip);
            r.manifest = old.manifest;
            r.manifestSignature = old.manifestSignature;
            break;
        }
        case Tamper::ProgramNewer:
            // The same date as the archive name, so the release is not newer.
            QVERIFY(WriteFile(exe(), "old program", QDate(2021, 1, 5)));
            break;
        default:
            break;
        }
        // The removals below run after all files are written, so the missing file is the only
        // flaw.
        for (const auto& [file, data] : r.files())
            QVERIFY(WriteFile(folder + u'/' + file, data));
        if (tamper == Tamper::NoSignature)
            QVERIFY(QFile::remove(archive() + ".sig"));
        if (tamper == Tamper::NoManifest)
            QVERIFY(QFile::remove(archive() + ".manifest"));
        if (tamper == Tamper::NoManifestSignature)
            QVERIFY(QFile::remove(archive() + ".manifest.sig"));
    }

    UpdateInstallResult install(const QString& publicKey, qint64 maxBytes = MaxUpdateBytes,
                                int maxEntries = MaxUpdateEntries) {
        // Fields go in the order archive, program, folder, key, size limit, entry limit; the
        // defaults are the production limits.
        return InstallUpdate({archive(), exe(), folder, publicKey, maxBytes, maxEntries});
    }

    // Everything in and beside the program folder, hidden files included: path, then the
    // content and permissions of files, "<dir>" for folders.
    QMap<QString, QByteArray> contents() const {
        QMap<QString, QByteArray> m;
        // Hidden and System entries are listed too, so a leftover staging folder or stray file
        // under any name would appear.
        QDirIterator it(top->path(),
                        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QFileInfo fi = it.nextFileInfo();
            // Permissions go into the value, so a file restored with a different mode counts as a
            // change.
            m.insert(fi.filePath(), fi.isDir() ? QByteArray("<dir>")
                                               : ReadFile(fi.filePath()) + " mode " +
                                                     QByteArray::number(int(fi.permissions())));
        }
        return m;
    }

    // The folder before a refused install, less the download it deletes.
    QMap<QString, QByteArray> withoutDownload(QMap<QString, QByteArray> m) const {
        // The empty suffix is the archive itself; these are the four files place() writes.
        for (const char* suffix : {"", ".sig", ".manifest", ".manifest.sig"})
            m.remove(archive() + suffix);
        return m;
    }

private slots:
    void init() {
        // Replacing the pointer destroys the previous QTemporaryDir, which removes its folder.
        top = std::make_unique<QTemporaryDir>();
        folder = top->filePath(QStringLiteral("program"));
        QVERIFY(QDir().mkpath(folder));
        // The program is written with BuildDate as its date, which install compares with the
        // archive name's date.
        QVERIFY(WriteFile(exe(), "old program", BuildDate));
        QVERIFY(WriteFile(folder + "/Torvin_LQ.ini", "[General]\r\n"));
    }

    void signedArchiveInstalls() {
        // a.so exists before the install, to check that an entry overwrites an existing file in an
        // existing folder.
        QVERIFY(QDir(folder).mkpath("lib/plugins"));
        QVERIFY(WriteFile(folder + "/lib/plugins/a.so", "old plugin"));
        // kept.txt is not in the archive; install leaves such files in place rather than clearing
        // the folder.
        QVERIFY(WriteFile(folder + "/kept.txt", "not in the archive"));
        // "doc/" is a folder entry with no file; 0755 and 0644 are the modes checked below through
        // isExecutable.
        place(MakeZip({{"Torvin_LQ.ini", "[General]\r\nCheckUpdate=0\r\n"},
                       {"doc/", ""},
                       {"Torvin_LQ", "new program", 0755},
                       {"lib/plugins/a.so", "plugin", 0644},
                       {"lib/new/b.so", "new plugin"}}));
        QCOMPARE(install(key.publicHex()), UpdateInstallResult::Installed);
        QCOMPARE(ReadFile(exe()), QByteArray("new program"));
        // The replaced program is kept as the backup.
        QCOMPARE(ReadFile(backup()), QByteArray("old program"));
        QCOMPARE(ReadFile(folder + "/Torvin_LQ.ini"), QByteArray("[General]\r\nCheckUpdate=0\r\n"));
        QCOMPARE(ReadFile(folder + "/lib/plugins/a.so"), QByteArray("plugin"));
        QCOMPARE(ReadFile(folder + "/lib/new/b.so"), QByteArray("new plugin"));
        QCOMPARE(ReadFile(folder + "/kept.txt"), QByteArray("not in the archive"));
        QVERIFY(QFileInfo(folder + "/doc").isDir());
        QVERIFY(QFileInfo(exe()).isExecutable());
        QVERIFY(!QFileInfo(folder + "/lib/plugins/a.so").isExecutable());
        // Nothing else is left: no download, no staging folder, no replaced files.
        QStringList left =
            QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        left.sort();
        // The ".old" backup is the only new name; the archive and its three companion files are
        // gone.
        QCOMPARE(left, QStringList({"Torvin_LQ", "Torvin_LQ.ini", "Torvin_LQ.old", "doc",
                                    "kept.txt", "lib"}));
    }

    void refused_data() {
        QTest::addColumn<QList<ZipEntry>>("entries");
        QTest::addColumn<Tamper>("tamper");
        QTest::addColumn<UpdateInstallResult>("result");
        const QList<ZipEntry> good = {{"Torvin_LQ", "new program", 0755}};
        // Each unsafe name follows a valid program entry, so a refusal must come from the name and
        // not from a missing program.
        const auto with = [&good](const QString& name) {
            return good + QList<ZipEntry>{{name, "escaped"}};
        };
        using R = UpdateInstallResult;
        using T = Tamper;
        QTest::newRow("archive changed") << good << T::ArchiveChanged << R::BadSignature;
        QTest::newRow("signed with another key") << good << T::OtherKey << R::BadSignature;
        QTest::newRow("no signature") << good << T::NoSignature << R::BadSignature;
        QTest::newRow("short signature") << good << T::ShortSignature << R::BadSignature;
        QTest::newRow("key setting not hex") << good << T::KeyNotHex << R::BadSignature;
        QTest::newRow("no manifest") << good << T::NoManifest << R::BadManifest;
        QTest::newRow("manifest unsigned") << good << T::NoManifestSignature << R::BadManifest;
        QTest::newRow("manifest of another key") << good << T::ManifestOtherKey << R::BadManifest;
        QTest::newRow("manifest changed") << good << T::ManifestChanged << R::BadManifest;
        QTest::newRow("manifest of another archive")
            << good << T::ManifestOfOtherArchive << R::BadManifest;
        QTest::newRow("signed date not the name's") << good << T::DateNotTheName << R::BadManifest;
        QTest::newRow("older release renamed newer")
            << good << T::OldReleaseRenamed << R::BadManifest;
        QTest::newRow("not newer than the program") << good << T::ProgramNewer << R::NotNewer;
        QTest::newRow("../x") << with("../x") << T::None << R::UnsafeEntry;
        QTest::newRow("lib/../../x") << with("lib/../../x") << T::None << R::UnsafeEntry;
        QTest::newRow("..\\x") << with("..\\x") << T::None << R::UnsafeEntry;
        QTest::newRow("absolute") << with(Escaped()) << T::None << R::UnsafeEntry;
        QTest::newRow("drive") << with("C:/x") << T::None << R::UnsafeEntry;
        // An empty entry list stands for raw non-ZIP bytes that place() still signs correctly, so
        // only opening the archive fails.
        QTest::newRow("signed, not a ZIP") << QList<ZipEntry>() << T::None << R::BadArchive;
    }
    void refused() {
        QFETCH(QList<ZipEntry>, entries);
        QFETCH(Tamper, tamper);
        QFETCH(UpdateInstallResult, result);
        // The check below stops the test if no archive bytes came out.
        const QByteArray zip = entries.isEmpty() ? QByteArray("not a zip") : MakeZip(entries);
        QVERIFY(!zip.isEmpty());
        place(zip, tamper);
        // Taken after place(), so the snapshot includes the download, which withoutDownload
        // removes before comparing.
        const QMap<QString, QByteArray> before = contents();
        const QString publicKey = tamper == Tamper::KeyNotHex ? QString(64, u'g') : key.publicHex();

        QCOMPARE(install(publicKey), result);
        // Every refusal result has a reason text that can be shown.
        QVERIFY(!InstallFailureReason(result).isEmpty());
        // The program is left as it was; only the refused download is gone.
        QCOMPARE(contents(), withoutDownload(before));
        QVERIFY(!QFileInfo::exists(Escaped()));
    }

    void entryNames_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("safe");
        QTest::newRow("file") << "Torvin_LQ" << true;
        QTest::newRow("subfolder") << "lib/a.so" << true;
        // Only a whole ".." component counts as a parent; ".." inside a name, or ".", is allowed.
        QTest::newRow("dots inside a name") << "a..b/..c" << true;
        QTest::newRow("current folder") << "./a" << true;
        QTest::newRow("parent") << ".." << false;
        QTest::newRow("parent at the end") << "a/.." << false;
        QTest::newRow("backslash parent") << "a\\..\\..\\b" << false;
        QTest::newRow("root") << "/etc/x" << false;
        QTest::newRow("backslash root") << "\\x" << false;
        // A drive prefix is refused even with a backslash separator.
        QTest::newRow("drive") << "C:\\x" << false;
        QTest::newRow("empty") << "" << false;
    }
    void entryNames() {
        QFETCH(QString, name);
        QFETCH(bool, safe);
        QCOMPARE(SafeEntryName(name), safe);
    }

    // Whatever stops an install once the archive verified, the folder is afterwards as it
    // was before, byte for byte, the settings file and a previous backup included.
    void failedInstallChangesNothing_data() {
        QTest::addColumn<QList<ZipEntry>>("entries");
        QTest::addColumn<QByteArray>("spoilt"); // the entry whose checksum is spoilt
        QTest::addColumn<QString>("obstacle");  // "dir:NAME" or "file:NAME" in the folder
        QTest::addColumn<UpdateInstallResult>("result");
        using R = UpdateInstallResult;
        const QList<ZipEntry> full = {{"Torvin_LQ", "new program", 0755},
                                      {"Torvin_LQ.ini", "[General]\r\nCheckUpdate=0\r\n"},
                                      {"lib/a.so", "plugin"},
                                      {"blocker", "file"},
                                      {"readme.txt", "hello"}};
        // The middle entry of full is spoilt, so entries before it may already be extracted when
        // its checksum fails.
        QTest::newRow("damaged entry mid-archive")
            << full << QByteArray("lib/a.so") << QString() << R::ExtractFailed;
        // An entry with the program's name exists, but as a folder, which counts as no program.
        QTest::newRow("program entry is a folder")
            << QList<ZipEntry>{{"Torvin_LQ.ini", "x"}, {"Torvin_LQ/", ""}, {"Torvin_LQ/x", "y"}}
            << QByteArray() << QString() << R::NoProgram;
        QTest::newRow("no program") << QList<ZipEntry>{{"Torvin_LQ.ini", "x"}, {"readme.txt", "y"}}
                                    << QByteArray() << QString() << R::NoProgram;
        // Five entries plus two make seven, over the limit of six used below.
        QTest::newRow("too many entries")
            << full + QList<ZipEntry>{{"one.txt", "x"}, {"two.txt", "y"}} << QByteArray()
            << QString() << R::TooManyEntries;
        // Six entries stay within the limit, but the data comes to 52 bytes in full plus 980,
        // which is 1032, over 1000.
        QTest::newRow("too large") << full + QList<ZipEntry>{{"big.bin", QByteArray(980, 'b')}}
                                   << QByteArray() << QString() << R::TooLarge;
        // These fail while the files are swapped in, after the program and the settings
        // file were replaced.
        QTest::newRow("folder where a file goes")
            << full << QByteArray() << "dir:blocker/inside" << R::ReplaceFailed;
        // A file named lib blocks the lib/ folder that lib/a.so needs.
        QTest::newRow("file where a folder goes")
            << full << QByteArray() << "file:lib" << R::ReplaceFailed;
    }
    void failedInstallChangesNothing() {
        QFETCH(QList<ZipEntry>, entries);
        QFETCH(QByteArray, spoilt);
        QFETCH(QString, obstacle);
        QFETCH(UpdateInstallResult, result);
        // A backup exists before the install, to check that it is restored and not left replaced.
        QVERIFY(WriteFile(backup(), "older program"));
        // The program is made executable so the snapshot records that mode and a restore that
        // loses it fails the comparison.
        QVERIFY(QFile::setPermissions(exe(), QFile::permissions(exe()) | QFile::ExeOwner));
        if (obstacle.startsWith("dir:"))
            QVERIFY(QDir(folder).mkpath(obstacle.mid(4)));
        if (obstacle.startsWith("file:"))
            QVERIFY(WriteFile(folder + u'/' + obstacle.mid(5), "a file"));
        QByteArray zip = MakeZip(entries);
        // Rows with no spoilt entry use the archive as MakeZip built it.
        if (!spoilt.isEmpty())
            zip = SpoilChecksum(zip, spoilt);
        QVERIFY(!zip.isEmpty());
        place(zip);
        const QMap<QString, QByteArray> before = contents();

        // Limits small enough for a test archive: 6 entries, 1000 bytes.
        QCOMPARE(install(key.publicHex(), 1000, 6), result);
        QCOMPARE(contents(), withoutDownload(before));
    }

    void programMissing() {
        // With no program to move aside, the install stops at renaming it.
        QVERIFY(QFile::remove(exe()));
        place(MakeZip({{"Torvin_LQ", "new program", 0755}}));
        QCOMPARE(install(key.publicHex()), UpdateInstallResult::RenameFailed);
        QVERIFY(!QFileInfo::exists(exe()));
        QVERIFY(QFileInfo::exists(archive())); // kept for another try
    }

    void staleBackupMakesWay() {
        // A backup from an earlier update already exists; the install replaces it with the current
        // program.
        QVERIFY(WriteFile(backup(), "older program"));
        place(MakeZip({{"Torvin_LQ", "new program", 0755}}));
        QCOMPARE(install(key.publicHex()), UpdateInstallResult::Installed);
        QCOMPARE(ReadFile(backup()), QByteArray("old program"));
    }
};

// QTEST_GUILESS_MAIN runs the tests with a QCoreApplication, which is enough because nothing here
// builds widgets.
QTEST_GUILESS_MAIN(TestUpdateInstall)
#include "tst_update_install.moc"
