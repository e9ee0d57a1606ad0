#include "discovery/Interfaces.h"

#include "protocol/Errors.h"

#include <QNetworkInterface>

QList<AdapterInfo> SystemAdapters() {
    QList<AdapterInfo> out;
    for (const QNetworkInterface& ni : QNetworkInterface::allInterfaces()) {
        if (ni.flags().testFlag(QNetworkInterface::IsLoopBack))
            continue;
        AdapterInfo a;
        a.description = ni.humanReadableName();
        a.index = ni.index();
        a.up = ni.flags().testFlag(QNetworkInterface::IsUp);
        // A hardware address such as "aa:bb:cc:dd:ee:ff" becomes six raw bytes; a part that is not
        // hex becomes a zero byte.
        const QStringList hex = ni.hardwareAddress().split(u':', Qt::SkipEmptyParts);
        for (const QString& h : hex)
            a.hardware += char(h.toUInt(nullptr, 16));
        for (const QNetworkAddressEntry& e : ni.addressEntries())
            if (e.ip().protocol() == QAbstractSocket::IPv4Protocol)
                a.addresses.append({e.ip().toString(), e.netmask().toString()});
        // Adapters with no IPv4 address are not returned at all.
        if (!a.addresses.isEmpty())
            out << a;
    }
    return out;
}

QList<InterfaceList> BuildInterfaceLists(const QList<AdapterInfo>& adapters, int* defaultIndex) {
    QList<InterfaceList> lists;
    *defaultIndex = -1;
    int bestIndex = 0;
    for (const AdapterInfo& a : adapters) {
        bool any = false;
        for (const auto& addr : a.addresses)
            any = any || addr.first != QLatin1String("0.0.0.0");
        if (!any)
            continue;
        InterfaceList l;
        l.Description = a.description.left(132);
        QStringList bytes;
        // Always six bytes: a shorter hardware address is padded with "00", and a longer one is
        // cut to its first six bytes.
        for (int i = 0; i < 6; ++i)
            bytes << QStringLiteral("%1").arg(i < a.hardware.size() ? quint8(a.hardware[i]) : 0, 2,
                                              16, QLatin1Char('0'));
        l.MAC = bytes.join(u':');
        for (const auto& addr : a.addresses) {
            if (addr.first == QLatin1String("0.0.0.0"))
                continue;
            l.IP << addr.first;
            l.Mask << addr.second;
            l.Getaway << GatewayFromIP(addr.first);
        }
        // The comparison is strict, so the first of equal indices wins. For indices 7, 3, 3 the
        // default is list position 1.
        if (*defaultIndex < 0 || a.index < bestIndex) {
            *defaultIndex = int(lists.size());
            bestIndex = a.index;
        }
        lists << l;
    }
    return lists;
}

QList<InterfaceList> SearchInterfaces(const QList<AdapterInfo>& adapters) {
    QList<AdapterInfo> up;
    for (const AdapterInfo& a : adapters)
        if (a.up)
            up << a;
    int defaultIndex = -1;
    return BuildInterfaceLists(up, &defaultIndex);
}

QString GatewayFromIP(const QString& ip) {
    QStringList parts = ip.split(u'.');
    parts.removeLast();
    for (QString& p : parts) {
        bool ok = false;
        const int v = p.toInt(&ok, 10);
        // A part that is not a number throws before the part count is checked, so "a.b" throws
        // rather than returning empty.
        if (!ok)
            throw ConversionError(QStringLiteral("'%1' is not a valid integer value").arg(p));
        p = QString::number(v);
    }
    parts << QStringLiteral("1");
    // An empty text leaves only "1" here, which gives an empty result.
    return parts.size() == 4 ? parts.join(u'.') : QString();
}
