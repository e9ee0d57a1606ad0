#pragma once

#include <QFile>
#include <QJsonObject>
#include <QList>
#include <QMutex>
#include <QString>

namespace devsim {

// Every request that a simulated device receives, one JSON object per line, in arrival
// order across all devices of the process. Members of a line:
//   "time"      UTC, ISO 8601 with milliseconds
//   "device"    the address the device was started with (stable across address changes)
//   "transport" "tcp" or "udp"; "conn" numbers the TCP connections of a device from 1;
//               "from" is the sender ("address:port") of a datagram
//   "id", "idText"  the message id as a number and as its wire-order hex text ("E803")
//   "name"      the request's "Name" member, or "Login", "Search", "AddressChange"
//   "json"      the payload as text when it is text; "bytes" the payload length always
//   "seq", "end"  header bytes 8-11 (sequence) and 13 (end of data) of a TCP request
//   "ret"       the "Ret" the device answered with, when it answered with one
//   "fault"     what a fault switch did instead of the normal answer
// The log is safe to read from any thread while the devices run.
class RequestLog {
public:
    // Also writes each line to `path` (truncated first). Returns false when it cannot.
    bool openFile(const QString& path, QString* error = nullptr);

    // Whether entries() keeps what was appended (it does unless told otherwise). A process
    // that only writes the file leaves it off, so a long run does not grow in memory.
    void setKeepEntries(bool keep);

    void append(const QJsonObject& entry);
    QList<QJsonObject> entries() const;
    // Entries of one device (by its start address) only.
    QList<QJsonObject> entries(const QString& device) const;
    void clear();

    // Unicast search requests heard (those to an address no device holds among them, on a
    // network that delivers a whole range here), and whether a reply went out: a request
    // left unanswered stays in flight for the asker until it gives up on it.
    void noteUnicastSearch(bool answered);
    // The most unanswered unicast search requests heard within any `windowMs` ms, and how
    // many were heard in all.
    int maxUnansweredWithin(int windowMs) const;
    int unicastSearches() const;

    // Reads a log file written by the program.
    static QList<QJsonObject> ReadFile(const QString& path);

private:
    mutable QMutex m_mutex;
    QList<QJsonObject> m_entries;
    QFile m_file;
    bool m_keep = true;
    QList<qint64> m_unanswered; // when each was heard, ms of a steady clock
    int m_unicastSearches = 0;
};

} // namespace devsim
