/*
 * Opens a device's live stream over one TCP session (connect, log in, claim the monitor channel,
 * start it) and then reads the stream's framed packets off the same socket. Open must succeed
 * before ReadPacket; no reply is awaited to the start request, so the bytes that follow on the
 * socket are packets. ReadPacket hands ReadMediaPacket a reader built on ReadInto, which waits in
 * short steps, checks the stop callback and enforces a read timeout restarted whenever data
 * arrives.
 */
#include "media/MonitorConnection.h"

#include "protocol/JsonText.h"
#include "protocol/Packet.h"
#include "protocol/RetCode.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTcpSocket>

// The channel goes in as a bare number and the other three values as quoted strings; channel 2
// gives "Channel" : 2.
QString MonitorRequestText(const QString& action, int channel, const QString& streamType,
                           const QString& sessionId) {
    return QStringLiteral("{ \"Name\" : \"OPMonitor\", \"OPMonitor\" : { \"Action\" : \"") +
           action + QStringLiteral("\", \"Parameter\" : { \"Channel\" : ") +
           QString::number(channel) +
           QStringLiteral(", \"CombinMode\" : \"NONE\", \"StreamType\" : \"") + streamType +
           QStringLiteral("\", \"TransMode\" : \"TCP\" } }, \"SessionID\" : \"") + sessionId +
           QStringLiteral("\" }");
}

MonitorConnection::MonitorConnection() = default;
MonitorConnection::~MonitorConnection() = default;

void MonitorConnection::Open(const MonitorTarget& t) {
    // Stored first because ReadInto uses it for every later wait.
    m_readTimeout = t.readTimeout;
    try {
        m_session.Connect(t.host, t.port, t.connectTimeout, t.readTimeout);
    } catch (const SocketError&) {
        // Any connect failure is replaced by this one translated message, so the socket's own
        // reason is not passed on.
        throw SocketError(
            QCoreApplication::translate("Video", "Нет подключения")); // what the video status says
    }
    const QString login = DeviceText(m_session.Exchange(
        QStringLiteral("Login"), LoginText(t.passHash, t.user), QString::fromLatin1(MsgId::Login)));
    if (!IsSuccess(RetOf(login)))
        throw ExchangeError(QStringLiteral("Login error"));
    // The session id from the login reply has to be set before the two monitor requests, which
    // both carry it.
    m_session.SetSessionId(
        JsonField(login, QString(), QString(), QStringLiteral("SessionID"), QString()));
    const QString caption = QStringLiteral("Set OPMonitor");
    const QString claim = DeviceText(m_session.Exchange(
        caption,
        MonitorRequestText(QStringLiteral("Claim"), t.channel, t.streamType, m_session.SessionId()),
        QString::fromLatin1(MsgId::MonitorClaim)));
    if (!IsSuccess(RetOf(claim)))
        throw ExchangeError(QStringLiteral("Claim error"));
    // No reply to the start: from here on the connection carries the stream.
    m_session.Exchange(
        caption,
        MonitorRequestText(QStringLiteral("Start"), t.channel, t.streamType, m_session.SessionId()),
        QString::fromLatin1(MsgId::MonitorStart), false);
}

bool MonitorConnection::IsConnected() const {
    return m_session.IsConnected();
}

void MonitorConnection::Close() {
    m_session.Disconnect();
}

bool MonitorConnection::ReadInto(char* to, qint64 count, const StopCheck& stop) {
    QTcpSocket* s = m_session.Socket();
    // The deadline is restarted after every successful read, so it bounds silence, not the whole
    // read: with a 5000 ms timeout, a payload arriving a byte a second never expires.
    QDeadlineTimer deadline(m_readTimeout);
    while (count > 0) {
        const qint64 got = s->read(to, count);
        if (got < 0)
            throw ExchangeError(s->errorString());
        if (got > 0) {
            to += got;
            count -= got;
            deadline.setRemainingTime(m_readTimeout);
            continue;
        }
        // Checked only when nothing was read, so data already buffered is taken even after a stop;
        // on false, `to` may be partly filled.
        if (stop && stop())
            return false;
        if (s->state() != QAbstractSocket::ConnectedState)
            throw ExchangeError(QStringLiteral("Connection Closed Gracefully."));
        if (deadline.hasExpired())
            throw ExchangeError(QStringLiteral("Read timed out."));
        // Short waits, so that a stop is seen soon even on a silent connection.
        s->waitForReadyRead(int(qMin<qint64>(deadline.remainingTime(), 100)));
    }
    return true;
}

QByteArray ReadMediaPacket(const MediaRead& read) {
    char header[Packet::HeaderSize];
    if (!read(header, Packet::HeaderSize))
        return QByteArray();
    const PacketHeader h = ReadHeader(QByteArray::fromRawData(header, Packet::HeaderSize));
    if (!h.valid || h.length == 0)
        return QByteArray();
    if (h.length > Packet::MaxPayload)
        throw ExchangeError(QStringLiteral("Packet length %1 is beyond the limit").arg(h.length));
    // Growing in 256 KiB steps allocates only as data arrives: a length of 600000 reads 262144,
    // 262144, then 75712 bytes.
    constexpr qsizetype Step = 256 * 1024;
    QByteArray payload;
    while (payload.size() < qsizetype(h.length)) {
        const qsizetype at = payload.size();
        payload.resize(qMin(at + Step, qsizetype(h.length)));
        // A stop or end mid-payload drops the bytes already read and returns empty, like an
        // invalid header, so the caller cannot tell these cases apart.
        if (!read(payload.data() + at, payload.size() - at))
            return QByteArray();
    }
    return payload;
}

QByteArray MonitorConnection::ReadPacket(const StopCheck& stop) {
    return ReadMediaPacket([&](char* to, qint64 count) { return ReadInto(to, count, stop); });
}
