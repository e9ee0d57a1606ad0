/*
 * Formats, sets and reads the device clock over a DeviceSession: the set goes as an operation
 * request ("AA05") carrying the time text as given, the read as a config get ("1204") of
 * "OPTimeSetting".
 */
#include "session/DeviceClock.h"

#include "protocol/JsonText.h"
#include "protocol/Packet.h"
#include "protocol/RetCode.h"
#include "session/DeviceSession.h"

QString DeviceTimeText(const QDateTime& localTime) {
    return localTime.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}

QString SetDeviceTimeRet(DeviceSession& session, const QString& time) {
    const QString json =
        QStringLiteral(
            "{ \"Name\" : \"OPTimeSetting\", \"OPTimeSetting\" : \"%1\", \"SessionID\" : \"%2\" }")
            .arg(time, session.SessionId());
    return RetOf(session.Request(QStringLiteral("Set OPTimeSetting"), json,
                                 QString::fromLatin1(MsgId::Operation)));
}

DeviceTimeReading ReadDeviceTime(DeviceSession& session) {
    const QString name = QStringLiteral("OPTimeSetting");
    const QString reply = session.NamedRequest(name, QString::fromLatin1(MsgId::ConfigGet));
    DeviceTimeReading r;
    r.ret = RetOf(reply);
    // The time is taken only on success, so a refusal leaves it empty beside the refusing "Ret".
    if (IsSuccess(r.ret))
        r.time = KeyValue(reply, "OPTimeSetting");
    return r;
}
