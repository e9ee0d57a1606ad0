/*
 * Converts between the device's "timeMin" value, minutes off UTC with the sign inverted, and the
 * signed "hh:mm" text the System page shows, and holds the list of offsets offered for choosing;
 * the conversions are plain functions with no shared state.
 */
#include "pages/PageValues.h"

#include "protocol/Errors.h"
#include "protocol/JsonText.h"

#include <QRegularExpression>

QString TimeZoneText(const QString& timeMin) {
    // Read like every device number: a missing value is -1 ("+00:01"), not an error.
    const qint64 m = -qint64(ValueToInt(timeMin));
    if (m == 0)
        return QStringLiteral("00:00");
    const qint64 a = qAbs(m);
    return QStringLiteral("%1%2:%3")
        .arg(QChar(m > 0 ? u'+' : u'-'))
        .arg(a / 60, 2, 10, QLatin1Char('0'))
        .arg(a % 60, 2, 10, QLatin1Char('0'));
}

QString TimeMinText(const QString& zone) {
    static const QRegularExpression time(QStringLiteral("^([0-9]{1,2}):([0-9]{2})$"));
    // mid(1) drops the first character, taken as the sign; "00:00" therefore leaves "0:00", which
    // still matches and writes "-0".
    const QRegularExpressionMatch m = time.match(zone.mid(1));
    const int hours = m.hasMatch() ? m.captured(1).toInt() : -1;
    const int minutes = m.hasMatch() ? m.captured(2).toInt() : -1;
    if (!m.hasMatch() || hours > 23 || minutes > 59)
        throw ConversionError(QStringLiteral("'%1' is not a valid time").arg(zone.mid(1)));
    const int total = hours * 60 + minutes;
    // Only a leading minus keeps the total positive: "-03:30" gives 3*60+30 = 210 and "210"; any
    // other first character gives a negative value, so "+05:45" gives "-345".
    return zone.startsWith(u'-') ? QString::number(total)
                                 : QStringLiteral("-") + QString::number(total);
}

const QStringList& TimeZoneItems() {
    static const QStringList items = {
        "-12:00", "-11:00", "-10:00", "-09:00", "-08:00", "-07:00", "-06:00", "-05:00", "-04:00",
        "-03:30", "-03:00", "-02:00", "-01:00", "+00:00", "+01:00", "+02:00", "+03:00", "+03:30",
        "+04:00", "+04:30", "+05:00", "+05:30", "+05:45", "+06:00", "+06:30", "+07:00", "+08:00",
        "+09:00", "+09:30", "+10:00", "+11:00", "+12:00", "+13:00"};
    return items;
}
