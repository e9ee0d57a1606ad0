#pragma once

#include "session/SectionTable.h"

#include <QList>
#include <QString>
#include <QStringList>

class DeviceSession;

// The sections a page may ask for, in order, for this device: a recorder (more than one
// channel) has no per-camera encoding, picture-extension, fog and overlay sections. Whether
// each one is asked for is decided as the loader goes (already kept, capability flags,
// smart-encoding support).
QList<SectionId> LoadPlan(PageKind page, const TableString& device);
// The sections a recorder does not have per camera.
const QList<SectionId>& CameraOnlySections();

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
