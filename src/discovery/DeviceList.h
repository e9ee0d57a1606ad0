#pragma once

#include "discovery/TableString.h"

#include <QStringList>

#include <vector>

// More devices than any real LAN holds: a search and a list file stop there.
constexpr int MaxListDevices = 10000;

// What a table row shows of a device: columns 2 to 6.
struct DeviceRow {
    QString ip; // dotted
    QString port;
    QString mac;
    QString sn; // Cloud ID
    QString name;
    QStringList Fields() const { return {ip, port, mac, sn, name}; }
};

// The row of an entry, read from its search-result text (an address that cannot be
// read shows as an empty cell).
DeviceRow RowOf(const TableString& entry);
DeviceRow RowOfText(const QString& searchText);
// One cell of that row: 0 address, 1 port, 2 MAC, 3 Cloud ID, 4 name.
QString RowCellOfText(const QString& searchText, int field);

// Whether the entry holds a device's whole search reply: a row read from a list file or
// added by hand carries only its address, port, MAC, cloud ID and name, and cannot be
// changed over UDP or opened in a browser (no HTTP port).
bool FoundBySearch(const TableString& e);

// What the pages show of a listed device before a session: its search-result values, the
// addresses dotted (empty where they cannot be read).
struct ListedValues {
    QString ip, nextIp; // nextIp: the address after it, empty past .255
    QString gateway, submask, serialNo, tcpPort, udpPort, httpPort, hostName, transferPlan, version,
        buildDate, channelNum, deviceType;
};
ListedValues ListedValuesOf(const TableString& entry);

// Sort key: the address as a signed 32-bit number, first octet most significant, so
// 128.0.0.0 and above sort first; an address that does not parse counts as -1.
qint32 SortKey(const TableString& entry);
qint32 SortKeyOfText(const QString& searchText);

// The order the device table's exchange sort leaves the keys in: for i, for j > i, swap
// entries i and j when key(j) < key(i). Element r of the result is the index in `keys` of
// the entry that ends at position r. Ties come out exactly as that sort leaves them, in
// O(n log n) time.
std::vector<int> ExchangeSortOrder(const std::vector<qint32>& keys);

// Sorts by SortKey in the exchange sort's order (not stable); keys are read once.
void SortByAddress(QList<TableString>& list);

// The search-result text of a hand-added device, of a list-file line, and an edit of one.
// Raise for what the device's text cannot take: InputError for a field with a double quote
// (one typed by hand, also a backslash or a control character), ConversionError for an
// address part that is not a number from 0 to 255, and, for a device typed by hand, an
// address that is not a whole IPv4 address or a port that is not a port number.
QString AddedEntryText(const QString& ip, const QString& name, const QString& port);
QString ListFileEntryText(const DeviceRow& row);
// What RowOfText and SortKeyOfText read from ListFileEntryText(row), without making the
// text: the row with its address as the text gives it back, and (into *sortKey) its sort
// key. Raise as ListFileEntryText does.
DeviceRow ListFileRowShown(const DeviceRow& row, qint32* sortKey = nullptr);
void EditEntryText(QString& text, const QString& ip, const QString& port, const QString& name);
