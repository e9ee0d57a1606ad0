#pragma once

#include <QList>
#include <QString>

// Addresses a search asks one by one, beyond the reach of a broadcast.
struct AddressRange {
    quint32 first = 0;
    quint32 last = 0;
    QString text; // as the user wrote it

    quint32 Size() const { return last - first + 1; }
    bool Contains(quint32 a) const { return a >= first && a <= last; }
};

// The most addresses one search asks.
constexpr quint32 MaxRangeAddresses = 65536;

// Reads "10.1.0.0/22", "10.1.4.10-10.1.4.60" or a single address, several separated by
// commas or spaces. A network from /8 to /30 stands for its host addresses (the network
// and broadcast addresses left out); a /31 or /32 for all it holds. Raises InputError
// naming the part it cannot read, or when they hold more than MaxRangeAddresses together.
QList<AddressRange> ParseAddressRanges(const QString& text);

// The ranges as "10.1.0.0/22, 10.1.4.10-10.1.4.60".
QString RangesText(const QList<AddressRange>& ranges);

// A local subnet: an adapter's address and mask.
struct LocalSubnet {
    quint32 address = 0;
    quint32 mask = 0;
};

// Whether `address` (dotted) lies outside every one of `subnets`. False for a text that is
// not an address, and when there are no subnets to compare with.
bool OutsideSubnets(const QString& address, const QList<LocalSubnet>& subnets);
