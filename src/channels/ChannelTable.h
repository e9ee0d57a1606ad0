#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class DeviceSession;

// One digital channel of a recorder: which camera it shows and how.
struct ChannelRow {
    QString ip;        // the camera's IPv4 address
    QString port;      // its TCP port
    QString user;      // user name on the camera
    QString password;  // as the recorder reports it or as typed
    QString synchRes;  // "Yes" or "No"
    QString synchTime; // "OFF", "UTC", "Local" or "T&Z"
    QString delay;     // decode delay in milliseconds
    QString channel;   // the camera's own channel, from 1

    // A camera is assigned: everything but the password is given.
    bool Configured() const;
    // The eight texts in the editor's column order (address first).
    QStringList Cells() const;
    static ChannelRow FromCells(const QStringList& cells);
    bool operator==(const ChannelRow&) const = default;
};

// The options a recorder offers for the synchronisation columns.
QStringList SynchResItems();  // "No", "Yes"
QStringList SynchTimeItems(); // "OFF", "UTC", "Local", "T&Z"

// The recorder's channel table as the editor shows it.
struct ChannelTable {
    QStringList decodeDelays; // the delays the recorder offers, decimal
    QList<ChannelRow> rows;   // one per channel
};

// The readers of the four answers, each filling what its text gives.
QStringList DecodeDelaysFrom(const QString& reply);
void FillRemoteDevices(QList<ChannelRow>& rows, const QString& object);
void FillTimeSync(QList<ChannelRow>& rows, const QString& object);
void FillDecodeParams(QList<ChannelRow>& rows, const QString& object);

// Reads the decode delays, remote devices, time synchronisation and decoder parameters
// of a recorder with `channels` channels over an open session.
ChannelTable ReadChannelTable(DeviceSession& session, int channels);

// The three arrays a table is written back with, and what they amount to.
struct ChannelWrite {
    QString remoteDevices; // "NetWork.RemoteDeviceV3" : [ ... ]
    QString timeSync;      // "NetWork.DigTimeSyn" : [ ... ]
    QString decodeParams;  // "Media.DecodeParam" : [ ... ]
    int configured = 0;
    int removed = 0;
};
// Empty delay and time cells take `firstDelay` and `firstSynchTime`. `eachRow` runs after
// every row (the window lets its events run there).
ChannelWrite BuildChannelWrite(const QList<ChannelRow>& rows, const QString& firstDelay,
                               const QString& firstSynchTime,
                               const std::function<void()>& eachRow = {});

// Sends the three sets in order; the "Ret" of the last reply decides.
QString WriteChannelTable(DeviceSession& session, const ChannelWrite& write);

// The status line after a successful write.
QString ChannelSummaryText(int configured, int removed);

// How a password is shown: never its characters.
QString MaskedPassword(const QString& password);
