#pragma once

#include "protocol/Errors.h"
#include "protocol/Packet.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QString>

#include <functional>

class QAbstractSocket;
class QIODevice;
class QObject;
class QTcpSocket;

// What differs on the session's main connection: the window provides it, worker
// threads pass none. The core never sees a widget.
class ExchangeHooks {
public:
    virtual ~ExchangeHooks() = default;
    virtual void StopKeepAlive() = 0;
    // Sets the keep-alive interval from the session and starts the timer again.
    virtual void RestartKeepAlive() = 0;
    // The status bar's message panel; an empty text clears it.
    virtual void ShowMessage(const QString& text) = 0;
    // Lets pending window events run at the end of an exchange.
    virtual void ProcessEvents() = 0;
};

// Where exchange-log lines go (the Log page). LogEnabled may be asked from any thread;
// AppendLine runs on the thread of the context object the sink was set with.
class ExchangeLogSink {
public:
    virtual ~ExchangeLogSink() = default;
    virtual bool LogEnabled() const = 0;
    virtual void AppendLine(const QString& line) = 0;
};
// `context` (the window) owns the thread lines are delivered on; lines logged on another
// thread are queued to it, and dropped if the context is gone by then. Without a context
// lines are appended on the calling thread.
void SetExchangeLogSink(ExchangeLogSink* sink, QObject* context = nullptr);

// Appends a line to the exchange log when logging is on. Password values are masked.
// Safe to call from any thread.
void AddLog(const QString& text);
// Appends the separator line of 72 asterisks under the same condition.
void AddLogSeparator();

// "FF 01 00 " form of the first `count` bytes.
QString BytesToHex(const QByteArray& bytes, int count);
// One character per byte from `start` on, no decoding.
QString BytesToText(const QByteArray& bytes, int start);

// A device text to keep and show: the bytes from `start` on decoded as UTF-8 when they
// are valid UTF-8, one character per byte otherwise. Sending the kept text back as UTF-8
// then gives the device its own bytes again.
QString DeviceText(const QByteArray& bytes, int start = 0);

// Replaces the values of "PassWord", "NewPassWord" and "Password" with asterisks.
QString MaskSecrets(const QString& text);

// Read time-out of a connection in milliseconds (3000 unless set).
void SetReadTimeout(QTcpSocket* connection, int milliseconds);
int ReadTimeout(const QTcpSocket* connection);

// A worker thread (any but the application's main thread) that is asked to stop
// (QThread::requestInterruption) notices it within this many milliseconds in each wait on a
// connection: connect, write and read. The wait then raises ExchangeStopped (a connect
// fails). The window's thread is never asked, and waits in one piece as it always did.
constexpr int StopPollMs = 100;
// Whether waits on the calling thread look for a stop.
bool StoppableThread();
// Whether the calling thread has been asked to stop.
bool StopRequested();
// QAbstractSocket::waitForReadyRead, on a stoppable thread in slices of StopPollMs; raises
// ExchangeStopped when the thread is asked to stop.
bool WaitForReadyRead(QAbstractSocket* socket, int ms);

// Reading one reply may take at most this many read time-outs in all, however the device
// spreads its bytes or how many other packets it sends first.
constexpr int ReplyDeadlineFactor = 3;

// Sends one request and, when `wait` is true, reads packets until the reply to it
// (the request's id plus one) and leaves its payload, or its 20-byte header when it has
// none, in `reply`. With `hooks` (the main connection) it pauses the keep-alive, logs
// the exchange and shows the caption while it runs. Raises ExchangeError for a
// connection that is not open, a time-out, a closed connection or a payload length
// beyond Packet::MaxPayload; ConversionError for a malformed session or id text.
void SendCommand(QTcpSocket* connection, const QString& sessionText, const QString& caption,
                 const QByteArray& binary, const QString& json, const QString& idText,
                 quint32 sequence, int endFlag, QByteArray& reply, bool wait,
                 ExchangeHooks* hooks = nullptr);

// Reads exactly `count` bytes, waiting at most the connection's read time-out for each
// arrival. Raises ExchangeError on a time-out or a closed connection (ExchangeStopped as
// WaitForReadyRead does).
QByteArray ReadExactly(QTcpSocket* connection, qint64 count);
// The same over any device, waiting at most `timeoutMs` for each arrival and, with a
// `deadline`, never past it (ExchangeDeadlineError); a device that is not a socket and has
// nothing more to give counts as a closed connection. The buffer grows with the bytes that
// arrive, never ahead of them from `count`.
QByteArray ReadExactly(QIODevice* device, qint64 count, int timeoutMs,
                       const QDeadlineTimer& deadline = QDeadlineTimer(QDeadlineTimer::Forever));

// The reading half of SendCommand: reads packets from `device` until the one whose id
// (byte 14 * 256 + byte 15) is `replyId`, and returns its payload, or its 20-byte header
// when it has none. Other packets, and headers that are not valid (taken as length 0 and
// id 0), are read whole and dropped. With `timeLine`, every packet read is written to the
// exchange log as a receive record headed by `timeLine()` and `caption`. Raises
// ExchangeError as ReadExactly does, and for a payload length beyond Packet::MaxPayload;
// ExchangeDeadlineError when the reply is not in after ReplyDeadlineFactor read time-outs.
QByteArray ReadReply(QIODevice* device, int timeoutMs, int replyId, const QString& caption,
                     const std::function<QString()>& timeLine = {});
