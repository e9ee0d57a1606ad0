#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

// One network adapter of the PC as the search and the address helpers need it.
struct InterfaceList {
    QString Description;
    QString MAC;         // six bytes, lower-case hex, ":"-separated
    QStringList IP;      // IPv4 addresses, 0.0.0.0 left out
    QStringList Mask;    // the mask of each address
    QStringList Getaway; // a gateway guess per address (GatewayFromIP), not the configured one
};

// What the operating system tells of an adapter.
struct AdapterInfo {
    QString description;
    QByteArray hardware;                      // raw hardware address bytes
    int index = 0;                            // the system's interface index
    QList<QPair<QString, QString>> addresses; // IPv4 address and mask, dotted
    bool up = true;
};

// The PC's adapters with IPv4, in the system's order (loopback left out).
QList<AdapterInfo> SystemAdapters();

// Lists the adapters that have an address other than 0.0.0.0 and picks the default:
// the one with the smallest index, the first of equals. *defaultIndex is -1 when none.
QList<InterfaceList> BuildInterfaceLists(const QList<AdapterInfo>& adapters, int* defaultIndex);

// The adapters a search without a chosen address goes out from: those that are up, as
// BuildInterfaceLists lists them.
QList<InterfaceList> SearchInterfaces(const QList<AdapterInfo>& adapters);

// The first three octets of an address followed by ".1" (010 is read as 10); empty for a
// text with other than three dots.
QString GatewayFromIP(const QString& ip);
