#pragma once

#include "TableString.h"

#include <QList>
#include <QString>
#include <QStringList>

class DeviceSession;

// The configuration pages that show device sections.
enum class PageKind { System, Camera, Network, Alarm, Other };

// One configuration section of a page, as the loader fetches it.
struct SectionDef {
    int no; // the loader's order
    PageKind page;
    const char* name;            // fixed name, or the base of a per-channel name ("Camera.Param.[")
    bool perChannel;             // the channel index and "]" follow the base
    QString TableString::*field; // where the section's text is kept
    const char* flag;            // capability flag that must hold; empty: none
};

const QList<SectionDef>& SectionTable();
const SectionDef& SectionByNo(int no);

// The name a section is requested and kept under for this device and channel index.
QString SectionName(const SectionDef& s, const TableString& device, int channel);

// A capability flag of the device: its "SystemFunction" key reads "true".
bool Flag(const TableString& device, const QString& name);

// What the loader tells the window while it works.
class PageLoadHooks {
public:
    virtual ~PageLoadHooks() = default;
    // The section `no` was just stored in the device record: fill its controls.
    virtual void SectionLoaded(int no) = 0;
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
