#pragma once

#include "TableString.h"

#include <QList>
#include <QString>
#include <QStringList>

class DeviceSession;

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

// The sections a page may ask for, in order, for this device: a recorder (more than one
// channel) has no per-camera encoding, picture-extension, fog and overlay sections. Whether
// each one is asked for is decided as the loader goes (already kept, capability flags,
// smart-encoding support).
QList<SectionId> LoadPlan(PageKind page, const TableString& device);

// What the loader tells the window while it works.
class PageLoadHooks {
public:
    virtual ~PageLoadHooks() = default;
    // The section was just stored in the device record: fill its controls.
    virtual void SectionLoaded(SectionId id) = 0;
    // The device's own language list, asked for before "General.Location".
    virtual void LanguagesLoaded(const QStringList& languages) = 0;
};

// Fetches every section of `page` that is not kept yet and may be asked for, in order,
// storing each one that the device gives ("Ret" 100) and reporting it. A refused section
// stays empty and is asked again next time. Exchange and conversion errors propagate.
void LoadPageSections(PageKind page, DeviceSession& session, TableString& device, int channel,
                      PageLoadHooks& hooks);

// Whether the device supports smart encoding "SmartH264V2" or "SmartH264" on a channel
// (a recorder is asked per channel).
bool SmartSupport(DeviceSession& session, const TableString& device, int channel,
                  const QString& name);

// A per-channel ability list entry ("ChannelSystemFunction@" + name), "" when absent.
QString ChannelAbility(DeviceSession& session, const QString& name, int channel);

// Collects the results of the sections a save sends: the first refusal, or the last
// result when there was none.
struct SaveOutcome {
    QString R; // result code
    QString F; // the section that produced a refusal
    void Collect(const QString& section, const QString& ret);
};

// One request of a page save, in the order the page sends them.
struct SectionWrite {
    enum class Kind {
        Set,           // the kept text sent whole with the configuration set
        TimeSetting,   // the PC's time ("OPTimeSetting"); `text` is the time
        AddressChange, // the configuration set without waiting; the session ends after it
    };
    Kind kind = Kind::Set;
    QString name; // the section's name as sent ("Camera.Param.[0]")
    QString text;
};

// What a page's save sequence came to.
struct SaveResult {
    SaveOutcome outcome;
    bool sessionEnded = false; // an address change was sent and the session closed
};

// Sends the writes in order on the session; refusals do not stop the sequence, an address
// change ends it (and the session). Exchange errors propagate.
SaveResult SendWrites(DeviceSession& session, const QList<SectionWrite>& writes);
