#include "app/UpdateInstall.h"

#include "app/UpdateCheck.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSet>
#include <QTemporaryDir>
#include <memory>
#include <sodium.h>
#include <zip.h>

namespace {

struct ZipDiscard {
    void operator()(zip_t* z) const { zip_discard(z); }
};
using ZipPtr = std::unique_ptr<zip_t, ZipDiscard>;

struct ZipFileClose {
    void operator()(zip_file_t* f) const { zip_fclose(f); }
};

// Opens a ZIP held in memory (the very bytes whose signature was checked, so nothing can
// swap the file between the check and the extraction). `data` must outlive the result.
ZipPtr OpenZip(const QByteArray& data) {
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source =
        zip_source_buffer_create(data.constData(), zip_uint64_t(data.size()), 0, &error);
    zip_t* z = source ? zip_open_from_source(source, ZIP_RDONLY, &error) : nullptr;
    if (source && !z)
        zip_source_free(source);
    zip_error_fini(&error);
    return ZipPtr(z);
}

QString EntryName(zip_t* z, zip_uint64_t i) {
    const char* name = zip_get_name(z, i, ZIP_FL_ENC_GUESS);
    return name ? QString::fromUtf8(name) : QString();
}

// Unix permission bits a regular file was stored with, when it was stored on Unix (the
// executable bit of the program must survive). Other entries get the default.
QFileDevice::Permissions StoredPermissions(zip_t* z, zip_uint64_t i) {
    zip_uint8_t system = 0;
    zip_uint32_t attributes = 0;
    if (zip_file_get_external_attributes(z, i, 0, &system, &attributes) != 0 ||
        system != ZIP_OPSYS_UNIX || ((attributes >> 16) & 0170000) != 0100000)
        return {};
    const unsigned mode = (attributes >> 16) & 0777;
    static const struct {
        unsigned bit;
        QFileDevice::Permission permission;
    } bits[] = {{0400, QFileDevice::ReadOwner},  {0200, QFileDevice::WriteOwner},
                {0100, QFileDevice::ExeOwner},   {0040, QFileDevice::ReadGroup},
                {0020, QFileDevice::WriteGroup}, {0010, QFileDevice::ExeGroup},
                {0004, QFileDevice::ReadOther},  {0002, QFileDevice::WriteOther},
                {0001, QFileDevice::ExeOther}};
    QFileDevice::Permissions p;
    for (const auto& b : bits)
        if (mode & b.bit)
            p |= b.permission;
    return p;
}

// Unpacks one entry below `folder`, adding what it writes to `written`; refuses once that
// passes `maxBytes` whatever the entry declared.
std::optional<UpdateInstallResult> ExtractEntry(zip_t* z, zip_uint64_t i, const QDir& folder,
                                                qint64 maxBytes, qint64& written) {
    constexpr auto failed = UpdateInstallResult::ExtractFailed;
    const QString name = EntryName(z, i);
    const QString path = folder.filePath(name);
    if (name.endsWith(u'/'))
        return folder.mkpath(name) ? std::nullopt : std::optional(failed);
    if (!QFileInfo(path).dir().mkpath(QStringLiteral(".")))
        return failed;
    std::unique_ptr<zip_file_t, ZipFileClose> in(zip_fopen_index(z, i, 0));
    QSaveFile out(path);
    if (!in || !out.open(QIODevice::WriteOnly))
        return failed;
    char buffer[65536];
    for (;;) {
        const zip_int64_t n = zip_fread(in.get(), buffer, sizeof buffer);
        if (n < 0)
            return failed; // damaged data or a wrong checksum
        if (n == 0)
            break;
        written += n;
        if (written > maxBytes)
            return UpdateInstallResult::TooLarge;
        if (out.write(buffer, n) != n)
            return failed;
    }
    if (!out.commit())
        return failed;
    const QFileDevice::Permissions p = StoredPermissions(z, i);
    if (p && !QFile::setPermissions(path, p))
        return failed;
    return std::nullopt;
}

// Where an entry goes, relative to the folder it is unpacked into ("./a/" is "a").
QString EntryPath(const QString& name) {
    return QDir::cleanPath(name);
}

// Everything about the entries that can be judged before a file is written: the limits,
// names that leave the folder, and the program itself, which must be a file.
std::optional<UpdateInstallResult> EntriesRefusal(zip_t* z, const UpdateInstallInput& in,
                                                  const QString& program) {
    const zip_int64_t count = zip_get_num_entries(z, 0);
    if (count > in.MaxEntries)
        return UpdateInstallResult::TooManyEntries;
    qint64 total = 0;
    bool programFile = false;
    for (zip_int64_t i = 0; i < count; ++i) {
        const QString name = EntryName(z, zip_uint64_t(i));
        if (!SafeEntryName(name))
            return UpdateInstallResult::UnsafeEntry;
        zip_stat_t stat;
        zip_stat_init(&stat);
        if (zip_stat_index(z, zip_uint64_t(i), 0, &stat) != 0 || !(stat.valid & ZIP_STAT_SIZE))
            return UpdateInstallResult::BadArchive;
        if (stat.size > zip_uint64_t(in.MaxBytes - total))
            return UpdateInstallResult::TooLarge;
        total += qint64(stat.size);
        const QString path = EntryPath(name);
        if (path == program && !name.endsWith(u'/'))
            programFile = true;
        else if (path == program || path.startsWith(program + u'/'))
            return UpdateInstallResult::NoProgram; // the program's name as a folder
    }
    if (!programFile)
        return UpdateInstallResult::NoProgram;
    return std::nullopt;
}

// Moves the staged files into the program folder one by one, keeping what each one
// replaces, so that Undo can put the folder back as it was.
class FolderSwap {
public:
    FolderSwap(const QString& folder, const QString& staged, const QString& replaced)
        : m_folder(folder), m_staged(staged), m_replaced(replaced) {}

    // Moves the file at `path` aside to `aside` (an existing one there is moved aside too).
    bool MoveAside(const QString& path, const QString& aside) {
        if (QFileInfo::exists(aside) || QFileInfo(aside).isSymLink())
            if (!MoveAside(aside, ReplacedPath(QFileInfo(aside).fileName())))
                return false;
        if (!QDir().mkpath(QFileInfo(aside).path()))
            return false;
        m_steps.append({path, aside, false});
        if (QFile::rename(path, aside))
            return true;
        m_steps.last().aside.clear();
        return false;
    }

    // Puts the staged entry `path` (relative) in place.
    bool Place(const QString& path, bool folder, const QString& aside = QString()) {
        const QString target = m_folder.filePath(path);
        if (folder)
            return MakeFolder(target);
        if (!MakeFolder(QFileInfo(target).path()))
            return false;
        const QFileInfo present(target);
        if (present.isSymLink() || present.exists()) {
            if (present.isDir() && !present.isSymLink())
                return false; // a folder stands where the file goes
            if (!MoveAside(target, aside.isEmpty() ? ReplacedPath(path) : aside))
                return false;
        }
        if (!QFile::rename(QDir(m_staged).filePath(path), target))
            return false;
        m_steps.append({target, QString(), true});
        return true;
    }

    // Puts back what was replaced; false when a file could not be put back (it then
    // stays where it was moved aside).
    bool Undo() {
        bool restored = true;
        for (qsizetype i = m_steps.size() - 1; i >= 0; --i) {
            const Step& s = m_steps[i];
            if (s.placed)
                QFile::remove(s.path);
            else if (!s.aside.isEmpty() && !QFile::rename(s.aside, s.path))
                restored = false;
        }
        for (qsizetype i = m_madeFolders.size() - 1; i >= 0; --i)
            QDir(m_madeFolders[i]).removeRecursively();
        m_steps.clear();
        m_madeFolders.clear();
        return restored;
    }

private:
    struct Step {
        QString path;
        QString aside; // where the file that stood at `path` went; empty: nowhere
        bool placed;   // `path` is a file put there by the swap
    };

    QString ReplacedPath(const QString& path) const {
        return QDir(m_replaced).filePath(QString::number(m_steps.size()) + u'/' + path);
    }

    // Makes a folder and the ones above it, remembering the first that was not there.
    bool MakeFolder(const QString& path) {
        QString first;
        for (QString p = QDir::cleanPath(path); !QFileInfo(p).isDir();) {
            if (QFileInfo(p).exists() || QFileInfo(p).isSymLink())
                return false; // a file stands where the folder goes
            first = p;
            const QString up = QFileInfo(p).path();
            if (up == p)
                break;
            p = up;
        }
        if (first.isEmpty())
            return true;
        m_madeFolders.append(first);
        return QDir().mkpath(path);
    }

    QDir m_folder;
    QString m_staged;
    QString m_replaced;
    QList<Step> m_steps;
    QStringList m_madeFolders;
};

// Moves every unpacked entry into the folder, the program first; on any failure all is
// put back and false returned (`restored` says whether putting back worked).
bool SwapIn(zip_t* z, const QString& staged, const QString& replaced, const UpdateInstallInput& in,
            const QString& program, bool* restored) {
    FolderSwap swap(in.ProgramFolder, staged, replaced);
    QSet<QString> done = {program};
    bool ok = swap.Place(program, false, BackupPath(in.ExecutablePath));
    const zip_int64_t count = zip_get_num_entries(z, 0);
    for (zip_int64_t i = 0; ok && i < count; ++i) {
        const QString name = EntryName(z, zip_uint64_t(i));
        const QString path = EntryPath(name);
        if (path == QLatin1String(".") || done.contains(path))
            continue;
        done.insert(path);
        ok = swap.Place(path, name.endsWith(u'/'));
    }
    if (ok && QFileInfo(in.ExecutablePath).isFile())
        return true;
    *restored = swap.Undo();
    return false;
}

void DeleteArchive(const QString& archive) {
    for (const QString& file :
         {archive, SignatureFile(archive), ManifestFile(archive), ManifestSignatureFile(archive)})
        QFile::remove(file);
}

// The file's bytes, when it can be read and is no longer than `maxBytes`.
QByteArray ReadAll(const QString& path, qint64 maxBytes, bool* ok) {
    QFile f(path);
    *ok = f.open(QIODevice::ReadOnly) && f.size() <= maxBytes;
    return *ok ? f.readAll() : QByteArray();
}

// The signatures and the manifest are a few dozen bytes.
constexpr qint64 MaxSignatureFileBytes = 4096;

} // namespace

bool SignatureValid(const QByteArray& data, const QByteArray& signature,
                    const QString& publicKeyHex) {
    if (sodium_init() < 0)
        return false;
    const QByteArray hex = publicKeyHex.trimmed().toLatin1();
    unsigned char key[crypto_sign_PUBLICKEYBYTES];
    size_t keyLength = 0;
    if (hex.size() != 2 * crypto_sign_PUBLICKEYBYTES ||
        sodium_hex2bin(key, sizeof key, hex.constData(), size_t(hex.size()), nullptr, &keyLength,
                       nullptr) != 0 ||
        keyLength != sizeof key)
        return false;
    if (signature.size() != crypto_sign_BYTES)
        return false;
    return crypto_sign_verify_detached(
               reinterpret_cast<const unsigned char*>(signature.constData()),
               reinterpret_cast<const unsigned char*>(data.constData()), size_t(data.size()),
               key) == 0;
}

bool SafeEntryName(const QString& name) {
    if (name.isEmpty() || name.startsWith(u'/') || name.startsWith(u'\\'))
        return false;
    if (name.size() >= 2 && name[1] == u':')
        return false; // a drive letter
    QString parts = name;
    parts.replace(u'\\', u'/');
    for (const QString& part : parts.split(u'/'))
        if (part == QLatin1String(".."))
            return false;
    return true;
}

QString SignatureFile(const QString& archive) {
    return archive + QStringLiteral(".sig");
}

QString ManifestFile(const QString& archive) {
    return archive + QStringLiteral(".manifest");
}

QString ManifestSignatureFile(const QString& archive) {
    return archive + QStringLiteral(".manifest.sig");
}

QByteArray ManifestText(const QString& archiveName, int date, const QByteArray& sha256) {
    return archiveName.toUtf8() + '\n' + QByteArray::number(date) + '\n' + sha256.toHex() + '\n';
}

std::optional<UpdateInstallResult> ArchiveRefusal(const SignedArchive& a,
                                                  const QString& publicKeyHex, int currentVersion) {
    if (!SignatureValid(a.Data, a.Signature, publicKeyHex))
        return UpdateInstallResult::BadSignature;
    int date = 0;
    if (!SignatureValid(a.Manifest, a.ManifestSignature, publicKeyHex) || !ArchiveName(a.Name) ||
        !LinkVersion(a.Name, &date) ||
        a.Manifest != ManifestText(a.Name, date,
                                   QCryptographicHash::hash(a.Data, QCryptographicHash::Sha256)))
        return UpdateInstallResult::BadManifest;
    // However the archive came, an older build signed long ago is not installed again.
    if (date <= currentVersion)
        return UpdateInstallResult::NotNewer;
    return std::nullopt;
}

UpdateInstallResult InstallUpdate(const UpdateInstallInput& in) {
    SignedArchive archive;
    archive.Name = QFileInfo(in.Archive).fileName();
    bool read[4] = {};
    archive.Data = ReadAll(in.Archive, in.MaxBytes, &read[0]);
    archive.Signature = ReadAll(SignatureFile(in.Archive), MaxSignatureFileBytes, &read[1]);
    archive.Manifest = ReadAll(ManifestFile(in.Archive), MaxSignatureFileBytes, &read[2]);
    archive.ManifestSignature =
        ReadAll(ManifestSignatureFile(in.Archive), MaxSignatureFileBytes, &read[3]);
    const auto refuse = [&in](UpdateInstallResult why) {
        DeleteArchive(in.Archive);
        return why;
    };
    if (!read[0] && QFileInfo(in.Archive).size() > in.MaxBytes)
        return refuse(UpdateInstallResult::TooLarge);
    if (!read[0] || !read[1])
        return refuse(UpdateInstallResult::BadSignature);
    if (const auto why = ArchiveRefusal(archive, in.PublicKeyHex, FileVersion(in.ExecutablePath)))
        return refuse(*why);
    const ZipPtr zip = OpenZip(archive.Data);
    if (!zip)
        return refuse(UpdateInstallResult::BadArchive);
    const QString program = QFileInfo(in.ExecutablePath).fileName();
    if (const auto why = EntriesRefusal(zip.get(), in, program))
        return refuse(*why);
    if (!QFileInfo(in.ExecutablePath).isFile())
        return UpdateInstallResult::RenameFailed; // the archive stays for another try

    // Everything is unpacked beside the program first, on the same file system, so that
    // the swap is a series of renames that can all be undone.
    QTemporaryDir work(QDir(in.ProgramFolder).filePath(QStringLiteral(".update-XXXXXX")));
    const QString staged = QDir(work.path()).filePath(QStringLiteral("new"));
    const QString replaced = QDir(work.path()).filePath(QStringLiteral("old"));
    if (!work.isValid() || !QDir().mkpath(staged))
        return refuse(UpdateInstallResult::ExtractFailed);
    qint64 written = 0;
    const zip_int64_t count = zip_get_num_entries(zip.get(), 0);
    for (zip_int64_t i = 0; i < count; ++i)
        if (const auto why =
                ExtractEntry(zip.get(), zip_uint64_t(i), QDir(staged), in.MaxBytes, written))
            return refuse(*why);
    bool restored = true;
    if (!SwapIn(zip.get(), staged, replaced, in, program, &restored)) {
        // A file that could not be put back is not deleted with the staging folder.
        work.setAutoRemove(restored);
        return refuse(UpdateInstallResult::ReplaceFailed);
    }
    DeleteArchive(in.Archive);
    return UpdateInstallResult::Installed;
}

QString InstallFailureReason(UpdateInstallResult result) {
    switch (result) {
    case UpdateInstallResult::Installed:
        return QString();
    case UpdateInstallResult::BadSignature:
        return QCoreApplication::translate(
            "UpdateInstall", "Подпись архива обновления не подтверждена: архив удалён.");
    case UpdateInstallResult::BadArchive:
        return QCoreApplication::translate("UpdateInstall",
                                           "Архив обновления повреждён: архив удалён.");
    case UpdateInstallResult::UnsafeEntry:
        return QCoreApplication::translate(
            "UpdateInstall", "Архив обновления пишет за пределы папки программы: архив удалён.");
    case UpdateInstallResult::BadManifest:
        return QCoreApplication::translate(
            "UpdateInstall",
            "Имя или дата архива обновления не подтверждены подписью: архив удалён.");
    case UpdateInstallResult::NotNewer:
        return QCoreApplication::translate(
            "UpdateInstall", "Архив обновления не новее установленной программы: архив удалён.");
    case UpdateInstallResult::TooManyEntries:
        return QCoreApplication::translate("UpdateInstall",
                                           "В архиве обновления больше %1 файлов: архив удалён.")
            .arg(MaxUpdateEntries);
    case UpdateInstallResult::TooLarge:
        return QCoreApplication::translate(
                   "UpdateInstall",
                   "Архив обновления распаковывается больше чем в %1 МБ: архив удалён.")
            .arg(MaxUpdateBytes / (1024 * 1024));
    case UpdateInstallResult::NoProgram:
        return QCoreApplication::translate(
            "UpdateInstall", "В архиве обновления нет файла программы: архив удалён.");
    case UpdateInstallResult::RenameFailed:
        return QCoreApplication::translate("UpdateInstall",
                                           "Не удалось переименовать программу: она не изменена.");
    case UpdateInstallResult::ExtractFailed:
        return QCoreApplication::translate(
            "UpdateInstall", "Не удалось распаковать архив обновления: программа не изменена.");
    case UpdateInstallResult::ReplaceFailed:
        return QCoreApplication::translate(
            "UpdateInstall", "Не удалось заменить файлы программы: прежние файлы восстановлены.");
    }
    return QString();
}
