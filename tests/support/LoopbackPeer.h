#pragma once

#include <QByteArray>
#include <QList>
#include <QMutex>
#include <QSemaphore>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <functional>

// A scripted device on 127.0.0.1 for exchange tests: accepts one connection on its own
// thread and runs the steps in order. Each step gets the socket; requests it reads are
// recorded whole (header and payload).
class LoopbackPeer : public QThread {
public:
    using Step = std::function<void(LoopbackPeer&, QTcpSocket&)>;

    explicit LoopbackPeer(QList<Step> steps) : m_steps(std::move(steps)) {
        start();
        // Waits for run() to set m_port and release the semaphore; without this, port() could
        // still return 0.
        m_ready.acquire();
    }
    ~LoopbackPeer() override {
        // The wait is bounded at ten seconds; run() checks for interruption every 50 ms while
        // waiting for a connection and while holding one, but not while steps run.
        requestInterruption();
        wait(10000);
    }

    quint16 port() const { return m_port; }

    QList<QByteArray> requests() {
        QMutexLocker lock(&m_mutex);
        return m_requests;
    }

    // Steps.
    static Step ReadRequest() {
        return [](LoopbackPeer& peer, QTcpSocket& s) {
            const QByteArray header = ReadN(s, 20);
            // A header cut short, because the peer closed or five seconds passed with no data,
            // records nothing.
            if (header.size() < 20)
                return;
            // Bytes 16 to 19 are the payload length, least significant byte first: 10 00 00 00
            // gives 16. The top byte is widened to quint32 first, so the shift by 24 is unsigned.
            const quint32 len = quint8(header[16]) | (quint8(header[17]) << 8) |
                                (quint8(header[18]) << 16) | (quint32(quint8(header[19])) << 24);
            const QByteArray payload = len ? ReadN(s, len) : QByteArray();
            QMutexLocker lock(&peer.m_mutex);
            peer.m_requests << header + payload;
        };
    }
    static Step Send(QByteArray bytes) {
        return [bytes](LoopbackPeer&, QTcpSocket& s) {
            s.write(bytes);
            s.waitForBytesWritten(3000);
        };
    }
    static Step Pause(int ms) {
        return [ms](LoopbackPeer&, QTcpSocket&) { QThread::msleep(ms); };
    }
    static Step Close() {
        return [](LoopbackPeer&, QTcpSocket& s) {
            s.disconnectFromHost();
            if (s.state() != QAbstractSocket::UnconnectedState)
                s.waitForDisconnected(1000);
        };
    }

    // A device reply: valid header (FF 01), the given id bytes, the payload.
    static QByteArray Reply(quint8 id14, quint8 id15, const QByteArray& payload,
                            quint8 version = 0x01) {
        QByteArray h(20, '\0');
        h[0] = char(0xFF);
        h[1] = char(version);
        h[14] = char(id14);
        h[15] = char(id15);
        const quint32 n = quint32(payload.size());
        for (int i = 0; i < 4; ++i)
            h[16 + i] = char((n >> (8 * i)) & 0xFF);
        return h + payload;
    }

    static QByteArray ReadN(QTcpSocket& s, qint64 n) {
        QByteArray out;
        while (out.size() < n) {
            // Each wait lasts up to five seconds; on silence the loop stops and returns what it
            // has, which can be shorter than n.
            if (s.bytesAvailable() == 0 && !s.waitForReadyRead(5000))
                break;
            out += s.read(n - out.size());
        }
        return out;
    }

protected:
    void run() override {
        QTcpServer server;
        server.listen(QHostAddress::LocalHost, 0);
        m_port = server.serverPort();
        m_ready.release();
        while (!server.hasPendingConnections()) {
            if (isInterruptionRequested())
                return;
            server.waitForNewConnection(50);
        }
        QTcpSocket* s = server.nextPendingConnection();
        for (Step& step : m_steps)
            step(*this, *s);
        // Keep the connection open until the test is done with it.
        while (!isInterruptionRequested() && s->state() == QAbstractSocket::ConnectedState)
            s->waitForReadyRead(50);
    }

private:
    QList<Step> m_steps;
    QSemaphore m_ready;
    quint16 m_port = 0;
    QMutex m_mutex;
    QList<QByteArray> m_requests;
};
