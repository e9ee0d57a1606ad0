#pragma once

#include "pages/Sections.h"

#include <QDateTime>
#include <optional>

// The System page's device values. A field without a value is a control that shows
// nothing loaded (disabled); the save writes only the fields that hold one.
struct SystemValues {
    std::optional<QString> dateFormat;
    std::optional<QString> dateSeparator;
    std::optional<QString> timeFormat;
    std::optional<QString> videoFormat;
    std::optional<QString> language;
    std::optional<QString> autoRebootDay;
    std::optional<QString> autoRebootHour;
    std::optional<QString> timeZone; // as shown: "+03:00"
};

// The values a loaded System page section gives (its own fields only). Raises
// ConversionError for a value that cannot be shown.
SystemValues ReadSystemSection(SectionId id, const TableString& device);

// The System page's save: writes the values into the kept texts and returns the requests
// in order (the location, the PC's time when `syncTime`, the maintenance, the time zone).
// Sections that were never read are not sent. Raises ConversionError for a time zone that
// is not one, before anything is changed.
QList<SectionWrite> SaveSystemPage(TableString& device, const SystemValues& values, bool syncTime,
                                   const QDateTime& now);
