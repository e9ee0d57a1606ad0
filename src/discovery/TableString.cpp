/*
 * Lists every configuration text of TableString as a pointer-to-member, so code can loop over all
 * texts instead of naming each one. ClearSessionTexts uses this list to empty what a session read,
 * keeping the one text the list needs.
 */
#include "TableString.h"

const QList<TableString::TextField>& TableString::TextFields() {
    using T = TableString;
    // This is built once, on first use. A new QString member must be added here in declaration
    // order, or loops over the fields will miss it.
    static const QList<TextField> fields = {
        &T::System_Function,
        &T::System_TimeZone,
        &T::General_Location,
        &T::General_AutoMaintain,
        &T::Simplify_Encode,
        &T::Encode_Capability,
        &T::AVEnc_Encode,
        &T::AVEnc_EncodeStaticParam,
        &T::AVEnc_SmartH264,
        &T::AVEnc_SmartH264V2,
        &T::AVEnc_VideoWidget,
        &T::Camera_Param,
        &T::Camera_ParamEx,
        &T::Camera_ClearFog,
        &T::NetWork_NetCommon_udp,
        &T::NetWork_NetCommon_tcp,
        &T::NetWork_OnlineUpgrade,
        &T::NetWork_Nat,
        &T::NetWork_IPAdaptive,
        &T::NetWork_NetDNS,
        &T::NetWork_NetDHCP_Lan,
        &T::NetWork_NetDHCP_Wifi,
        &T::NetWork_Wifi,
        &T::NetWork_NetNTP,
        &T::NetWork_PMS,
        &T::NetWork_RTSP,
        &T::Detect_MotionDetect,
        &T::Detect_LossDetect,
        &T::Detect_BlindDetect,
        &T::Detect_Analyze,
        &T::Detect_HumanDetection,
        &T::Alarm_LocalAlarm,
        &T::Alarm_NetIPConflict,
        &T::Alarm_NetAbort,
        &T::Storage_StorageFailure,
        &T::Storage_StorageLowSpace,
        &T::Storage_StorageNotExist,
    };
    return fields;
}

void TableString::ClearSessionTexts() {
    for (TextField f : TextFields())
        if (f != &TableString::NetWork_NetCommon_udp)
            (this->*f).clear();
}
