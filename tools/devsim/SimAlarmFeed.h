#pragma once

#include <QObject>

class QTcpSocket;

namespace devsim {

class SimDevice;

// Sends a subscribed connection the device's alarm reports as they are raised (and, when
// the device is set up so, a motion report of its own at a steady pace). Lives as long as
// the connection.
class AlarmFeed : public QObject {
    Q_OBJECT
public:
    AlarmFeed(QTcpSocket* socket, SimDevice& device, quint32 session, QObject* parent);

private:
    void send();
    void sendOwn();

    QTcpSocket* m_socket;
    SimDevice& m_device;
    quint32 m_session;
    int m_next;
    bool m_started = false;
};

} // namespace devsim
