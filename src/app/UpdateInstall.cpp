#include "app/UpdateInstall.h"

#include "app/UpdateCheck.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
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

bool ExtractEntry(zip_t* z, zip_uint64_t i, const QDir& folder) {
    const QString name = EntryName(z, i);
    const QString path = folder.filePath(name);
    if (name.endsWith(u'/'))
        return folder.mkpath(name);
    if (!QFileInfo(path).dir().mkpath(QStringLiteral(".")))
        return false;
    std::unique_ptr<zip_file_t, ZipFileClose> in(zip_fopen_index(z, i, 0));
    QSaveFile out(path);
    if (!in || !out.open(QIODevice::WriteOnly))
        return false;
    char buffer[65536];
    for (;;) {
        const zip_int64_t n = zip_fread(in.get(), buffer, sizeof buffer);
        if (n < 0)
            return false; // damaged data or a wrong checksum
        if (n == 0)
            break;
        if (out.write(buffer, n) != n)
            return false;
    }
    if (!out.commit())
        return false;
    const QFileDevice::Permissions p = StoredPermissions(z, i);
    return !p || QFile::setPermissions(path, p);
}

bool ExtractAll(zip_t* z, const QDir& folder) {
    const zip_int64_t count = zip_get_num_entries(z, 0);
    for (zip_int64_t i = 0; i < count; ++i)
        if (!ExtractEntry(z, zip_uint64_t(i), folder))
            return false;
    return true;
}

bool AllEntriesSafe(zip_t* z) {
    const zip_int64_t count = zip_get_num_entries(z, 0);
    for (zip_int64_t i = 0; i < count; ++i)
        if (!SafeEntryName(EntryName(z, zip_uint64_t(i))))
            return false;
    return true;
}

void DeleteArchive(const QString& archive) {
    QFile::remove(archive);
    QFile::remove(archive + QStringLiteral(".sig"));
}

QByteArray ReadAll(const QString& path, bool* ok) {
    QFile f(path);
    *ok = f.open(QIODevice::ReadOnly);
    return *ok ? f.readAll() : QByteArray();
}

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

UpdateInstallResult InstallUpdate(const UpdateInstallInput& in) {
    bool archiveRead = false;
    bool signatureRead = false;
    const QByteArray data = ReadAll(in.Archive, &archiveRead);
    const QByteArray signature = ReadAll(in.Archive + QStringLiteral(".sig"), &signatureRead);
    if (!archiveRead || !signatureRead || !SignatureValid(data, signature, in.PublicKeyHex)) {
        DeleteArchive(in.Archive);
        return UpdateInstallResult::BadSignature;
    }
    const ZipPtr zip = OpenZip(data);
    if (!zip) {
        DeleteArchive(in.Archive);
        return UpdateInstallResult::BadArchive;
    }
    if (!AllEntriesSafe(zip.get())) {
        DeleteArchive(in.Archive);
        return UpdateInstallResult::UnsafeEntry;
    }

    const QString backup = BackupPath(in.ExecutablePath);
    QFile::remove(backup); // a backup the check could not delete yet
    if (!QFile::rename(in.ExecutablePath, backup))
        return UpdateInstallResult::RenameFailed;
    const bool extracted = ExtractAll(zip.get(), QDir(in.ProgramFolder));
    DeleteArchive(in.Archive);
    if (extracted && QFileInfo(in.ExecutablePath).isFile())
        return UpdateInstallResult::Installed;
    // Without an executable under its own name the program could not start again.
    QFile::remove(in.ExecutablePath);
    QFile::rename(backup, in.ExecutablePath);
    return UpdateInstallResult::ExtractFailed;
}

QString InstallFailureReason(UpdateInstallResult result) {
    switch (result) {
    case UpdateInstallResult::Installed:
        return QString();
    case UpdateInstallResult::BadSignature:
        return QStringLiteral("Подпись архива обновления не подтверждена: архив удалён.");
    case UpdateInstallResult::BadArchive:
        return QStringLiteral("Архив обновления повреждён: архив удалён.");
    case UpdateInstallResult::UnsafeEntry:
        return QStringLiteral("Архив обновления пишет за пределы папки программы: архив удалён.");
    case UpdateInstallResult::RenameFailed:
        return QStringLiteral("Не удалось переименовать программу: она не изменена.");
    case UpdateInstallResult::ExtractFailed:
        return QStringLiteral("Не удалось распаковать архив обновления: прежняя программа "
                              "восстановлена.");
    }
    return QString();
}
