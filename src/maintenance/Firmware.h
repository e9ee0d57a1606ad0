#pragma once

#include "protocol/Errors.h"

#include <QString>

#include <functional>

class DeviceSession;
class QIODevice;

// Firmware upgrade over an open session: from a file sent in chunks, or online (the device
// fetches the version its cloud service offers). Both end with the device's own reports.

// A firmware file goes in pieces of this size; the last one holds the rest.
constexpr qint64 FirmwareChunkSize = 32768;

// The upload's progress after `sent` of `size` bytes: sent / (size / 100), rounded to the
// nearest whole number, halves to the even one (70000 bytes: 47, 94, 100).
int UploadPercent(qint64 sent, qint64 size);

// What the device's cloud service offers (the version query's reply).
struct FirmwareOffer {
    QString ret;
    QString versionName;
    QString versionDate;
    QString length; // bytes, as the device wrote it
    // A version with a name, a date and a length.
    bool available() const;
};

QString VersionQueryText(const QString& sessionId);
QString VersionOrderText(const FirmwareOffer& offer, const QString& sessionId);
QString UpgradeStartText(const QString& sessionId);

// Texts of the questions and the message panel.
QString OnlineUpgradeQuestion(const FirmwareOffer& offer);
QString FileUpgradeQuestion(const QString& fileName, qint64 size);
QString FileStatusText(const QString& fileName, const QString& state);
QString UploadStatusText(const QString& fileName, int percent);
QString UpgradeProgressText(int percent);

// What a running upgrade tells its caller; every member may be left empty.
struct UpgradeProgress {
    std::function<void(int percent)> uploaded;  // a chunk was read and is about to go
    std::function<void()> waiting;              // the reports follow from here on
    std::function<void(int percent)> upgrading; // the device's progress report
    std::function<void()> pump;                 // lets the caller's events run during waits
};

// Asks which firmware the device may fetch.
FirmwareOffer QueryFirmwareOffer(DeviceSession& session);
// Tells the device to fetch that firmware; the reply is read but says nothing useful.
void OrderFirmware(DeviceSession& session, const FirmwareOffer& offer);

// Starts the upgrade and sends `file` from its current position in chunks numbered from 0,
// then the end packet (sequence = number of chunks, byte 13 = 1). Returns the "Ret" of a
// start or chunk the device refused (nothing more is sent then), empty when the whole file
// went. An empty file raises FileError before anything is sent, as does a file that cannot
// be read; broken exchanges raise as every exchange does.
QString UploadFirmware(DeviceSession& session, QIODevice& file, const UpgradeProgress& progress);

// The device sent no progress report for the whole time-out (whatever else it sent).
class UpgradeReportsStopped : public ExchangeDeadlineError {
public:
    UpgradeReportsStopped(int timeoutMs, int strayPackets);
    QString UserDetail() const override;
};

// Reads the device's reports until the end report and returns the result code the device
// reported (0 when none came). Each report is waited for at most the session's read
// time-out, counted from the report before: packets other than reports are read and
// dropped but do not extend the wait, which ends in UpgradeReportsStopped. Reports that
// arrived before the call count: a quick device sends its first ones right behind the
// reply to the end packet. Raises ExchangeError for a closed connection or a payload
// beyond the limit.
int AwaitUpgradeEnd(DeviceSession& session, const UpgradeProgress& progress);
