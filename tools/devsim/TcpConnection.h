#pragma once

#include "SimDevice.h"

#include <QJsonObject>
#include <QObject>
#include <functional>

class QTcpSocket;

namespace devsim {

class RequestLog;

// One client connection to a simulated device. Requests are served strictly one after
// another, as the devices do; the fault switches act here, on the wire.
class TcpConnection : public QObject {
    Q_OBJECT
public:
    TcpConnection(QTcpSocket* socket, SimDevice& device, RequestLog& log, int number,
                  std::function<void()> afterRequest, QObject* parent);
    ~TcpConnection() override;

private:
    void serve();
    void write(const QByteArray& bytes);
    // Sends the packets a device sends on its own, each at its time.
    void push(const QList<Push>& pushes);
    void drop();
    // Sends an unrelated packet (or an invalid header) every `intervalMs` until the end.
    void keepBusy(bool packets, quint32 session, int intervalMs);
    // Sends `bytes` one every `intervalMs`, then serves the next request.
    void trickle(const QByteArray& bytes, int intervalMs);
    QByteArray framesFor(const Answer& answer, const Faults& faults) const;
    QJsonObject entryFor(const Request& r) const;

    QTcpSocket* m_socket;
    SimDevice& m_device;
    RequestLog& m_log;
    const int m_number;
    std::function<void()> m_afterRequest;
    QByteArray m_buffer;
    int m_received = 0;
    bool m_busy = false;
    bool m_dropped = false;
    QList<quint32> m_sessions;
};

} // namespace devsim
