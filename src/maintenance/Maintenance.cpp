/*
 * Carries out single maintenance operations on a logged-in session: reboot, clock setting,
 * password change and a factory reset of chosen setting groups. Each builds its JSON request with
 * the session's ID, sends it and turns the reply's "Ret" into an OpResult through Outcome.
 * ResetGroupsFor lists the groups a reset can offer, and FactoryResetText marks the chosen ones in
 * a request where every group starts false.
 */
#include "maintenance/Maintenance.h"

#include "protocol/JsonText.h"
#include "protocol/Packet.h"
#include "protocol/PasswordHash.h"
#include "protocol/RetText.h"
#include "session/DeviceClock.h"
#include "session/DeviceSession.h"

#include <QCoreApplication>

namespace {

QString Quoted(const char* key, const QString& value) {
    return QStringLiteral("\"%1\" : \"%2\"").arg(QLatin1String(key), value);
}

// A success gets the operation's own text; any other Ret, an empty one included, goes through
// RefusalText.
OpResult Outcome(const QString& ret, const QString& successText) {
    return {ret, IsSuccess(ret) ? successText : RefusalText(ret)};
}

QString Operation(DeviceSession& session, const QString& caption, const QString& json) {
    return RetOf(session.Request(caption, json, QString::fromLatin1(MsgId::Operation)));
}

} // namespace

OpResult Reboot(DeviceSession& session) {
    const QString json =
        QStringLiteral(
            "{ \"Name\" : \"OPMachine\", \"OPMachine\" : { \"Action\" : \"Reboot\" }, ") +
        Quoted("SessionID", session.SessionId()) + QStringLiteral(" }");
    return Outcome(Operation(session, QStringLiteral("Set Reboot"), json),
                   QCoreApplication::translate("Maintenance", "Устройство перезагружено"));
}

// The same time text goes to the device and into the success message.
OpResult SetDeviceTime(DeviceSession& session, const QDateTime& localTime) {
    const QString time = DeviceTimeText(localTime);
    return Outcome(SetDeviceTimeRet(session, time),
                   QCoreApplication::translate("Maintenance", "Время установлено %1").arg(time));
}

// Both passwords go only as PasswordHash values, and this request uses the SetPassword message ID,
// not Operation.
OpResult ChangePassword(DeviceSession& session, const QString& user, const QString& oldPassword,
                        const QString& newPassword) {
    const QString json = QStringLiteral("{ \"EncryptType\" : \"MD5\", ") +
                         Quoted("NewPassWord", PasswordHash(newPassword)) + QStringLiteral(", ") +
                         Quoted("PassWord", PasswordHash(oldPassword)) + QStringLiteral(", ") +
                         Quoted("SessionID", session.SessionId()) + QStringLiteral(", ") +
                         Quoted("UserName", user) + QStringLiteral(" }");
    const QString ret = RetOf(
        session.Request(QStringLiteral("Set Pass"), json, QString::fromLatin1(MsgId::SetPassword)));
    return Outcome(ret, QCoreApplication::translate("Maintenance", "Пароль успешно изменен"));
}

// Eight groups are always listed, and exactly one channel adds Encode and CameraPARAM: 1 gives ten
// groups, 4 gives eight. The names are only marked for translation here; "PTZ" is not marked.
QList<ResetGroupDef> ResetGroupsFor(int channels) {
    using G = ResetGroup;
    QList<ResetGroupDef> groups = {
        {G::General, QT_TRANSLATE_NOOP("Maintenance", "Общие"), "General"},
        {G::Account, QT_TRANSLATE_NOOP("Maintenance", "Пользователи"), "Account"},
        {G::NetCommon, QT_TRANSLATE_NOOP("Maintenance", "Сеть"), "NetCommon"},
        {G::NetServer, QT_TRANSLATE_NOOP("Maintenance", "Сетевые службы"), "NetServer"},
        {G::Alarm, QT_TRANSLATE_NOOP("Maintenance", "Настройки тревоги"), "Alarm"},
        {G::Record, QT_TRANSLATE_NOOP("Maintenance", "Запись"), "Record"},
        {G::Preview, QT_TRANSLATE_NOOP("Maintenance", "Дисплей"), "Preview"},
        {G::CommPtz, "PTZ", "CommPtz"},
    };
    if (channels == 1) {
        groups.append({G::Encode, QT_TRANSLATE_NOOP("Maintenance", "Компрессия"), "Encode"});
        groups.append(
            {G::CameraPARAM, QT_TRANSLATE_NOOP("Maintenance", "Настройки камеры"), "CameraPARAM"});
    }
    return groups;
}

// The loop walks the full ten-group list so that any chosen group can be set; Factory, which no
// group names, stays false. Choosing Account and Record sets just those two to true.
QString FactoryResetText(const QList<ResetGroup>& groups, const QString& sessionId) {
    QString config = QStringLiteral(
        "\"OPDefaultConfig\" : { \"Account\" : false, \"Alarm\" : false, \"CameraPARAM\" : false, "
        "\"CommPtz\" : false, \"Encode\" : false, \"Factory\" : false, \"General\" : false, "
        "\"NetCommon\" : false, \"NetServer\" : false, \"Preview\" : false, \"Record\" : false }");
    for (const ResetGroupDef& g : ResetGroupsFor(1))
        if (groups.contains(g.group))
            SetKeyValue(config, g.member, QStringLiteral("true"));
    return QStringLiteral("{ \"Name\" : \"OPDefaultConfig\", ") + config + QStringLiteral(", ") +
           Quoted("SessionID", sessionId) + QStringLiteral(" }");
}

// Any choice without NetCommon waits; one with NetCommon waits only when the listed address equals
// the fixed one, compared case-insensitively.
bool ResetWaitsForReply(const QList<ResetGroup>& groups, const QString& listedAddress) {
    return !groups.contains(ResetGroup::NetCommon) ||
           listedAddress.compare(QStringLiteral("192.168.1.10"), Qt::CaseInsensitive) == 0;
}

OpResult FactoryReset(DeviceSession& session, const QList<ResetGroup>& groups,
                      const QString& listedAddress) {
    const bool wait = ResetWaitsForReply(groups, listedAddress);
    const QByteArray reply =
        session.Exchange(QStringLiteral("Set Reset"), FactoryResetText(groups, session.SessionId()),
                         QString::fromLatin1(MsgId::Operation), wait);
    // Without a wait the reply is not read and Ret::Success's number stands in, so the success
    // text shows without the device confirming it.
    const QString ret = wait ? RetOf(DeviceText(reply)) : QString::number(int(Ret::Success));
    return Outcome(ret, QCoreApplication::translate("Maintenance", "Настройки сброшены"));
}
