#pragma once

#include "maintenance/Maintenance.h"

#include <QByteArray>
#include <QString>

class DeviceSession;

// The device's operation log and its whole configuration, moved between the device and
// files beside the program. Broken exchanges raise ExchangeError as every exchange does.

QString LogQueryText(const QString& sessionId);

// Whether a reply to the request with `requestId` carried no payload: an exchange hands
// such a reply over as its bare 20-byte header.
bool IsBareHeader(const QByteArray& reply, const char* requestId);
QString LogDeleteText(const QString& sessionId);
QString SettingsDownloadText(const QString& sessionId);

// The log member as a file shows it: every comma, brace and bracket starts a new line.
QString ReformatLog(const QString& member);

struct DeviceLog {
    QString ret;
    // The reply's "OPLogQuery" member (its quoted name included), one character per byte
    // received; empty when the device sent none.
    QString member;
    // The log file's bytes: the member reformatted, the device's bytes otherwise unchanged.
    QByteArray FileBytes() const;
};
// Asks for the whole log, from the first entry on.
DeviceLog QueryDeviceLog(DeviceSession& session);

// Empties the device's log. Success text "Журнал удален".
OpResult DeleteDeviceLog(DeviceSession& session);

struct SettingsDownload {
    // The settings exactly as the device sent them; empty when it sent none or refused.
    QByteArray bytes;
    // A refusal's "Ret" (the device answered with a short status text instead).
    QString refusal;
};
SettingsDownload DownloadSettings(DeviceSession& session);

// A settings file goes to the device in one packet, so no larger one can be sent.
constexpr qint64 MaxSettingsFileSize = 64 * 1024 * 1024;

// The bytes of a saved settings file. Raises FileError for a file that cannot be read and
// for one over MaxSettingsFileSize, refused before it is read.
QByteArray ReadSettingsFile(const QString& path);

// Sends a settings file back whole. Success text "Настройки успешно загружены"; a device
// that needs a reboot answers Ret::NeedsReboot.
OpResult UploadSettings(DeviceSession& session, const QByteArray& settings);

// Writes `bytes` to `path` atomically: a failure leaves no new file and the old one intact,
// and raises FileError with the file system's reason.
void WriteFileAtomically(const QString& path, const QByteArray& bytes);
