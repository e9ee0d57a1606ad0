#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// Whether `signature` (64 bytes, Ed25519, detached) signs `data` for the public key given
// as 64 hexadecimal digits. Any malformed key or signature does not verify.
bool SignatureValid(const QByteArray& data, const QByteArray& signature,
                    const QString& publicKeyHex);

// Whether a ZIP entry name stays inside the folder it is extracted into: not absolute
// (no leading separator, no drive) and no ".." part. Both separators count.
bool SafeEntryName(const QString& name);

// What an archive may unpack to: beyond either the archive is refused.
constexpr qint64 MaxUpdateBytes = 512LL * 1024 * 1024;
constexpr int MaxUpdateEntries = 10000;

// The files published beside an archive "Torvin_LQ_yyyymmdd.zip": its detached signature,
// the manifest that binds its name and date to its content, and the manifest's own
// detached signature. All three are signed with the same key.
QString SignatureFile(const QString& archive);         // archive + ".sig"
QString ManifestFile(const QString& archive);          // archive + ".manifest"
QString ManifestSignatureFile(const QString& archive); // archive + ".manifest.sig"

// The manifest's text: the archive's file name, its date (yyyymmdd) and the SHA-256 of the
// archive in lower-case hex, one per line, each line ending in LF.
QByteArray ManifestText(const QString& archiveName, int date, const QByteArray& sha256);

// An archive and the files published beside it, as read.
struct SignedArchive {
    QString Name; // the archive's file name, "Torvin_LQ_yyyymmdd.zip"
    QByteArray Data;
    QByteArray Signature;
    QByteArray Manifest;
    QByteArray ManifestSignature;
};

enum class UpdateInstallResult {
    Installed,
    BadSignature,   // missing files, wrong key or signature: nothing touched
    BadManifest,    // the manifest is missing, not signed, or names another archive or date
    NotNewer,       // the signed date is not after the running program's: nothing touched
    BadArchive,     // not a readable ZIP: nothing touched
    UnsafeEntry,    // an entry would leave the folder: nothing touched
    TooManyEntries, // more than the entry limit: nothing touched
    TooLarge,       // unpacks to more than the size limit: nothing touched
    NoProgram,      // no program file in the archive (missing, or a folder): nothing touched
    RenameFailed,   // the executable is not there to be replaced: nothing touched
    ExtractFailed,  // an entry could not be unpacked: nothing touched
    ReplaceFailed   // a file could not be replaced: every file is put back as it was
};

// Whether an archive may be installed over a program dated `currentVersion` (yyyymmdd):
// nothing when it may, otherwise why not (BadSignature, BadManifest or NotNewer).
std::optional<UpdateInstallResult> ArchiveRefusal(const SignedArchive& archive,
                                                  const QString& publicKeyHex, int currentVersion);

struct UpdateInstallInput {
    QString Archive;        // the downloaded ZIP with its signatures beside it
    QString ExecutablePath; // the running program, renamed to its backup
    QString ProgramFolder;  // where the entries go
    QString PublicKeyHex;
    qint64 MaxBytes = MaxUpdateBytes;
    int MaxEntries = MaxUpdateEntries;
};

// Replaces the program by the archive's content, all or nothing. The archive is checked
// whole (signatures, dates, entries, limits), unpacked into a staging folder inside the
// program folder and only then swapped in file by file; if any file cannot be replaced,
// every file replaced so far is put back. A refused or installed archive is deleted with
// the files beside it, so the next check downloads it again. On success the new
// executable is at ExecutablePath and the old one at its backup path.
UpdateInstallResult InstallUpdate(const UpdateInstallInput& input);

// Why an update was not installed, for the line below "Ошибка обновления!"; empty for
// Installed.
QString InstallFailureReason(UpdateInstallResult result);
