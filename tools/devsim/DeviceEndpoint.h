#pragma once

#include <QObject>

class QNetworkDatagram;
class QTcpServer;
class QUdpSocket;

namespace devsim {

class RequestLog;
class SimDevice;

// The sockets of one simulated device: its TCP listener and a UDP socket bound to its own
// address on port 34569, from which its UDP replies leave. Lives in the simulator thread.
class DeviceEndpoint : public QObject {
    Q_OBJECT
public:
    DeviceEndpoint(SimDevice& device, RequestLog& log, QObject* parent);

    bool listen(QString* error);
    SimDevice& device() { return m_device; }

    // A datagram for this device, from its own socket or the shared broadcast listener.
    // A request sent to the device's own address (`unicast`) is answered to its sender's
    // address and port; one sent by broadcast by a broadcast to port 34569.
    void handleDatagram(const QNetworkDatagram& datagram, bool unicast = false);

private:
    QTcpServer* makeServer(QString* error);
    QUdpSocket* makeUdp(QString* error);
    void acceptConnections();
    // After an address or port change the device moves to its new address when it can.
    void followNetworkChange();
    // After a reboot the device drops its connections and is away for its restart pause.
    void followRestart();
    void restart();

    SimDevice& m_device;
    RequestLog& m_log;
    QTcpServer* m_server = nullptr;
    QUdpSocket* m_udp = nullptr;
    int m_connections = 0;
    bool m_away = false; // restarting: no listener, no answers
};

} // namespace devsim
