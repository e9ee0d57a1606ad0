/*
 * Holds a static table of configuration sections and looks rows up by SectionId. Each row gives
 * the page, the section name, whether a channel number completes the name, the TableString member
 * that keeps the section's text, and one more text. SectionName builds the name sent to the
 * device, and Kept reaches the kept text through the member pointer. ChannelSections lists the
 * sections that ForgetChannelSections clears.
 */
#include "session/SectionTable.h"

#include "protocol/JsonText.h"

// Row order must follow SectionId values, the first row matching value 1, because Section indexes
// the list by int(id) - 1; a new id needs its row at the matching place. SystemOnlineUpgrade and
// NetworkOnlineUpgrade share both the name and the kept member, so they read and write the same
// text.
const QList<SectionDef>& SectionTable() {
    using T = TableString;
    using P = PageKind;
    using S = SectionId;
    // clang-format off
    static const QList<SectionDef> table = {
        {S::GeneralLocation, P::System, "General.Location", false, &T::General_Location, ""},
        {S::GeneralAutoMaintain, P::System, "General.AutoMaintain", false, &T::General_AutoMaintain, ""},
        {S::SystemTimeZone, P::System, "System.TimeZone", false, &T::System_TimeZone, "SupportTimeZone"},
        {S::SystemOnlineUpgrade, P::System, "NetWork.OnlineUpgrade", false, &T::NetWork_OnlineUpgrade, "SupportCloudUpgrade"},
        {S::AVEncEncode, P::Camera, "AVEnc.Encode", false, &T::AVEnc_Encode, ""},
        {S::AVEncEncodeStaticParam, P::Camera, "AVEnc.EncodeStaticParam", false, &T::AVEnc_EncodeStaticParam, ""},
        {S::CameraParamEx, P::Camera, "Camera.ParamEx.[", true, &T::Camera_ParamEx, ""},
        {S::CameraClearFog, P::Camera, "Camera.ClearFog", false, &T::Camera_ClearFog, ""},
        {S::AVEncVideoWidget, P::Camera, "AVEnc.VideoWidget", false, &T::AVEnc_VideoWidget, ""},
        {S::SimplifyEncode, P::Camera, "Simplify.Encode", false, &T::Simplify_Encode, ""},
        {S::EncodeCapability, P::Camera, "EncodeCapability", false, &T::Encode_Capability, ""},
        {S::SmartH264V2, P::Camera, "AVEnc.SmartH264V2.[", true, &T::AVEnc_SmartH264V2, ""},
        {S::SmartH264, P::Camera, "AVEnc.SmartH264.[", true, &T::AVEnc_SmartH264, ""},
        {S::CameraParam, P::Camera, "Camera.Param.[", true, &T::Camera_Param, ""},
        {S::NetCommon, P::Network, "NetWork.NetCommon", false, &T::NetWork_NetCommon_tcp, ""},
        {S::Wifi, P::Network, "NetWork.Wifi", false, &T::NetWork_Wifi, "NetWifi"},
        {S::NetDHCPWifi, P::Network, "NetWork.NetDHCP.[2]", false, &T::NetWork_NetDHCP_Wifi, "NetDHCP"},
        {S::Nat, P::Network, "NetWork.Nat", false, &T::NetWork_Nat, "NetNat"},
        {S::IPAdaptive, P::Network, "NetWork.IPAdaptive", false, &T::NetWork_IPAdaptive, "IPAdaptive"},
        {S::NetDNS, P::Network, "NetWork.NetDNS", false, &T::NetWork_NetDNS, "NetDNS"},
        {S::NetDHCPLan, P::Network, "NetWork.NetDHCP.[0]", false, &T::NetWork_NetDHCP_Lan, "NetDHCP"},
        {S::NetNTP, P::Network, "NetWork.NetNTP", false, &T::NetWork_NetNTP, "NetNTP"},
        {S::PMS, P::Network, "NetWork.PMS", false, &T::NetWork_PMS, "NetPMS"},
        {S::RTSP, P::Network, "NetWork.RTSP", false, &T::NetWork_RTSP, "NetRTSP"},
        {S::NetworkOnlineUpgrade, P::Network, "NetWork.OnlineUpgrade", false, &T::NetWork_OnlineUpgrade, "SupportCloudUpgrade"},
        {S::MotionDetect, P::Alarm, "Detect.MotionDetect.[", true, &T::Detect_MotionDetect, "MotionDetect"},
        {S::LossDetect, P::Alarm, "Detect.LossDetect.[", true, &T::Detect_LossDetect, "LossDetect"},
        {S::BlindDetect, P::Alarm, "Detect.BlindDetect.[", true, &T::Detect_BlindDetect, "BlindDetect"},
        {S::Analyze, P::Alarm, "Detect.Analyze.[", true, &T::Detect_Analyze, "VideoAnalyze"},
        {S::HumanDetection, P::Alarm, "Detect.HumanDetection.[", true, &T::Detect_HumanDetection, "HumanDection"},
        {S::LocalAlarm, P::Alarm, "Alarm.LocalAlarm.[0]", false, &T::Alarm_LocalAlarm, "AlarmConfig"},
        {S::NetIPConflict, P::Alarm, "Alarm.NetIPConflict", false, &T::Alarm_NetIPConflict, "NetIpConflict"},
        {S::NetAbort, P::Alarm, "Alarm.NetAbort", false, &T::Alarm_NetAbort, "NetAbort"},
        {S::StorageFailure, P::Alarm, "Storage.StorageFailure", false, &T::Storage_StorageFailure, "StorageFailure"},
        {S::StorageLowSpace, P::Alarm, "Storage.StorageLowSpace", false, &T::Storage_StorageLowSpace, "StorageLowSpace"},
        {S::StorageNotExist, P::Alarm, "Storage.StorageNotExist", false, &T::Storage_StorageNotExist, "StorageNotExist"},
    };
    // clang-format on
    return table;
}

const SectionDef& Section(SectionId id) {
    return SectionTable().at(int(id) - 1);
}

QString SectionName(SectionId id, const TableString& device, int channel) {
    // Only a device whose Channel is not 1 gets the two NetUse names, e.g. channel 3 gives
    // "NetUse.DigitalEncode.[3]"; on others these ids fall through to the table.
    if (device.Channel != 1) {
        // A recorder's encoding and its abilities come per channel.
        if (id == SectionId::SimplifyEncode)
            return QStringLiteral("NetUse.DigitalEncode.[%1]").arg(channel);
        if (id == SectionId::EncodeCapability)
            return QStringLiteral("NetUse.DigitalAbility.[%1]").arg(channel);
    }
    const SectionDef& s = Section(id);
    QString name = QString::fromLatin1(s.name);
    // Per-channel names end in ".[" and get the number and a bracket: "Camera.Param.[" with
    // channel 0 becomes "Camera.Param.[0]". Names with a fixed index, such as
    // "NetWork.NetDHCP.[2]", stay as they are and ignore channel.
    if (s.perChannel)
        name += QString::number(channel) + u']';
    return name;
}

// Returns a reference into device itself, so assigning to it changes the kept text.
QString& Kept(TableString& device, SectionId id) {
    return device.*Section(id).field;
}

const QString& Kept(const TableString& device, SectionId id) {
    return device.*Section(id).field;
}

const QList<SectionId>& ChannelSections() {
    // The ten sections whose text depends on the channel. SimplifyEncode and EncodeCapability are
    // here because SectionName gives them per-channel names on recorders.
    static const QList<SectionId> ids = {SectionId::SimplifyEncode, SectionId::EncodeCapability,
                                         SectionId::CameraParam,    SectionId::SmartH264,
                                         SectionId::SmartH264V2,    SectionId::MotionDetect,
                                         SectionId::LossDetect,     SectionId::BlindDetect,
                                         SectionId::Analyze,        SectionId::HumanDetection};
    return ids;
}

void ForgetChannelSections(TableString& device) {
    // Every other kept section is left as it is.
    for (const SectionId id : ChannelSections())
        Kept(device, id).clear();
}

bool Flag(const TableString& device, const QString& name) {
    // True only for the exact text "true"; any other value, or a missing one, gives false.
    return JsonField(device.System_Function, QString(), QString(), name, QString()) ==
           QLatin1String("true");
}
