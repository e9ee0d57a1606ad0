#include "Sections.h"

#include "DeviceSession.h"
#include "JsonText.h"

const QList<SectionDef>& SectionTable() {
    using T = TableString;
    using P = PageKind;
    static const QList<SectionDef> table = {
        {1, P::System, "General.Location", false, &T::General_Location, ""},
        {2, P::System, "General.AutoMaintain", false, &T::General_AutoMaintain, ""},
        {3, P::System, "System.TimeZone", false, &T::System_TimeZone, "SupportTimeZone"},
        {4, P::System, "NetWork.OnlineUpgrade", false, &T::NetWork_OnlineUpgrade,
         "SupportCloudUpgrade"},
        {5, P::Camera, "AVEnc.Encode", false, &T::AVEnc_Encode, ""},
        {6, P::Camera, "AVEnc.EncodeStaticParam", false, &T::AVEnc_EncodeStaticParam, ""},
        {7, P::Camera, "Camera.ParamEx.[", true, &T::Camera_ParamEx, ""},
        {8, P::Camera, "Camera.ClearFog", false, &T::Camera_ClearFog, ""},
        {9, P::Camera, "AVEnc.VideoWidget", false, &T::AVEnc_VideoWidget, ""},
        {10, P::Camera, "Simplify.Encode", false, &T::Simplify_Encode, ""},
        {11, P::Camera, "EncodeCapability", false, &T::Encode_Capability, ""},
        {12, P::Camera, "AVEnc.SmartH264V2.[", true, &T::AVEnc_SmartH264V2, ""},
        {13, P::Camera, "AVEnc.SmartH264.[", true, &T::AVEnc_SmartH264, ""},
        {14, P::Camera, "Camera.Param.[", true, &T::Camera_Param, ""},
        {15, P::Network, "NetWork.NetCommon", false, &T::NetWork_NetCommon_tcp, ""},
        {16, P::Network, "NetWork.Wifi", false, &T::NetWork_Wifi, "NetWifi"},
        {17, P::Network, "NetWork.NetDHCP.[2]", false, &T::NetWork_NetDHCP_Wifi, "NetDHCP"},
        {18, P::Network, "NetWork.Nat", false, &T::NetWork_Nat, "NetNat"},
        {19, P::Network, "NetWork.IPAdaptive", false, &T::NetWork_IPAdaptive, "IPAdaptive"},
        {20, P::Network, "NetWork.NetDNS", false, &T::NetWork_NetDNS, "NetDNS"},
        {21, P::Network, "NetWork.NetDHCP.[0]", false, &T::NetWork_NetDHCP_Lan, "NetDHCP"},
        {22, P::Network, "NetWork.NetNTP", false, &T::NetWork_NetNTP, "NetNTP"},
        {23, P::Network, "NetWork.PMS", false, &T::NetWork_PMS, "NetPMS"},
        {24, P::Network, "NetWork.RTSP", false, &T::NetWork_RTSP, "NetRTSP"},
        {25, P::Network, "NetWork.OnlineUpgrade", false, &T::NetWork_OnlineUpgrade,
         "SupportCloudUpgrade"},
        {26, P::Alarm, "Detect.MotionDetect.[", true, &T::Detect_MotionDetect, "MotionDetect"},
        {27, P::Alarm, "Detect.LossDetect.[", true, &T::Detect_LossDetect, "LossDetect"},
        {28, P::Alarm, "Detect.BlindDetect.[", true, &T::Detect_BlindDetect, "BlindDetect"},
        {29, P::Alarm, "Detect.Analyze.[", true, &T::Detect_Analyze, "VideoAnalyze"},
        {30, P::Alarm, "Detect.HumanDetection.[", true, &T::Detect_HumanDetection, "HumanDection"},
        {31, P::Alarm, "Alarm.LocalAlarm.[0]", false, &T::Alarm_LocalAlarm, "AlarmConfig"},
        {32, P::Alarm, "Alarm.NetIPConflict", false, &T::Alarm_NetIPConflict, "NetIpConflict"},
        {33, P::Alarm, "Alarm.NetAbort", false, &T::Alarm_NetAbort, "NetAbort"},
        {34, P::Alarm, "Storage.StorageFailure", false, &T::Storage_StorageFailure,
         "StorageFailure"},
        {35, P::Alarm, "Storage.StorageLowSpace", false, &T::Storage_StorageLowSpace,
         "StorageLowSpace"},
        {36, P::Alarm, "Storage.StorageNotExist", false, &T::Storage_StorageNotExist,
         "StorageNotExist"},
    };
    return table;
}

const SectionDef& SectionByNo(int no) {
    return SectionTable().at(no - 1);
}

QString SectionName(const SectionDef& s, const TableString& device, int channel) {
    if (device.Channel != 1) {
        // A recorder's encoding and its abilities come per channel.
        if (s.no == 10)
            return QStringLiteral("NetUse.DigitalEncode.[%1]").arg(channel);
        if (s.no == 11)
            return QStringLiteral("NetUse.DigitalAbility.[%1]").arg(channel);
    }
    QString name = QString::fromLatin1(s.name);
    if (s.perChannel)
        name += QString::number(channel) + u']';
    return name;
}

bool Flag(const TableString& device, const QString& name) {
    return JsonField(device.System_Function, QString(), QString(), name, QString()) ==
           QLatin1String("true");
}

QString ChannelAbility(DeviceSession& session, const QString& name, int channel) {
    const QString full = QStringLiteral("ChannelSystemFunction@") + name;
    const QString reply = session.NamedRequest(full, QString::fromLatin1(MsgId::ChannelAbility));
    return JsonListToStrings(JsonField(reply, QString(), QString(), full, QString()))
        .value(channel);
}

bool SmartSupport(DeviceSession& session, const TableString& device, int channel,
                  const QString& name) {
    const bool camera = device.Channel == 1;
    if (!Flag(device, camera ? name : QStringLiteral("SmartEncodeDigital")))
        return false;
    if (device.Channel <= 1)
        return true;
    return ChannelAbility(session, name, channel) == QLatin1String("1");
}

namespace {

// Fetches one section and keeps it; true when the device gave it.
bool Fetch(DeviceSession& session, TableString& device, const SectionDef& s, int channel,
           PageLoadHooks& hooks) {
    const QString name = SectionName(s, device, channel);
    const bool ability = s.no == 11 && device.Channel == 1;
    const DeviceSession::Section got =
        session.GetSection(name, QString::fromLatin1(ability ? MsgId::Ability : MsgId::ConfigGet));
    if (got.ret != QLatin1String("100"))
        return false;
    device.*s.field = got.object;
    hooks.SectionLoaded(s.no);
    return true;
}

bool Wanted(const TableString& device, const SectionDef& s) {
    return (device.*s.field).isEmpty() &&
           (*s.flag == '\0' || Flag(device, QString::fromLatin1(s.flag)));
}

} // namespace

void LoadPageSections(PageKind page, DeviceSession& session, TableString& device, int channel,
                      PageLoadHooks& hooks) {
    for (const SectionDef& s : SectionTable()) {
        if (s.page != page)
            continue;
        switch (s.no) {
        case 1:
            if (device.General_Location.isEmpty()) {
                const QString reply = session.NamedRequest(QStringLiteral("MultiLanguage"),
                                                           QString::fromLatin1(MsgId::Ability));
                hooks.LanguagesLoaded(JsonListToStrings(JsonField(
                    reply, QString(), QString(), QStringLiteral("MultiLanguage"), QString())));
                Fetch(session, device, s, channel, hooks);
            }
            continue;
        case 5:
        case 6:
        case 7:
        case 8:
        case 9:
            if (device.Channel == 1 && Wanted(device, s))
                Fetch(session, device, s, channel, hooks);
            continue;
        case 12:
            if (Wanted(device, s) &&
                SmartSupport(session, device, channel, QStringLiteral("SmartH264V2")))
                Fetch(session, device, s, channel, hooks);
            continue;
        case 13:
            if (Wanted(device, s) && device.AVEnc_SmartH264V2.isEmpty() &&
                SmartSupport(session, device, channel, QStringLiteral("SmartH264")))
                Fetch(session, device, s, channel, hooks);
            continue;
        case 16:
            if (Wanted(device, s)) {
                Fetch(session, device, s, channel, hooks);
                // The Wi-Fi DHCP switch comes with every Wi-Fi attempt.
                if (Flag(device, QStringLiteral("NetDHCP")))
                    Fetch(session, device, SectionByNo(17), channel, hooks);
            }
            continue;
        case 17:
            continue;
        default:
            if (Wanted(device, s))
                Fetch(session, device, s, channel, hooks);
        }
    }
}

void SaveOutcome::Collect(const QString& section, const QString& ret) {
    if (!R.isEmpty() && R != QLatin1String("100"))
        return;
    R = ret;
    if (R != QLatin1String("100"))
        F = section;
}
