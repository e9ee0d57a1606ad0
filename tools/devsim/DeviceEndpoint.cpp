/*
 * Runs the network side of one simulated device: a TCP listener whose accepted sockets each go to
 * a TcpConnection, and a UDP socket whose requests are answered here through SimDevice, with the
 * device's faults applied and every request written to the RequestLog. listen() must succeed
 * before anything else, since m_server and m_udp stay null until then. After each UDP reply, and
 * after each TCP connection's callback, the endpoint checks whether the device asked to move to a
 * new address or to restart. A move rebuilds both listeners. A restart closes the TCP listener,
 * sets m_away so UDP requests go unanswered, and reopens after the device's pause.
 */
#include "DeviceEndpoint.h"

#include "Frame.h"
#include "RequestLog.h"
#include "SimDevice.h"
#include "TcpConnection.h"

#include <QNetworkDatagram>
#include <QPointer>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUdpSocket>

namespace devsim {

namespace {

// The answer the device gives another PC's address change ("DvrMac" is that PC's).
QByteArray ForeignReply(quint16 id, int ret) {
    // "Ret" is the fault's value, which is 106 when "foreign-reply" was given without a number.
    const QString text = QStringLiteral("{ \"DvrMac\" : \"02:54:4c:ff:ff:fe\", \"Ret\" : %1, "
                                        "\"SessionID\" : \"0x00000000\" }")
                             .arg(ret);
    return DeviceFrame(id, 0, text.toUtf8());
}

} // namespace

DeviceEndpoint::DeviceEndpoint(SimDevice& device, RequestLog& log, QObject* parent)
    : QObject(parent), m_device(device), m_log(log) {}

// TCP is bound first so that the actually bound port is handed to the device before UDP is tried.
// If UDP then fails, false is returned while the TCP listener stays open.
bool DeviceEndpoint::listen(QString* error) {
    m_server = makeServer(error);
    if (!m_server)
        return false;
    // With tcpPort 0 the system picks a free port, and serverPort() reports which one.
    m_device.setBoundTcpPort(m_server->serverPort());
    m_udp = makeUdp(error);
    return m_udp != nullptr;
}

QTcpServer* DeviceEndpoint::makeServer(QString* error) {
    auto* server = new QTcpServer(this);
    if (!server->listen(m_device.address(), m_device.tcpPort())) {
        if (error)
            *error = QStringLiteral("%1: TCP port %2: %3")
                         .arg(m_device.address().toString())
                         .arg(m_device.tcpPort())
                         .arg(server->errorString());
        delete server;
        return nullptr;
    }
    connect(server, &QTcpServer::newConnection, this, &DeviceEndpoint::acceptConnections);
    return server;
}

QUdpSocket* DeviceEndpoint::makeUdp(QString* error) {
    auto* udp = new QUdpSocket(this);
    // Other devices and the program under test hold port 34569 on this machine too.
    if (!udp->bind(m_device.address(), UdpPort,
                   QUdpSocket::ShareAddress | QUdpSocket::ReuseAddressHint)) {
        if (error)
            *error = QStringLiteral("%1: UDP port %2: %3")
                         .arg(m_device.address().toString())
                         .arg(UdpPort)
                         .arg(udp->errorString());
        delete udp;
        return nullptr;
    }
    // Drains every pending datagram per signal. Each one came to the device's own address, so each
    // is treated as unicast.
    connect(udp, &QUdpSocket::readyRead, this, [this, udp] {
        while (udp->hasPendingDatagrams())
            handleDatagram(udp->receiveDatagram(), true);
    });
    return udp;
}

void DeviceEndpoint::acceptConnections() {
    // The server is taken from sender() rather than m_server. Each accepted socket gets a
    // TcpConnection numbered 1, 2, … from m_connections and parented to this endpoint. Its
    // callback runs the network-change check before the restart check.
    auto* server = qobject_cast<QTcpServer*>(sender());
    while (server && server->hasPendingConnections())
        new TcpConnection(
            server->nextPendingConnection(), m_device, m_log, ++m_connections,
            [this] {
                followNetworkChange();
                followRestart();
            },
            this);
}

namespace {

// bounded(100) yields 0..99, so 0 never loses, 100 always does, and 5 loses when the draw is 0–4.
bool Lost(int percent) {
    return percent > 0 && int(QRandomGenerator::global()->bounded(100)) < percent;
}

} // namespace

// The order of checks matters: request loss is drawn before the restart and silence checks, so a
// lost request is logged as lost even while the device is away. Only requests that pass all three
// reach SimDevice.
void DeviceEndpoint::handleDatagram(const QNetworkDatagram& d, bool unicast) {
    const QByteArray data = d.data();
    const RequestHeader h = ReadRequestHeader(data);
    if (!h.valid) // replies of other devices, and everything else that is not a request
        return;
    // The payload is the h.length bytes that follow the fixed header.
    const Request r{h.id, h.session, data.mid(HeaderSize, h.length)};
    QJsonObject e{{QStringLiteral("device"), m_device.label()},
                  {QStringLiteral("transport"), QStringLiteral("udp")},
                  {QStringLiteral("from"),
                   QStringLiteral("%1:%2").arg(d.senderAddress().toString()).arg(d.senderPort())},
                  {QStringLiteral("id"), r.id},
                  {QStringLiteral("idText"), IdText(r.id)},
                  {QStringLiteral("name"), SimDevice::RequestName(r)},
                  {QStringLiteral("bytes"), r.payload.size()}};
    if (LooksLikeText(r.payload))
        e.insert(QStringLiteral("json"), QString::fromUtf8(r.payload));
    const Faults faults = m_device.faults();
    // Only searches sent to the device's own address are counted, as answered or not, including
    // ones lost on the way in.
    const bool countIt = unicast && r.id == Msg::Search;
    if (Lost(faults.loseRequestsPercent)) {
        e.insert(QStringLiteral("fault"), QStringLiteral("request lost"));
        m_log.append(e);
        if (countIt)
            m_log.noteUnicastSearch(false);
        return;
    }
    if (m_away) {
        e.insert(QStringLiteral("note"), QStringLiteral("restarting"));
        m_log.append(e);
        return;
    }
    if (faults.isSilent(SimDevice::RequestName(r))) {
        e.insert(QStringLiteral("fault"), QStringLiteral("silent"));
        m_log.append(e);
        return;
    }
    // A negative ret marks an answer without one, and it is left out of the log entry.
    const Answer a = m_device.handleUdp(r);
    if (a.ret >= 0)
        e.insert(QStringLiteral("ret"), a.ret);
    if (!a.note.isEmpty())
        e.insert(QStringLiteral("note"), a.note);
    // Reply loss is drawn only when there is a reply to lose.
    const bool replyLost = a.reply && Lost(faults.loseRepliesPercent);
    if (replyLost)
        e.insert(QStringLiteral("fault"), QStringLiteral("reply lost"));
    m_log.append(e);
    if (countIt)
        m_log.noteUnicastSearch(a.reply && !replyLost);
    if (!a.reply || replyLost)
        return;
    // Devices answer a broadcast by broadcast, so the answer arrives whatever subnet the
    // sender is on; on loopback, where nothing can be broadcast, to the sender's address. A
    // request to the device's own address, which may have crossed a router, is answered to
    // where it came from.
    const QHostAddress to = unicast || m_device.address().isLoopback()
                                ? d.senderAddress()
                                : QHostAddress(QHostAddress::Broadcast);
    // Broadcast requests are answered on UdpPort, not on the sender's port.
    const quint16 port = unicast ? quint16(d.senderPort()) : UdpPort;
    QList<QByteArray> frames;
    // The foreign answer goes out just before the real one, in the same send.
    if (faults.foreignReplyRet >= 0 && r.id == Msg::AddressChange)
        frames << ForeignReply(a.id, faults.foreignReplyRet);
    frames << DeviceFrame(a.id, 0, a.payload);
    // If a network change deletes this socket during a delay, the guarded pointer turns null and
    // the send falls back to the current m_udp.
    QPointer<QUdpSocket> from = m_udp;
    auto send = [this, from, frames, to, port] {
        QUdpSocket* udp = from ? from.data() : m_udp;
        for (const QByteArray& frame : frames)
            udp->writeDatagram(frame, to, port);
        // Checked after writing, so the answer to an address change leaves from the old socket
        // before the listeners move.
        followNetworkChange();
    };
    // The timer is tied to this endpoint, so a delayed reply is not sent if the endpoint is
    // destroyed first.
    if (faults.delayMs > 0)
        QTimer::singleShot(faults.delayMs, this, send);
    else
        send();
}

void DeviceEndpoint::followRestart() {
    // Acts only when the device reports a pending restart.
    if (!m_device.takeRestart())
        return;
    // The reply to the reboot is written after this call returns; the device goes then.
    QTimer::singleShot(0, this, &DeviceEndpoint::restart);
}

// The UDP socket stays bound throughout; m_away alone keeps it from answering. findChildren
// searches recursively through this endpoint's descendants, and every QTcpSocket it finds is asked
// to disconnect.
void DeviceEndpoint::restart() {
    m_away = true;
    m_server->close();
    for (QTcpSocket* s : findChildren<QTcpSocket*>())
        s->disconnectFromHost();
    m_device.restarted();
    if (m_device.faults().stayDown) {
        m_log.append({{QStringLiteral("device"), m_device.label()},
                      {QStringLiteral("note"), QStringLiteral("restarting, never to come back")}});
        return;
    }
    const int pause = m_device.setup().rebootPauseMs;
    m_log.append({{QStringLiteral("device"), m_device.label()},
                  {QStringLiteral("note"), QStringLiteral("restarting for %1 ms").arg(pause)}});
    // After the pause the endpoint listens again on the device's current address and port; a
    // failure is only logged.
    QTimer::singleShot(pause, this, [this] {
        m_away = false;
        if (!m_server->listen(m_device.address(), m_device.tcpPort()))
            m_log.append(
                {{QStringLiteral("device"), m_device.label()},
                 {QStringLiteral("note"),
                  QStringLiteral("no listener after the restart: ") + m_server->errorString()}});
    });
}

// Both new listeners are built before the old ones are touched. If the server fails, no UDP socket
// is tried; if the UDP socket fails, the new server is deleted. In either case the old pair stays
// in use.
void DeviceEndpoint::followNetworkChange() {
    if (!m_device.takeNetworkChange())
        return;
    QString error;
    QTcpServer* server = makeServer(&error);
    QUdpSocket* udp = server ? makeUdp(&error) : nullptr;
    if (!server || !udp) {
        delete server;
        m_log.append({{QStringLiteral("device"), m_device.label()},
                      {QStringLiteral("note"), QStringLiteral("kept the old address: ") + error}});
        return;
    }
    // Open connections stay; only the listeners move.
    m_server->deleteLater();
    m_udp->deleteLater();
    m_server = server;
    m_udp = udp;
}

} // namespace devsim
