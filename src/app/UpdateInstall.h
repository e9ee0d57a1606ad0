#pragma once

#include <QByteArray>
#include <QString>

// Whether `signature` (64 bytes, Ed25519, detached) signs `data` for the public key given
// as 64 hexadecimal digits. Any malformed key or signature does not verify.
bool SignatureValid(const QByteArray& data, const QByteArray& signature,
                    const QString& publicKeyHex);

// Whether a ZIP entry name stays inside the folder it is extracted into: not absolute
// (no leading separator, no drive) and no ".." part. Both separators count.
bool SafeEntryName(const QString& name);

struct UpdateInstallInput {
    QString Archive;        // the downloaded ZIP; its signature is Archive + ".sig"
    QString ExecutablePath; // the running program, renamed to its backup first
    QString ProgramFolder;  // where the entries go
    QString PublicKeyHex;
};

enum class UpdateInstallResult {
    Installed,
    BadSignature, // missing files, wrong key or signature: nothing touched
    BadArchive,   // not a readable ZIP: nothing touched
    UnsafeEntry,  // an entry would leave the folder: nothing touched
    RenameFailed, // the executable could not be moved aside: nothing touched
    ExtractFailed // an entry could not be written: the executable is put back
};

// Replaces the program by the archive's content. The archive is checked whole before the
// executable is touched; a refused or extracted archive is deleted with its signature, so
// the next check downloads it again. On success the new executable is at ExecutablePath
// and the old one at its backup path.
UpdateInstallResult InstallUpdate(const UpdateInstallInput& input);

// Why an update was not installed, for the line below "Ошибка обновления!"; empty for
// Installed.
QString InstallFailureReason(UpdateInstallResult result);
