/*
 * Loads and saves the Enable switch of every alarm section in the section table. A section enters
 * the map only when it is an alarm section. It is saved only when the map holds it and its kept
 * text is not empty, one Set per section in table order.
 */
#include "pages/AlarmPage.h"

#include "protocol/JsonText.h"

const QList<SectionId>& AlarmSections() {
    // Built on the first call and kept; SectionTable order sets the order.
    static const QList<SectionId> ids = [] {
        QList<SectionId> out;
        for (const SectionDef& s : SectionTable())
            if (s.page == PageKind::Alarm)
                out << s.id;
        return out;
    }();
    return ids;
}

AlarmValues ReadAlarmSection(SectionId id, const TableString& device) {
    AlarmValues v;
    if (AlarmSections().contains(id))
        v.insert(id, KeyValue(Kept(device, id), "Enable") == QLatin1String("true"));
    return v;
}

QList<SectionWrite> SaveAlarmPage(TableString& device, const AlarmValues& values, int channel) {
    QList<SectionWrite> writes;
    for (const SectionId id : AlarmSections()) {
        QString& text = Kept(device, id);
        if (!values.contains(id) || text.isEmpty())
            continue;
        SetKeyValue(text, "Enable", BoolText(values.value(id)));
        writes.append({SectionWrite::Kind::Set, SectionName(id, device, channel), text});
    }
    return writes;
}
