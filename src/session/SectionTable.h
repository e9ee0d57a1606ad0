#pragma once

#include "discovery/TableString.h"

#include <QList>
#include <QString>

// Names of sections and abilities outside the pages' table.
namespace SectionNames {
constexpr const char* Abilities = "SystemFunction";
constexpr const char* RemoteDevices = "NetWork.RemoteDeviceV3"; // a recorder's digital channels
} // namespace SectionNames

// The configuration pages that show device sections.
enum class PageKind { System, Camera, Network, Alarm, Other };

// The configuration sections the pages load and save, in the loader's order.
enum class SectionId {
    GeneralLocation = 1,
    GeneralAutoMaintain,
    SystemTimeZone,
    SystemOnlineUpgrade, // "NetWork.OnlineUpgrade" as the System page asks for it
    AVEncEncode,
    AVEncEncodeStaticParam,
    CameraParamEx,
    CameraClearFog,
    AVEncVideoWidget,
    SimplifyEncode,   // a recorder's channel: "NetUse.DigitalEncode.[n]"
    EncodeCapability, // a recorder's channel: "NetUse.DigitalAbility.[n]"
    SmartH264V2,
    SmartH264,
    CameraParam,
    NetCommon,
    Wifi,
    NetDHCPWifi,
    Nat,
    IPAdaptive,
    NetDNS,
    NetDHCPLan,
    NetNTP,
    PMS,
    RTSP,
    NetworkOnlineUpgrade, // the same section as the Network page asks for it
    MotionDetect,
    LossDetect,
    BlindDetect,
    Analyze,
    HumanDetection,
    LocalAlarm,
    NetIPConflict,
    NetAbort,
    StorageFailure,
    StorageLowSpace,
    StorageNotExist,
};

// One configuration section of a page, as the loader fetches it.
struct SectionDef {
    SectionId id;
    PageKind page;
    const char* name;            // fixed name, or the base of a per-channel name ("Camera.Param.[")
    bool perChannel;             // the channel index and "]" follow the base
    QString TableString::*field; // where the section's text is kept
    const char* flag;            // capability flag that must hold; empty: none
};

const QList<SectionDef>& SectionTable();
const SectionDef& Section(SectionId id);

// The name a section is requested and kept under for this device and channel index.
QString SectionName(SectionId id, const TableString& device, int channel);

// The kept text of a section in the device record.
QString& Kept(TableString& device, SectionId id);
const QString& Kept(const TableString& device, SectionId id);

// The sections a recorder keeps for the channel on display: another channel needs them
// read again.
const QList<SectionId>& ChannelSections();
void ForgetChannelSections(TableString& device);

// A capability flag of the device: its "SystemFunction" key reads "true".
bool Flag(const TableString& device, const QString& name);
