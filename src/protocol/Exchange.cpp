/*
 * Carries one request and its reply over a device's TCP connection, with the logging around it.
 * SendCommand builds a packet, writes it in full and, when asked, hands over to ReadReply, which
 * reads header and payload through ReadExactly until the awaited id arrives or an overall deadline
 * passes; waits go through SlicedWait so a worker thread can be stopped. Log lines pass
 * MaskSecrets and reach one global sink, directly or queued to its context's thread. A socket's
 * read time-out rides on it as a dynamic property.
 */
#include "protocol/Exchange.h"

#include "protocol/Clock.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QMutex>
#include <QPointer>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QTcpSocket>
#include <QThread>

namespace {

// The sink and its context are read and replaced under this mutex from any thread.
QMutex g_sinkMutex;
ExchangeLogSink* g_sink = nullptr;
QPointer<QObject> g_sinkContext;
// Tells a sink set without a context apart from one whose context was destroyed, when the QPointer
// has gone null.
bool g_sinkHasContext = false;

const char* const ReadTimeoutProperty = "torvinReadTimeout";
// Milliseconds used when a socket has no read time-out set on it.
constexpr int DefaultReadTimeout = 3000;

QString TimeLine(QTcpSocket* c) {
    const QString host = c->peerName().isEmpty() ? c->peerAddress().toString() : c->peerName();
    return LocalNow().toString(QStringLiteral("hh:mm:ss")) + QStringLiteral(" - IP: ") + host +
           QStringLiteral(" : ") + QString::number(c->peerPort());
}

// Runs the closing step however the exchange ends.
class ExchangeEnd {
public:
    // Built in SendCommand right after the keep-alive is stopped, so the destructor restarts it on
    // return and on any exception alike; with no hooks it does nothing.
    ExchangeEnd(ExchangeHooks* hooks, bool panel) : m_hooks(hooks), m_panel(panel) {}
    ~ExchangeEnd() {
        if (!m_hooks)
            return;
        m_hooks->RestartKeepAlive();
        if (m_panel)
            m_hooks->ShowMessage(QString());
        m_hooks->ProcessEvents();
    }

private:
    ExchangeHooks* m_hooks;
    bool m_panel;
};

} // namespace

void SetExchangeLogSink(ExchangeLogSink* sink, QObject* context) {
    QMutexLocker lock(&g_sinkMutex);
    g_sink = sink;
    g_sinkContext = context;
    g_sinkHasContext = context != nullptr;
}

void AddLog(const QString& text) {
    QMutexLocker lock(&g_sinkMutex);
    ExchangeLogSink* const sink = g_sink;
    if (!sink || !sink->LogEnabled())
        return;
    // Masked before either path below hands it on.
    const QString line = MaskSecrets(text);
    if (!g_sinkHasContext ||
        (g_sinkContext && g_sinkContext->thread() == QThread::currentThread())) {
        // The lock is released before calling the sink, so a sink that logs in turn does not block
        // on this non-recursive mutex.
        lock.unlock();
        sink->AppendLine(line);
        return;
    }
    // A context that was given but has since been destroyed drops the line.
    if (!g_sinkContext)
        return;
    // Another thread: the line goes to the context's thread, in the order logged. The sink
    // is looked up again there, in case it was replaced meanwhile.
    QMetaObject::invokeMethod(
        g_sinkContext.data(),
        [line] {
            QMutexLocker again(&g_sinkMutex);
            ExchangeLogSink* const now = g_sink;
            again.unlock();
            if (now)
                now->AppendLine(line);
        },
        Qt::QueuedConnection);
}

void AddLogSeparator() {
    AddLog(QString(72, u'*'));
}

QString BytesToHex(const QByteArray& bytes, int count) {
    QString out;
    out.reserve(count * 3);
    // A count beyond the data is cut to its size; each byte gives two uppercase digits and a
    // space, so bytes 0x1F, 0xA0 read "1F A0 ".
    const int n = qMin<qsizetype>(count, bytes.size());
    static const char digits[] = "0123456789ABCDEF";
    for (int i = 0; i < n; ++i) {
        const quint8 b = quint8(bytes[i]);
        out += QChar(digits[b >> 4]);
        out += QChar(digits[b & 15]);
        out += QChar(u' ');
    }
    return out;
}

QString BytesToText(const QByteArray& bytes, int start) {
    // A start outside the data gives an empty text rather than reading past it.
    if (start < 0 || start >= bytes.size())
        return QString();
    return QString::fromLatin1(bytes.constData() + start, bytes.size() - start);
}

QString DeviceText(const QByteArray& bytes, int start) {
    if (start < 0 || start >= bytes.size())
        return QString();
    const QByteArrayView view(bytes.constData() + start, bytes.size() - start);
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(view);
    // Bytes that are not valid UTF-8 are shown as Latin-1 instead, one character per byte.
    if (!utf8.hasError())
        return text;
    return QString::fromLatin1(view.data(), view.size());
}

QString MaskSecrets(const QString& text) {
    // Every masked key contains "ass", so any other text returns unchanged without running the
    // patterns.
    if (!text.contains(QStringLiteral("ass")))
        return text;
    static const QRegularExpression quoted(
        QStringLiteral("(\"(?:PassWord|NewPassWord|Password)\"\\s*:\\s*\")[^\"]*"));
    static const QRegularExpression bare(
        QStringLiteral("(\"(?:PassWord|NewPassWord|Password)\"\\s*:\\s*)(?![\\s\"])[^,;} ]+"));
    QString out = text;
    // A quoted value runs up to its closing quote, which stays: "PassWord": "abc" becomes
    // "PassWord": "********".
    out.replace(quoted, QStringLiteral("\\1********"));
    // A bare value runs to a comma, semicolon, brace or space: "Password":123} becomes
    // "Password":********}; the lookahead skips values already masked as quoted.
    out.replace(bare, QStringLiteral("\\1********"));
    return out;
}

void SetReadTimeout(QTcpSocket* connection, int milliseconds) {
    connection->setProperty(ReadTimeoutProperty, milliseconds);
}

int ReadTimeout(const QTcpSocket* connection) {
    const QVariant v = connection->property(ReadTimeoutProperty);
    return v.isValid() ? v.toInt() : DefaultReadTimeout;
}

bool StoppableThread() {
    const QCoreApplication* app = QCoreApplication::instance();
    // The application object's thread is the window's thread; with no application every thread
    // counts as stoppable.
    return !app || QThread::currentThread() != app->thread();
}

bool StopRequested() {
    return QThread::currentThread()->isInterruptionRequested();
}

namespace {

// Runs `wait` (one of the socket's waitFor... calls) for at most `ms` in all (below 0: no
// limit): in one piece on the window's thread; on a stoppable thread in slices, which end
// at once when it is asked to stop. `done` after a slice that timed out ends the wait as a
// success; anything but a time-out ends it as a failure.
template <typename Wait, typename Done>
bool SlicedWait(QAbstractSocket* s, int ms, Wait wait, Done done) {
    // The window's thread waits in one call, with no stop check.
    if (!StoppableThread())
        return wait(ms);
    // A negative ms makes the deadline forever; its remaining time is then negative, so each slice
    // is a full StopPollMs.
    const QDeadlineTimer until(ms);
    for (;;) {
        if (StopRequested())
            throw ExchangeStopped();
        const qint64 left = until.remainingTime();
        if (wait(int(left < 0 ? StopPollMs : qMin<qint64>(left, StopPollMs))))
            return true;
        // A failed slice that is not a time-out on a live connection ends the wait as a failure.
        if (s->state() != QAbstractSocket::ConnectedState ||
            s->error() != QAbstractSocket::SocketTimeoutError)
            return false;
        // After a timed-out slice the work may be done anyway (nothing left to write, or bytes to
        // read), which counts as success.
        if (done())
            return true;
        if (until.hasExpired())
            return false;
    }
}

bool WaitForBytesWritten(QAbstractSocket* s, int ms) {
    return SlicedWait(
        s, ms, [s](int slice) { return s->waitForBytesWritten(slice); },
        [s] { return s->bytesToWrite() == 0; });
}

} // namespace

bool WaitForReadyRead(QAbstractSocket* s, int ms) {
    return SlicedWait(
        s, ms, [s](int slice) { return s->waitForReadyRead(slice); },
        [s] { return s->bytesAvailable() > 0; });
}

QByteArray ReadExactly(QTcpSocket* c, qint64 count) {
    return ReadExactly(static_cast<QIODevice*>(c), count, ReadTimeout(c));
}

namespace {

// The wait for the next arrival: the read time-out, cut short by the deadline.
int WaitMs(int timeoutMs, const QDeadlineTimer& deadline) {
    if (deadline.isForever())
        return timeoutMs;
    // The read time-out unless the deadline is nearer: time-out 3000 with 1200 left waits 1200,
    // with the deadline passed 0.
    return int(qBound<qint64>(0, deadline.remainingTime(), qint64(timeoutMs)));
}

[[noreturn]] void DeadlinePassed(int strayPackets) {
    if (strayPackets > 0)
        throw ExchangeDeadlineError(
            QStringLiteral("No reply in time: the device sent %1 packet(s) that were not the "
                           "reply")
                .arg(strayPackets),
            strayPackets);
    throw ExchangeDeadlineError(QStringLiteral("No reply in time: the device sends too slowly"), 0);
}

// Set while ReadReply runs, so that a deadline met inside ReadExactly can say what came.
thread_local int t_strayPackets = 0;

} // namespace

QByteArray ReadExactly(QIODevice* device, qint64 count, int timeoutMs,
                       const QDeadlineTimer& deadline) {
    // Null for a device that is not a socket, which then takes the plain waitForReadyRead path.
    auto* const c = qobject_cast<QAbstractSocket*>(device);
    QByteArray out;
    while (out.size() < count) {
        // Take only what has arrived: a length announced by the peer is not trusted with
        // an allocation before its bytes are there.
        if (const qint64 available = device->bytesAvailable(); available > 0) {
            const qint64 got = out.size();
            const qint64 want = qMin(count - got, available);
            out.resize(got + want);
            const qint64 n = device->read(out.data() + got, want);
            if (n < 0)
                throw ExchangeError(device->errorString());
            out.resize(got + n);
            if (n > 0)
                continue;
        }
        if (!deadline.isForever() && deadline.hasExpired())
            DeadlinePassed(t_strayPackets);
        const int wait = WaitMs(timeoutMs, deadline);
        const bool cutShort = wait < timeoutMs; // the deadline, not the read time-out, ends it
        if (!c) {
            // For a non-socket device, a failed wait with nothing buffered is a deadline error
            // when the deadline shortened it, otherwise a closed connection.
            if (!device->waitForReadyRead(wait) && device->bytesAvailable() <= 0) {
                if (cutShort)
                    DeadlinePassed(t_strayPackets);
                throw ExchangeError(QStringLiteral("Connection Closed Gracefully."));
            }
            continue;
        }
        if (c->state() != QAbstractSocket::ConnectedState)
            throw ExchangeError(QStringLiteral("Connection Closed Gracefully."));
        if (!WaitForReadyRead(c, wait)) {
            // Bytes that arrived despite the failed wait are read on the next pass.
            if (c->bytesAvailable() > 0)
                continue;
            // Checked before the cases below, so a deadline-shortened wait on a live connection is
            // never reported as a plain read time-out.
            if (c->state() == QAbstractSocket::ConnectedState && cutShort)
                DeadlinePassed(t_strayPackets);
            if (c->state() != QAbstractSocket::ConnectedState ||
                c->error() == QAbstractSocket::RemoteHostClosedError)
                throw ExchangeError(QStringLiteral("Connection Closed Gracefully."));
            if (c->error() == QAbstractSocket::SocketTimeoutError)
                throw ExchangeError(QStringLiteral("Read timed out."));
            throw ExchangeError(c->errorString());
        }
    }
    return out;
}

QByteArray ReadReply(QIODevice* device, int timeoutMs, int replyId, const QString& caption,
                     const std::function<QString()>& timeLine) {
    const bool logging = bool(timeLine);
    // One limit spans every packet read for this reply, ReplyDeadlineFactor read time-outs long.
    const QDeadlineTimer deadline(qint64(timeoutMs) * ReplyDeadlineFactor);
    // The stray count restarts for each reply; ReadExactly reads it when the deadline passes
    // mid-packet.
    t_strayPackets = 0;
    QElapsedTimer clock;
    for (;;) {
        // A device that keeps the buffer full of other packets is stopped here.
        if (deadline.hasExpired())
            DeadlinePassed(t_strayPackets);
        clock.start();
        QByteArray packet = ReadExactly(device, Packet::HeaderSize, timeoutMs, deadline);
        const PacketHeader h = ReadHeader(packet);
        if (logging) {
            AddLog(timeLine());
            AddLog(QCoreApplication::translate("Exchange", "Команда: [ %1 ] - Принято: %2 байт")
                       .arg(caption, QString::number(qint64(h.length) + Packet::HeaderSize)));
            AddLog(BytesToHex(packet, Packet::HeaderSize));
        }
        if (h.length != 0) {
            // Checked before any payload read, so a length above MaxPayload throws without waiting
            // for its bytes.
            if (h.length > Packet::MaxPayload)
                throw ExchangeError(
                    QStringLiteral("Payload length %1 exceeds the limit").arg(h.length));
            packet = ReadExactly(device, h.length, timeoutMs, deadline);
            if (logging) {
                AddLog(BytesToText(packet, 0));
                AddLog(QCoreApplication::translate("Exchange", "Время чтения: %1 мсек.")
                           .arg(clock.elapsed()));
                AddLogSeparator();
            }
        }
        // With a zero length the returned bytes are the header itself, since the payload read was
        // skipped.
        if (h.id == replyId)
            return packet;
        // Any other id is counted and dropped, and the loop reads the next packet.
        ++t_strayPackets;
    }
}

void SendCommand(QTcpSocket* connection, const QString& sessionText, const QString& caption,
                 const QByteArray& binary, const QString& json, const QString& idText,
                 quint32 sequence, int endFlag, QByteArray& reply, bool wait,
                 ExchangeHooks* hooks) {
    const bool logging = hooks != nullptr;
    // Logging happens whenever hooks are given; the panel message is skipped for upgrade data
    // packets.
    const bool panel = logging && idText != QLatin1String(MsgId::UpgradeData);

    if (hooks)
        hooks->StopKeepAlive();
    ExchangeEnd end(hooks, panel);

    const QByteArray packet = BuildPacket(sessionText, idText, sequence, endFlag, binary, json);
    // Bytes 14 and 15 hold the request id high byte first; the reply is awaited with 256 added, so
    // request 1000 waits for 1256.
    const int requestId = quint8(packet[14]) * 256 + quint8(packet[15]);

    // Checked after ExchangeEnd exists, so the keep-alive restarts even when there is no
    // connection.
    if (!connection)
        throw ExchangeError(QStringLiteral("Not connected"));
    if (panel)
        hooks->ShowMessage(caption);
    if (logging) {
        AddLog(TimeLine(connection));
        AddLog(QCoreApplication::translate("Exchange", "Команда: [ %1 ] - Передано: %2 байт")
                   .arg(caption, QString::number(packet.size())));
        AddLog(BytesToHex(packet, Packet::HeaderSize));
        if (!json.isEmpty())
            AddLog(BytesToText(packet, Packet::HeaderSize));
        AddLogSeparator();
    }

    if (connection->state() != QAbstractSocket::ConnectedState)
        throw ExchangeError(QStringLiteral("Not connected"));

    if (connection->write(packet) != packet.size())
        throw ExchangeError(connection->errorString());
    connection->flush();
    // Waits until nothing is left to write, each wait bounded by the socket's read time-out.
    while (connection->bytesToWrite() > 0) {
        if (!WaitForBytesWritten(connection, ReadTimeout(connection)))
            throw ExchangeError(connection->errorString());
    }
    if (!wait)
        return;

    std::function<QString()> timeLine;
    // ReadReply logs only when it gets a time-line callback, so one is made only when logging.
    if (logging)
        timeLine = [connection] { return TimeLine(connection); };
    reply = ReadReply(connection, ReadTimeout(connection), requestId + 256, caption, timeLine);
}
