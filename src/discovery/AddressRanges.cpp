/*
 * Turns typed address ranges into numeric IPv4 spans for a search and tells whether an address
 * lies outside the PC's subnets. ParseAddressRanges splits the text, reads each part as a prefix
 * network, a dash span or one address, and checks the total count only after every part has
 * parsed. OutsideSubnets compares an address against each adapter's network under that adapter's
 * mask.
 */
#include "discovery/AddressRanges.h"

#include "protocol/Errors.h"

#include <QHostAddress>
#include <QRegularExpression>
#include <QStringList>

namespace {

quint32 Address(const QString& text, const QString& part) {
    bool ok = false;
    const QHostAddress a(text.trimmed());
    a.toIPv4Address(&ok);
    // The dot count admits only four-part dotted text, whatever shorter forms the address parser
    // would also accept.
    if (!ok || text.trimmed().count(u'.') != 3)
        throw InputError(QStringLiteral("'%1' is not an address range").arg(part));
    return a.toIPv4Address();
}

AddressRange ParseOne(const QString& part) {
    AddressRange r;
    r.text = part;
    if (const qsizetype slash = part.indexOf(u'/'); slash >= 0) {
        bool ok = false;
        const int prefix = part.mid(slash + 1).toInt(&ok);
        if (!ok || prefix < 8 || prefix > 32)
            throw InputError(
                QStringLiteral("'%1' is not an address range (a prefix from 8 to 32)").arg(part));
        // A shift by 32 is undefined for a 32-bit value, so /32 takes its mask directly; /22 gives
        // 0xFFFFFC00.
        const quint32 mask = prefix == 32 ? 0xFFFFFFFFu : ~(0xFFFFFFFFu >> prefix);
        const quint32 network = Address(part.left(slash), part) & mask;
        r.first = network;
        r.last = network | ~mask;
        if (prefix <= 30) {
            ++r.first;
            --r.last;
        }
        return r;
    }
    if (const qsizetype dash = part.indexOf(u'-'); dash >= 0) {
        r.first = Address(part.left(dash), part);
        r.last = Address(part.mid(dash + 1), part);
        if (r.last < r.first)
            throw InputError(
                QStringLiteral("'%1' is not an address range (it ends before it starts)")
                    .arg(part));
        return r;
    }
    r.first = r.last = Address(part, part);
    return r;
}

} // namespace

QList<AddressRange> ParseAddressRanges(const QString& text) {
    QList<AddressRange> ranges;
    quint64 total = 0;
    static const QRegularExpression separators(QStringLiteral("[,;\\s]+"));
    for (const QString& part : text.split(separators, Qt::SkipEmptyParts)) {
        ranges << ParseOne(part);
        // The sum is kept in 64 bits, so many large parts cannot wrap before the limit check.
        total += ranges.last().Size();
    }
    if (total > MaxRangeAddresses)
        throw InputError(QStringLiteral("the ranges hold %1 addresses; a search asks at most %2")
                             .arg(total)
                             .arg(MaxRangeAddresses));
    return ranges;
}

QString RangesText(const QList<AddressRange>& ranges) {
    QStringList parts;
    for (const AddressRange& r : ranges)
        parts << r.text;
    return parts.join(QStringLiteral(", "));
}

bool OutsideSubnets(const QString& address, const QList<LocalSubnet>& subnets) {
    bool ok = false;
    const quint32 a = QHostAddress(address).toIPv4Address(&ok);
    if (!ok || subnets.isEmpty())
        return false;
    // A loopback address is this PC itself, whatever adapters the list holds.
    if ((a >> 24) == 127)
        return false;
    // Each subnet is compared under its own mask, so adapters of different sizes mix freely.
    for (const LocalSubnet& s : subnets)
        if ((a & s.mask) == (s.address & s.mask))
            return false;
    return true;
}
