/*
 * Serves one client socket of a simulated device. Bytes from readyRead are appended to m_buffer,
 * and serve() cuts whole requests off its front, one at a time. Each request goes to
 * SimDevice::handleTcp, and the framed reply is written back. Around that call the device's Faults
 * act: a connection may be dropped, kept busy with floods or garbage, left silent, or given its
 * reply late or one byte at a time. m_busy halts serve() while such a reply holds the line, and
 * the timer that clears it calls serve() again for the next buffered request; m_dropped halts it
 * for good. Each complete request is logged once, and the sessions the connection opened end in
 * the destructor.
 */
#include "TcpConnection.h"

#include "Frame.h"
#include "RequestLog.h"
#include "SimAlarmFeed.h"
#include "StreamPusher.h"

#include <QTcpSocket>
#include <QTimer>

#include <memory>

namespace devsim {

TcpConnection::TcpConnection(QTcpSocket* socket, SimDevice& device, RequestLog& log, int number,
                             std::function<void()> afterRequest, QObject* parent)
    : QObject(parent), m_socket(socket), m_device(device), m_log(log), m_number(number),
      m_afterRequest(std::move(afterRequest)) {
    // The socket becomes a child of this connection, so when the disconnect leads to deleteLater
    // the socket goes with it, along with any StreamPusher or AlarmFeed writing on it.
    m_socket->setParent(this);
    connect(m_socket, &QTcpSocket::readyRead, this, [this] {
        m_buffer += m_socket->readAll();
        serve();
    });
    connect(m_socket, &QTcpSocket::disconnected, this, &QObject::deleteLater);
    // Bytes that arrived before readyRead was connected would otherwise wait for the next
    // readyRead, so they are read and served at once.
    m_buffer += m_socket->readAll();
    serve();
}

TcpConnection::~TcpConnection() {
    // Ends each session recorded from answers with newSession, so the device does not keep them
    // after the client is gone.
    m_device.endSessions(m_sessions);
}

// "bytes" is always logged, but the payload itself only when it looks like text.
QJsonObject TcpConnection::entryFor(const Request& r) const {
    QJsonObject e;
    e.insert(QStringLiteral("device"), m_device.label());
    e.insert(QStringLiteral("transport"), QStringLiteral("tcp"));
    e.insert(QStringLiteral("conn"), m_number);
    e.insert(QStringLiteral("id"), r.id);
    e.insert(QStringLiteral("idText"), IdText(r.id));
    e.insert(QStringLiteral("name"), SimDevice::RequestName(r));
    e.insert(QStringLiteral("bytes"), r.payload.size());
    e.insert(QStringLiteral("seq"), qint64(r.sequence));
    e.insert(QStringLiteral("end"), r.endFlag);
    if (LooksLikeText(r.payload))
        e.insert(QStringLiteral("json"), QString::fromUtf8(r.payload));
    return e;
}

void TcpConnection::serve() {
    // A partial header or payload stays in m_buffer until more bytes arrive; nothing is parsed
    // while busy or after a drop.
    while (!m_busy && !m_dropped && m_buffer.size() >= HeaderSize) {
        const RequestHeader h = ReadRequestHeader(m_buffer);
        // A bad header or an oversized length cannot be skipped reliably, so the connection is
        // closed; its log entry carries no request fields.
        if (!h.valid || h.length > MaxRequest) {
            QJsonObject e{{QStringLiteral("device"), m_device.label()},
                          {QStringLiteral("transport"), QStringLiteral("tcp")},
                          {QStringLiteral("conn"), m_number},
                          {QStringLiteral("fault"), QStringLiteral("bad request header")}};
            m_log.append(e);
            drop();
            return;
        }
        // The payload is incomplete, so the header stays in the buffer and is parsed again on the
        // next readyRead.
        if (m_buffer.size() < HeaderSize + qint64(h.length))
            return;
        const Request r{h.id, h.session, m_buffer.mid(HeaderSize, h.length), h.sequence, h.endFlag};
        // The request leaves the buffer before any fault acts, so a silent request is not seen
        // again.
        m_buffer.remove(0, HeaderSize + h.length);
        QJsonObject e = entryFor(r);
        const Faults faults = m_device.faults();
        // With dropFirst 2, connections numbered up to 2 are closed at their first request.
        if (m_number <= faults.dropFirst) {
            e.insert(QStringLiteral("fault"), QStringLiteral("drop-first"));
            m_log.append(e);
            drop();
            return;
        }
        // m_received counts the requests that got past the drop checks. With dropAfter 3, requests
        // 1 to 3 are served, and the 4th sees m_received 3 and closes the connection.
        if (faults.dropAfter >= 0 && m_received >= faults.dropAfter) {
            e.insert(QStringLiteral("fault"), QStringLiteral("drop"));
            m_log.append(e);
            drop();
            return;
        }
        ++m_received;
        const QString name = e.value(QStringLiteral("name")).toString();
        if (faults.flood.contains(name) || faults.garbage.contains(name)) {
            // A device that never answers but never falls silent either.
            e.insert(QStringLiteral("fault"), faults.flood.contains(name)
                                                  ? QStringLiteral("flood")
                                                  : QStringLiteral("garbage"));
            m_log.append(e);
            // keepBusy sets m_busy and never clears it, so no later request on this connection is
            // served. Flood wins when a name is in both lists.
            keepBusy(faults.flood.contains(name), r.session, faults.floodMs);
            return;
        }
        if (faults.isSilent(name)) {
            // A device that hangs: it neither answers nor acts on the request.
            e.insert(QStringLiteral("fault"), QStringLiteral("silent"));
            m_log.append(e);
            // handleTcp is skipped, so the device's state stays as it was, and the loop moves on
            // to the next buffered request.
            continue;
        }
        const Answer a = m_device.handleTcp(r);
        // Recorded for the destructor.
        if (a.newSession)
            m_sessions << a.session;
        // Runs after each handled request, before its reply is written.
        if (m_afterRequest)
            m_afterRequest();
        if (a.ret >= 0)
            e.insert(QStringLiteral("ret"), a.ret);
        if (!a.note.isEmpty())
            e.insert(QStringLiteral("note"), a.note);
        m_log.append(e);
        // The pusher is parented to this connection and writes on the same socket, so it is
        // destroyed with the connection.
        if (a.stream) // the monitor started: this connection carries the stream from now on
            new StreamPusher(m_socket, a.stream, a.session, faults.streamDropAfter,
                             faults.streamCutAfter, this);
        // Without a reply, the answer's pushes and any alarm subscription are not acted on either.
        if (!a.reply)
            continue;
        const QByteArray out = framesFor(a, faults);
        if (faults.trickle.contains(name)) {
            // trickle clears m_busy and calls serve() again once its last byte is out.
            trickle(out, faults.trickleMs);
            return;
        }
        if (faults.delayMs > 0) {
            m_busy = true;
            // out and the pushes are copied into the lambda because `a` ends with this loop pass.
            // The context object `this` keeps the timer from firing after the connection is gone.
            QTimer::singleShot(faults.delayMs, this, [this, out, pushes = a.pushes] {
                m_busy = false;
                write(out);
                push(pushes);
                serve();
            });
            return;
        }
        write(out);
        push(a.pushes);
        if (a.subscribe)
            new AlarmFeed(m_socket, m_device, a.session, this);
    }
}

// Frames are concatenated in this order: the unrelated alarm report, then the stray header, then
// the reply.
QByteArray TcpConnection::framesFor(const Answer& a, const Faults& faults) const {
    QByteArray out;
    if (faults.unrelatedBefore) {
        // An alarm report that happens to arrive just before the reply.
        const QString report =
            QStringLiteral("{ \"AlarmInfo\" : { \"Channel\" : 0, \"Event\" : \"VideoMotion\", "
                           "\"StartTime\" : \"2024-05-17 08:30:00\", \"Status\" : \"Start\" }, "
                           "\"Name\" : \"AlarmInfo\", \"SessionID\" : \"%1\" }")
                .arg(SessionText(a.session));
        out += DeviceFrame(Msg::AlarmReport, a.session, report.toUtf8());
    }
    if (faults.wrongVersion == Faults::WrongVersion::Extra) {
        // A stray header with the reply's id and a length that no payload follows.
        QByteArray stray = DeviceFrame(a.id, a.session, QByteArray(), RequestVersion);
        stray[16] = 8;
        out += stray;
    }
    // wrong-version=reply sends the reply with RequestVersion where ReplyVersion belongs.
    const quint8 version =
        faults.wrongVersion == Faults::WrongVersion::Reply ? RequestVersion : ReplyVersion;
    return out + DeviceFrame(a.id, a.session, a.payload, version);
}

// The timer is parented to this connection and repeats until the connection is deleted.
void TcpConnection::keepBusy(bool packets, quint32 session, int intervalMs) {
    m_busy = true;
    auto* timer = new QTimer(this);
    connect(timer, &QTimer::timeout, this, [this, packets, session] {
        if (packets) {
            const QString report =
                QStringLiteral("{ \"Name\" : \"AlarmInfo\", \"SessionID\" : \"%1\" }")
                    .arg(SessionText(session));
            write(DeviceFrame(Msg::AlarmReport, session, report.toUtf8()));
        } else {
            // Each tick sends HeaderSize bytes of 'x' and no payload.
            write(QByteArray(HeaderSize, 'x'));
        }
    });
    timer->start(intervalMs);
}

void TcpConnection::trickle(const QByteArray& bytes, int intervalMs) {
    m_busy = true;
    auto* timer = new QTimer(this);
    // The counter lives on the heap so every timeout of the copied lambda advances the same value.
    auto sent = std::make_shared<qsizetype>(0);
    connect(timer, &QTimer::timeout, this, [this, timer, bytes, sent] {
        write(bytes.mid(*sent, 1));
        // With 3 bytes, ticks 1 to 3 send bytes 0, 1 and 2; after the third, *sent is 3 and the
        // timer stops. Empty bytes end after one tick that writes nothing.
        if (++*sent < bytes.size())
            return;
        timer->deleteLater();
        m_busy = false;
        serve();
    });
    timer->start(intervalMs);
}

// Once the socket is no longer connected, delayed, pushed and flood writes are dropped without
// effect.
void TcpConnection::write(const QByteArray& bytes) {
    if (m_socket->state() == QAbstractSocket::ConnectedState)
        m_socket->write(bytes);
}

// Each afterMs counts from the previous push: afterMs 100 then 50 sends at 100 and 150 ms.
void TcpConnection::push(const QList<Push>& pushes) {
    int at = 0;
    for (const Push& p : pushes) {
        at += p.afterMs;
        QTimer::singleShot(at, this, [this, frame = p.frame] { write(frame); });
    }
}

// m_dropped ends serve() at once; the socket's disconnected signal then leads to deleteLater.
void TcpConnection::drop() {
    m_dropped = true;
    m_socket->disconnectFromHost();
}

} // namespace devsim
