#pragma once

#include <QString>
#include <QStringList>

// Conversions between the devices' values and what the pages show.

// The device keeps the offset from UTC in minutes with the sign inverted ("timeMin" -180
// is UTC+3): "+03:00"; 0 shows as "00:00"; an empty value reads as -1, "+00:01".
// Raises ConversionError for a non-number.
QString TimeZoneText(const QString& timeMin);

// The "timeMin" to write for a shown offset: "+03:00" gives "-180", "-03:30" "210", and
// "+00:00" or "00:00" "-0". Raises ConversionError when the text after the sign is not a
// time of day.
QString TimeMinText(const QString& zone);

// The time-zone offsets a device accepts, west to east.
const QStringList& TimeZoneItems();
