#pragma once

#include "pages/Sections.h"

#include <QMap>

// The Alarm page: one switch ("Enable") per alarm section. The map holds the switches that
// show a loaded value; the save writes those.
using AlarmValues = QMap<SectionId, bool>;

// The alarm sections in the order the page loads and saves them.
const QList<SectionId>& AlarmSections();

// The switch a loaded alarm section gives (nothing for another section).
AlarmValues ReadAlarmSection(SectionId id, const TableString& device);

// Writes the switches into the kept texts and returns the sets in order; sections never
// read are skipped.
QList<SectionWrite> SaveAlarmPage(TableString& device, const AlarmValues& values, int channel);
