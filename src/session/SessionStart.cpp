/*
 * Opens a device session in a fixed order. It logs in, takes the keep-alive interval and channel
 * count from the login answer, and hands them to the optional callback before any section is read,
 * so the caller can act on a live session while the rest loads. It then reads the abilities into
 * the device record, the system info, the TV standard, the LAN section when the record has none,
 * and the RTSP section when the abilities allow it. SupportedAbilities later scans the kept
 * abilities text for keys set to true.
 */
#include "session/SessionStart.h"

#include "protocol/JsonText.h"
#include "protocol/Packet.h"
#include "protocol/RetCode.h"
#include "session/SectionTable.h"

DeviceIdentity StartSession(DeviceSession& session, const QString& user, const QString& password,
                            TableString& device,
                            const std::function<void(const DeviceIdentity&)>& loggedIn) {
    DeviceIdentity id;
    id.login = OpenLogin(session, user, password);
    id.loggedIn = IsSuccess(id.login.ret);
    if (!id.loggedIn)
        return id;
    // With no AliveInterval the interval is 10 seconds; otherwise the text goes through
    // ValueToInt.
    id.keepAliveSeconds =
        id.login.aliveInterval.isEmpty() ? 10 : ValueToInt(id.login.aliveInterval);
    id.channels = id.login.channelNum.isEmpty() ? 0 : ValueToInt(id.login.channelNum);
    // The count is stored in the record before the callback and before SectionName runs below,
    // since both read it from the record.
    device.Channel = id.channels;
    if (loggedIn)
        loggedIn(id);

    const DeviceSession::Section abilities = session.GetSection(
        QString::fromLatin1(SectionNames::Abilities), QString::fromLatin1(MsgId::Ability));
    // On a failed read System_Function keeps whatever text it held before, and the RTSP check
    // below reads that text.
    if (IsSuccess(abilities.ret))
        device.System_Function = abilities.object;

    const QString info =
        session.NamedRequest(QStringLiteral("SystemInfo"), QString::fromLatin1(MsgId::SystemInfo));
    if (IsSuccess(RetOf(info))) {
        id.infoRead = true;
        id.softwareVersion = KeyValue(info, "SoftWareVersion", "SystemInfo");
        id.buildTime = KeyValue(info, "BuildTime", "SystemInfo");
        id.hardware = KeyValue(info, "HardWare", "SystemInfo");
        id.serialNo = KeyValue(info, "SerialNo");
        if (const QString runTime = KeyValue(info, "DeviceRunTime"); !runTime.isEmpty())
            id.runTime = RunTimeText(runTime);
    }

    // The location is read again by the System page; only the TV standard is taken now.
    const DeviceSession::Section location =
        session.GetSection(SectionName(SectionId::GeneralLocation, device, 0));
    if (IsSuccess(location.ret))
        id.videoFormat = KeyValue(location.object, "VideoFormat");

    // A kept LAN text is never overwritten, and netCommonRead stays false in that case.
    if (device.NetWork_NetCommon_tcp.isEmpty()) {
        const DeviceSession::Section net =
            session.GetSection(SectionName(SectionId::NetCommon, device, 0));
        if (IsSuccess(net.ret)) {
            device.NetWork_NetCommon_tcp = net.object;
            id.netCommonRead = true;
        }
    }
    // This has to come after the abilities read, because Flag looks in System_Function for the
    // "NetRTSP" key.
    if (Flag(device, QStringLiteral("NetRTSP"))) {
        const DeviceSession::Section rtsp =
            session.GetSection(SectionName(SectionId::RTSP, device, 0));
        if (IsSuccess(rtsp.ret)) {
            device.NetWork_RTSP = rtsp.object;
            id.rtspRead = true;
        }
    }
    return id;
}

QStringList SupportedAbilities(const TableString& device) {
    QStringList supported;
    const QString& body = device.System_Function;
    qsizetype at = 0;
    // Matches only the exact spacing of quote, space, colon, space, true. For `{ "A" : true, "B" :
    // false }` it finds the quote that closes A, steps back to the quote that opens it and takes
    // A. It then moves 8 characters, the length of the match, past it.
    while ((at = body.indexOf(QStringLiteral("\" : true"), at)) >= 0) {
        const qsizetype start = body.lastIndexOf(u'"', at - 1);
        supported << body.mid(start + 1, at - start - 1);
        at += 8;
    }
    return supported;
}
