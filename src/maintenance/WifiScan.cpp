#include "maintenance/WifiScan.h"

#include "protocol/JsonText.h"
#include "protocol/Packet.h"
#include "protocol/RetCode.h"
#include "session/DeviceSession.h"

QString WifiScanText(const QString& sessionId) {
    return NameRequestText(QStringLiteral("WifiAP"), sessionId);
}

WifiScan ReadWifiScan(const QString& reply) {
    WifiScan scan;
    const std::optional<qint32> numbers = RetValue(KeyValue(reply, "Numbers", "WifiAP"));
    if (!numbers || *numbers < 0)
        return scan;
    scan.found = true;
    scan.member = KeyValue(reply, "WifiAP");
    scan.rows.resize(qMin(*numbers, MaxWifiRows));

    // Each access point's object ends at a "}": one piece per access point.
    QString pieces = scan.member;
    pieces.replace(u'}', QStringLiteral("\r\n"));
    const QStringList parts = pieces.split(u'\r');
    for (qsizetype i = 0; i < parts.size() && i < scan.rows.size(); ++i) {
        QString piece = parts[i];
        while (!piece.isEmpty() && piece.front() == u' ')
            piece.remove(0, 1);
        for (const char* key : {"SSID", "RSSI", "Channel", "Auth", "EncrypType"})
            scan.rows[i] << KeyValue(piece, key);
    }
    for (QStringList& row : scan.rows)
        if (row.isEmpty())
            row = QStringList(5, QString());
    return scan;
}

WifiScan ScanWifi(DeviceSession& session) {
    // As every device text the program shows: UTF-8 where it is, so that a name copied into
    // the Wi-Fi fields goes back to the device as the same bytes.
    return ReadWifiScan(session.Request(QStringLiteral("Get WifiAP"),
                                        WifiScanText(session.SessionId()),
                                        QString::fromLatin1(MsgId::SystemInfo)));
}
