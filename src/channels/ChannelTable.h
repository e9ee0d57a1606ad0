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

// The most channels a recorder has; a camera's own channel is at most this too.
constexpr int MaxChannels = 1024;
// A camera channel as a cell holds it: a whole number from 1 to MaxChannels, digits only.
bool IsChannelNumber(const QString& text);
// The pattern of IsChannelNumber for the cell's validator (a beginning of one may be typed).
const QString& ChannelNumberPattern();
// A recorder's channel count from its "ChannelNum" ("0x" hexadecimal or decimal). Raises
// ConversionError naming the value when it is no number or above MaxChannels.
int ChannelCount(const QString& channelNum);

// The options a recorder offers for the synchronisation columns.
QStringList SynchResItems();  // "No", "Yes"
QStringList SynchTimeItems(); // "OFF", "UTC", "Local", "T&Z"

// The recorder's channel table as the editor shows it.
struct ChannelTable {
    QStringList decodeDelays; // the delays the recorder offers, decimal
    QList<ChannelRow> rows;   // one per channel
    // The values that could not be read, each with where it stands; the rest is kept.
    QStringList problems;
};

// The readers of the four answers, each filling what its text gives. A value that is no
// number (or out of range) is left out and, given `problems`, noted there.
QStringList DecodeDelaysFrom(const QString& reply, QStringList* problems = nullptr);
void FillRemoteDevices(QList<ChannelRow>& rows, const QString& object,
                       QStringList* problems = nullptr);
void FillTimeSync(QList<ChannelRow>& rows, const QString& object);
void FillDecodeParams(QList<ChannelRow>& rows, const QString& object);

// Reads the decode delays, remote devices, time synchronisation and decoder parameters
// of a recorder with `channels` channels over an open session. Raises ConversionError for
// a count above MaxChannels, ExchangeError for a failed exchange.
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
// every row (the window lets its events run there). Raises InputError naming the channel
// when a configured row's port or camera channel is not one; nothing is sent then.
ChannelWrite BuildChannelWrite(const QList<ChannelRow>& rows, const QString& firstDelay,
                               const QString& firstSynchTime,
                               const std::function<void()>& eachRow = {});

// A set the recorder refused: the section and its reply's "Ret".
struct ChannelRefusal {
    QString section;
    QString ret;
    bool operator==(const ChannelRefusal&) const = default;
};
// Sends the three sets in order and judges every reply: the refused ones, none when all
// three were taken.
QList<ChannelRefusal> WriteChannelTable(DeviceSession& session, const ChannelWrite& write);
// One line per refused set: the set and its return code's text. Raises ConversionError for
// a "Ret" that is not a number.
QString ChannelRefusalText(const QList<ChannelRefusal>& refusals);

// The status line after a successful write.
QString ChannelSummaryText(int configured, int removed);

// How a password is shown: never its characters.
QString MaskedPassword(const QString& password);
