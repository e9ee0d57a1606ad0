#pragma once

#include "session/DeviceSession.h"

#include <QByteArray>
#include <QString>

#include <functional>

// What a live-video connection needs to know.
struct MonitorTarget {
    QString host;
    quint16 port = 34567;
    QString user;
    QString passHash;                            // the 8-character hash of the password
    QString streamType = QStringLiteral("Main"); // "Main" or "Extra1"
    int channel = 0;                             // 0 = first channel
    int connectTimeout = 3000;                   // milliseconds
    int readTimeout = 3000;
};

// The "OPMonitor" request text for `action` ("Claim" or "Start").
QString MonitorRequestText(const QString& action, int channel, const QString& streamType,
                           const QString& sessionId);

// Fills `count` bytes at `to` from the stream; false when a stop was asked for first.
using MediaRead = std::function<bool(char* to, qint64 count)>;

// Cuts one media packet off a stream read through `read`: its payload, or nothing for a
// header that is not FF 01 (the 20 bytes are dropped), a header without payload, or a
// stop. Raises ExchangeError for a length beyond the packet limit; whatever `read` raises
// passes through. The payload buffer grows with what arrives, never ahead of it from the
// announced length alone.
QByteArray ReadMediaPacket(const MediaRead& read);

// A connection of its own that carries one channel's media stream: connect, log in,
// claim the monitor, start it, then read media packets. Created and used in one thread.
class MonitorConnection {
public:
    // Asked between reads of a packet; true ends the wait early (a stop was asked for).
    using StopCheck = std::function<bool()>;

    MonitorConnection();
    ~MonitorConnection();

    // Raises SocketError "Нет подключения", ExchangeError "Login error" or "Claim error"
    // for a refusal, and ExchangeError for a failed exchange.
    void Open(const MonitorTarget& target);
    bool IsConnected() const;
    void Close();

    // Reads one media packet: its payload, or nothing for a header that is not FF 01 (the
    // 20 bytes are dropped) or a stop. Raises ExchangeError when the connection closes or
    // nothing arrives within the read time-out, and for a length beyond the packet limit.
    QByteArray ReadPacket(const StopCheck& stop = {});

private:
    bool ReadInto(char* to, qint64 count, const StopCheck& stop);

    DeviceSession m_session;
    int m_readTimeout = 3000;
};
