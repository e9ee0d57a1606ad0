#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class DeviceSession;

// The access points a device sees ("Get WifiAP").

QString WifiScanText(const QString& sessionId);

struct WifiScan {
    // False when the reply gives no number of access points: the table stays as it was.
    bool found = false;
    QString member; // the "WifiAP" member as the reply holds it
    // One row per access point the device counted: "SSID", "RSSI", "Channel", "Auth",
    // "EncrypType". Rows the reply describes no access point for are empty.
    QList<QStringList> rows;
};

// More rows than this are not made, whatever number the device claims.
constexpr int MaxWifiRows = 256;

// Reads a scan reply.
WifiScan ReadWifiScan(const QString& reply);
// Asks the device and reads its reply.
WifiScan ScanWifi(DeviceSession& session);
