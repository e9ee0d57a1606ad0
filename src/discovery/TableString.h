#pragma once

#include <QList>
#include <QString>

// One device as a session or a search sees it: its tick, its channel count, its
// search-result text and its configuration objects, each kept as the member text the
// device sent ("name" : { ... }), empty until read. The device list keeps only the tick
// and the search-result text of each device (see DeviceListModel).
struct TableString {
    // How a device came into the list.
    enum class Found : quint8 { Unknown, Broadcast, Range, ListFile, Hand };

    bool check = false;
    int Channel = 0;
    QString System_Function;
    QString System_TimeZone;
    QString General_Location;
    QString General_AutoMaintain;
    QString Simplify_Encode;
    QString Encode_Capability;
    QString AVEnc_Encode;
    QString AVEnc_EncodeStaticParam;
    QString AVEnc_SmartH264;
    QString AVEnc_SmartH264V2;
    QString AVEnc_VideoWidget;
    QString Camera_Param;
    QString Camera_ParamEx;
    QString Camera_ClearFog;
    QString NetWork_NetCommon_udp;
    QString NetWork_NetCommon_tcp;
    QString NetWork_OnlineUpgrade;
    QString NetWork_Nat;
    QString NetWork_IPAdaptive;
    QString NetWork_NetDNS;
    QString NetWork_NetDHCP_Lan;
    QString NetWork_NetDHCP_Wifi;
    QString NetWork_Wifi;
    QString NetWork_NetNTP;
    QString NetWork_PMS;
    QString NetWork_RTSP;
    QString Detect_MotionDetect;
    QString Detect_LossDetect;
    QString Detect_BlindDetect;
    QString Detect_Analyze;
    QString Detect_HumanDetection;
    QString Alarm_LocalAlarm;
    QString Alarm_NetIPConflict;
    QString Alarm_NetAbort;
    QString Storage_StorageFailure;
    QString Storage_StorageLowSpace;
    QString Storage_StorageNotExist;
    Found found = Found::Unknown;
    QString foundVia; // the adapter a broadcast reply came in by, or the range asked

    // Every text field, in declaration order.
    using TextField = QString TableString::*;
    static const QList<TextField>& TextFields();
};
