/*
 * Decides which sections a page loads, fetches them into the device record and sends a page's save
 * requests. LoadPlan filters the shared section table by page and by camera or recorder;
 * LoadPageSections walks that plan, treats the location, smart-encoding and Wi-Fi sections
 * specially, and stores what the device gives through Fetch. SendWrites runs a save's requests in
 * order and folds the answers into one SaveOutcome.
 */
#include "pages/Sections.h"

#include "protocol/JsonText.h"
#include "protocol/RetCode.h"
#include "session/DeviceClock.h"
#include "session/DeviceSession.h"

// Asks for the named ability list and picks the channel's entry by index; value() gives an empty
// string for a channel past the list's end.
QString ChannelAbility(DeviceSession& session, const QString& name, int channel) {
    const QString full = QStringLiteral("ChannelSystemFunction@") + name;
    const QString reply = session.NamedRequest(full, QString::fromLatin1(MsgId::ChannelAbility));
    return JsonListToStrings(JsonField(reply, QString(), QString(), full, QString()))
        .value(channel);
}

bool SmartSupport(DeviceSession& session, const TableString& device, int channel,
                  const QString& name) {
    // Only a device with exactly one channel counts as a camera; the flag checked is the feature's
    // own for a camera and "SmartEncodeDigital" for anything else.
    const bool camera = device.Channel == 1;
    if (!Flag(device, camera ? name : QStringLiteral("SmartEncodeDigital")))
        return false;
    if (device.Channel <= 1)
        return true;
    return ChannelAbility(session, name, channel) == QLatin1String("1");
}

const QList<SectionId>& CameraOnlySections() {
    static const QList<SectionId> ids = {SectionId::AVEncEncode, SectionId::AVEncEncodeStaticParam,
                                         SectionId::CameraParamEx, SectionId::CameraClearFog,
                                         SectionId::AVEncVideoWidget};
    return ids;
}

QList<SectionId> LoadPlan(PageKind page, const TableString& device) {
    const QList<SectionId>& cameraOnly = CameraOnlySections();
    QList<SectionId> plan;
    for (const SectionDef& s : SectionTable()) {
        if (s.page != page)
            continue;
        // Any channel count other than one, zero included, drops the camera-only sections.
        if (device.Channel != 1 && cameraOnly.contains(s.id))
            continue;
        plan << s.id;
    }
    return plan;
}

namespace {

// Fetches one section and keeps it; true when the device gave it.
bool Fetch(DeviceSession& session, TableString& device, SectionId id, int channel,
           PageLoadHooks& hooks) {
    const QString name = SectionName(id, device, channel);
    // A camera lists its encoding choices among its abilities.
    const bool ability = id == SectionId::EncodeCapability && device.Channel == 1;
    const DeviceSession::Section got =
        session.GetSection(name, QString::fromLatin1(ability ? MsgId::Ability : MsgId::ConfigGet));
    // A refusal leaves the kept text empty, so Wanted asks for it again on the next load.
    if (!IsSuccess(got.ret))
        return false;
    Kept(device, id) = got.object;
    hooks.SectionLoaded(id);
    return true;
}

bool Wanted(const TableString& device, SectionId id) {
    const SectionDef& s = Section(id);
    // An empty flag name means the section needs no capability flag.
    return Kept(device, id).isEmpty() &&
           (*s.flag == '\0' || Flag(device, QString::fromLatin1(s.flag)));
}

} // namespace

void LoadPageSections(PageKind page, DeviceSession& session, TableString& device, int channel,
                      PageLoadHooks& hooks) {
    for (const SectionId id : LoadPlan(page, device)) {
        switch (id) {
        case SectionId::GeneralLocation:
            // Tested on its own kept text rather than through Wanted, so no capability flag
            // applies; the language list is requested and reported before the section itself.
            if (device.General_Location.isEmpty()) {
                const QString reply = session.NamedRequest(QStringLiteral("MultiLanguage"),
                                                           QString::fromLatin1(MsgId::Ability));
                hooks.LanguagesLoaded(JsonListToStrings(JsonField(
                    reply, QString(), QString(), QStringLiteral("MultiLanguage"), QString())));
                Fetch(session, device, id, channel, hooks);
            }
            break;
        case SectionId::SmartH264V2:
            if (Wanted(device, id) &&
                SmartSupport(session, device, channel, QStringLiteral("SmartH264V2")))
                Fetch(session, device, id, channel, hooks);
            break;
        case SectionId::SmartH264:
            // The older smart encoding is asked for only when no SmartH264V2 text is kept.
            if (Wanted(device, id) && device.AVEnc_SmartH264V2.isEmpty() &&
                SmartSupport(session, device, channel, QStringLiteral("SmartH264")))
                Fetch(session, device, id, channel, hooks);
            break;
        case SectionId::Wifi:
            if (Wanted(device, id)) {
                // The Wi-Fi DHCP section follows whether or not this fetch succeeded, and without
                // a Wanted check of its own.
                Fetch(session, device, id, channel, hooks);
                // The Wi-Fi DHCP switch comes with every Wi-Fi attempt.
                if (Flag(device, QStringLiteral("NetDHCP")))
                    Fetch(session, device, SectionId::NetDHCPWifi, channel, hooks);
            }
            break;
        case SectionId::NetDHCPWifi:
            break; // asked for together with the Wi-Fi section
        default:
            if (Wanted(device, id))
                Fetch(session, device, id, channel, hooks);
        }
    }
}

void SaveOutcome::Collect(const QString& section, const QString& ret) {
    // Once a refusal is held, later answers are ignored; R starts empty, so the first answer
    // always lands. Success, refusal A, success leaves R at A's code and F naming A's section; all
    // successes leave R at the last code and F empty.
    if (!R.isEmpty() && !IsSuccess(R))
        return;
    R = ret;
    if (!IsSuccess(R))
        F = section;
}

SaveResult SendWrites(DeviceSession& session, const QList<SectionWrite>& writes) {
    SaveResult result;
    for (const SectionWrite& w : writes) {
        switch (w.kind) {
        case SectionWrite::Kind::Set:
            result.outcome.Collect(w.name, session.SetSection(w.name, w.text));
            break;
        case SectionWrite::Kind::TimeSetting:
            result.outcome.Collect(w.name, SetDeviceTimeRet(session, w.text));
            break;
        case SectionWrite::Kind::AddressChange:
            // The device answers from its new address, if at all: nothing to wait for.
            session.SetSection(w.name, w.text, false);
            session.Disconnect();
            result.sessionEnded = true;
            return result;
        }
    }
    return result;
}
