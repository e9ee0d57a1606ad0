#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class DeviceSession;
struct TableString;

// A camera the recorder found on its own LAN.
struct FoundDevice {
    QString ip; // dotted
    QString port;
    QString mac;
    QString sn;
    QString name;
    QString channels;
    // The six columns of the candidate table.
    QStringList Cells() const { return {ip, port, mac, sn, name, channels}; }
};

// Whether the recorder's abilities (read at the session start) offer its own LAN search.
bool SupportsNetLocalSearch(const TableString& device);

// The devices of a search reply that give both an address and a TCP port.
QList<FoundDevice> FoundDevicesFrom(const QString& reply);

// Asks the recorder for the result of its LAN search. The recorder takes long to answer,
// so the session's read time-out is `searchTimeoutMs` meanwhile and `readTimeoutMs` again
// afterwards, however the exchange ends.
QList<FoundDevice> NetLocalSearch(DeviceSession& session, int searchTimeoutMs, int readTimeoutMs);
