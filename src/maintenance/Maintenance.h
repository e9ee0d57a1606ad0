#pragma once

#include "protocol/RetCode.h"

#include <QDateTime>
#include <QList>
#include <QString>

class DeviceSession;

// Device operations over an open session. Each returns what the device answered; a broken
// exchange raises ExchangeError, as every exchange does.

// What a device operation came to.
struct OpResult {
    QString ret;  // the device's "Ret" ("100" for a request that was not waited for)
    QString text; // for the user: the success text, or RetText of a refusal
    bool ok() const { return IsSuccess(ret); }
};

// Restarts the device ("Set Reboot"). On success the caller ends the session.
OpResult Reboot(DeviceSession& session);

// The same as an operation: "Время установлено " and the time sent on success.
OpResult SetDeviceTime(DeviceSession& session, const QDateTime& localTime);

// Changes the password of `user` ("Set Pass"): both passwords go as their hashes.
OpResult ChangePassword(DeviceSession& session, const QString& user, const QString& oldPassword,
                        const QString& newPassword);

// Factory reset groups, in the order the check list offers them.
enum class ResetGroup {
    General,
    Account,
    NetCommon,
    NetServer,
    Alarm,
    Record,
    Preview,
    CommPtz,
    Encode,      // single-channel cameras only
    CameraPARAM, // single-channel cameras only
};
struct ResetGroupDef {
    ResetGroup group;
    const char* caption; // UTF-8, as the check list shows it (source text of the
                         // "Maintenance" translation context)
    const char* member;  // the request member set to true
};
// The groups offered to a device with this many channels (8 for a recorder, 10 for a camera).
QList<ResetGroupDef> ResetGroupsFor(int channels);
// The "Set Reset" request with the chosen groups true.
QString FactoryResetText(const QList<ResetGroup>& groups, const QString& sessionId);
// A network reset on a device not at the factory address answers, if ever, from elsewhere.
bool ResetWaitsForReply(const QList<ResetGroup>& groups, const QString& listedAddress);
// Sends the reset; "100" without a reply when none is awaited. Success text
// "Настройки сброшены".
OpResult FactoryReset(DeviceSession& session, const QList<ResetGroup>& groups,
                      const QString& listedAddress);
