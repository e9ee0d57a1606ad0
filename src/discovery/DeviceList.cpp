#include "DeviceList.h"

#include "Errors.h"
#include "JsonText.h"

namespace {

QString Key(const TableString& e, const char* key) {
    return JsonField(e.NetWork_NetCommon_udp, QString(), QString(), QString::fromLatin1(key),
                     QString());
}

QString DottedOrEmpty(const QString& hex) {
    try {
        return HexToIP(hex);
    } catch (const ConversionError&) {
        return QString();
    }
}

QString Quoted(const QString& key, const QString& value) {
    return QStringLiteral("\"%1\" : \"%2\"").arg(key, value);
}

} // namespace

DeviceRow RowOf(const TableString& e) {
    return {DottedOrEmpty(Key(e, "HostIP")), Key(e, "TCPPort"), Key(e, "MAC"), Key(e, "SN"),
            Key(e, "HostName")};
}

ListedValues ListedValuesOf(const TableString& e) {
    ListedValues v;
    v.ip = DottedOrEmpty(Key(e, "HostIP"));
    if (!v.ip.isEmpty()) {
        try {
            v.nextIp = IPAddLast(v.ip, 1);
        } catch (const ConversionError&) {
            v.nextIp.clear();
        }
    }
    v.gateway = DottedOrEmpty(Key(e, "GateWay"));
    v.submask = DottedOrEmpty(Key(e, "Submask"));
    v.serialNo = Key(e, "SN");
    v.tcpPort = Key(e, "TCPPort");
    v.udpPort = Key(e, "UDPPort");
    v.httpPort = Key(e, "HttpPort");
    v.hostName = Key(e, "HostName");
    v.transferPlan = Key(e, "TransferPlan");
    v.version = Key(e, "Version");
    v.buildDate = Key(e, "BuildDate");
    v.channelNum = Key(e, "ChannelNum");
    v.deviceType = Key(e, "DeviceType");
    return v;
}

qint32 SortKey(const TableString& e) {
    const QStringList parts = DottedOrEmpty(Key(e, "HostIP")).split(u'.');
    if (parts.size() != 4)
        return -1;
    quint32 v = 0;
    for (const QString& p : parts) {
        bool ok = false;
        const uint octet = p.toUInt(&ok);
        if (!ok || octet > 255)
            return -1;
        v = (v << 8) | octet;
    }
    return qint32(v);
}

void SortByAddress(QList<TableString>& list) {
    for (qsizetype i = 0; i + 1 < list.size(); ++i)
        for (qsizetype j = i + 1; j < list.size(); ++j)
            if (SortKey(list[j]) < SortKey(list[i]))
                list.swapItemsAt(i, j);
}

QString AddedEntryText(const QString& ip, const QString& name, const QString& port) {
    return QStringLiteral("\"NetWork.NetCommon\" : { ") + Quoted("HostIP", IPToHex(ip)) +
           QStringLiteral(", ") + Quoted("HostName", name) + QStringLiteral(", \"TCPPort\" : ") +
           port + QStringLiteral(" }");
}

QString ListFileEntryText(const DeviceRow& r) {
    return QStringLiteral("\"NetWork.NetCommon\" : { ") + Quoted("HostIP", IPToHex(r.ip)) +
           QStringLiteral(", ") + Quoted("TCPPort", r.port) + QStringLiteral(", ") +
           Quoted("MAC", r.mac) + QStringLiteral(", ") + Quoted("SN", r.sn) + QStringLiteral(", ") +
           Quoted("HostName", r.name) + QStringLiteral(" }");
}

void EditEntryText(QString& text, const QString& ip, const QString& port, const QString& name) {
    JsonFieldSet(text, QString(), QString(), QStringLiteral("HostName"), name);
    JsonFieldSet(text, QString(), QString(), QStringLiteral("HostIP"), IPToHex(ip));
    JsonFieldSet(text, QString(), QString(), QStringLiteral("TCPPort"), port);
}
