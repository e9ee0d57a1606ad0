/*
 * Moves the System page's values between its controls and the kept location, auto-maintenance and
 * time-zone texts. ReadSystemSection gives the fields of one loaded section; SaveSystemPage writes
 * the values that are present into the kept texts and lists the set requests, with the PC's time
 * placed after the location when asked.
 */
#include "pages/SystemPage.h"

#include "pages/PageValues.h"
#include "protocol/JsonText.h"
#include "session/DeviceClock.h"

SystemValues ReadSystemSection(SectionId id, const TableString& d) {
    SystemValues v;
    // Any other section id gives a value with no field set.
    switch (id) {
    case SectionId::GeneralLocation:
        v.dateFormat = KeyValue(d.General_Location, "DateFormat");
        v.dateSeparator = KeyValue(d.General_Location, "DateSeparator");
        v.timeFormat = KeyValue(d.General_Location, "TimeFormat");
        v.videoFormat = KeyValue(d.General_Location, "VideoFormat");
        v.language = KeyValue(d.General_Location, "Language");
        break;
    case SectionId::GeneralAutoMaintain:
        v.autoRebootDay = KeyValue(d.General_AutoMaintain, "AutoRebootDay");
        v.autoRebootHour = KeyValue(d.General_AutoMaintain, "AutoRebootHour");
        break;
    case SectionId::SystemTimeZone:
        // The shown offset comes from the inverted minutes: "-180" becomes "+03:00".
        v.timeZone = TimeZoneText(KeyValue(d.System_TimeZone, "timeMin"));
        break;
    default:
        break;
    }
    return v;
}

namespace {

void Write(QString& text, const char* key, const std::optional<QString>& value) {
    if (value)
        SetKeyValue(text, key, *value);
}

} // namespace

QList<SectionWrite> SaveSystemPage(TableString& d, const SystemValues& v, bool syncTime,
                                   const QDateTime& now) {
    // Converted before any kept text is touched, so a bad time zone throws with the record
    // unchanged.
    const std::optional<QString> timeMin =
        v.timeZone ? std::optional<QString>(TimeMinText(*v.timeZone)) : std::nullopt;

    QList<SectionWrite> writes;
    // Takes the kept text as it stands after the Write calls before it, skips a section never
    // read, and names sections for channel 0.
    auto send = [&writes, &d](SectionId id) {
        if (!Kept(d, id).isEmpty())
            writes.append({SectionWrite::Kind::Set, SectionName(id, d, 0), Kept(d, id)});
    };
    Write(d.General_Location, "DateFormat", v.dateFormat);
    Write(d.General_Location, "DateSeparator", v.dateSeparator);
    Write(d.General_Location, "TimeFormat", v.timeFormat);
    Write(d.General_Location, "VideoFormat", v.videoFormat);
    Write(d.General_Location, "Language", v.language);
    send(SectionId::GeneralLocation);

    if (syncTime)
        writes.append({SectionWrite::Kind::TimeSetting, QStringLiteral("OPTimeSetting"),
                       DeviceTimeText(now)});

    Write(d.General_AutoMaintain, "AutoRebootDay", v.autoRebootDay);
    Write(d.General_AutoMaintain, "AutoRebootHour", v.autoRebootHour);
    send(SectionId::GeneralAutoMaintain);

    // The time zone goes out only when one was given; the location and maintenance sections go
    // whenever kept, even with no field set.
    if (timeMin) {
        SetKeyValue(d.System_TimeZone, "timeMin", *timeMin);
        send(SectionId::SystemTimeZone);
    }
    return writes;
}
