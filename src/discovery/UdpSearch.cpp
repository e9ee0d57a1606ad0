#include "discovery/UdpSearch.h"

#include "protocol/Clock.h"
#include "protocol/Errors.h"
#include "protocol/Exchange.h"
#include "protocol/JsonText.h"
#include "protocol/Packet.h"

#include <QEventLoop>
#include <QNetworkDatagram>
#include <QTimer>
#include <QUdpSocket>

#include <memory>
#include <vector>

UdpSearch::UdpSearch(QObject* parent)
    : QObject(parent), m_listener(new QUdpSocket(this)), m_timer(new QTimer(this)) {
    m_timer->setObjectName(QStringLiteral("TimerUDP"));
    m_timer->setInterval(QuietMs);
    connect(m_listener, &QUdpSocket::readyRead, this, &UdpSearch::ReadPending);
}

bool UdpSearch::Listening() const {
    return m_listener->state() == QAbstractSocket::BoundState;
}

void UdpSearch::StartListening() {
    if (Listening())
        return;
    if (!m_listener->bind(QHostAddress::AnyIPv4, Packet::UdpPort,
                          QUdpSocket::ShareAddress | QUdpSocket::ReuseAddressHint))
        throw SocketError(m_listener->errorString());
}

void UdpSearch::StopListening() {
    m_listener->close();
}

QByteArray UdpSearch::Request() {
    return UdpHeader(MsgCode::Search);
}

void UdpSearch::SendRequests(const QString& localAddress, int count) {
    const QString failure = SendRequestsFrom({localAddress}, count).value(0);
    if (!failure.isEmpty())
        throw SocketError(failure);
}

QStringList UdpSearch::SendRequestsFrom(const QStringList& localAddresses, int count) {
    QStringList failures;
    std::vector<std::unique_ptr<QUdpSocket>> senders;
    for (const QString& address : localAddresses) {
        const QHostAddress local =
            address.isEmpty() ? QHostAddress(QHostAddress::AnyIPv4) : QHostAddress(address);
        auto sender = std::make_unique<QUdpSocket>();
        if (local.isNull())
            failures << QStringLiteral("Invalid local address: ") + address;
        else if (!sender->bind(local, 0))
            failures << sender->errorString();
        else
            failures << QString();
        senders.push_back(failures.last().isEmpty() ? std::move(sender) : nullptr);
    }
    if (!failures.contains(QString()))
        return failures;

    m_sending = true;
    const QByteArray request = Request();
    for (int i = 0; i < count; ++i) {
        for (size_t s = 0; s < senders.size(); ++s)
            if (senders[s] &&
                senders[s]->writeDatagram(request, QHostAddress::Broadcast, Packet::UdpPort) < 0 &&
                failures[qsizetype(s)].isEmpty())
                failures[qsizetype(s)] = senders[s]->errorString();
        QEventLoop pause;
        QTimer::singleShot(PauseBetweenRequestsMs, &pause, &QEventLoop::quit);
        pause.exec();
    }
    m_sending = false;
    return failures;
}

void UdpSearch::ReadPending() {
    while (m_listener->hasPendingDatagrams()) {
        const QNetworkDatagram d = m_listener->receiveDatagram();
        if (d.data().size() > Packet::HeaderSize && m_timer->isActive())
            m_timer->start(QuietMs);
        emit datagramReceived(d.data(), d.senderAddress(), quint16(d.senderPort()));
    }
}

void UdpSearch::Reset() {
    m_known.clear();
    m_full = false;
}

UdpSearch::Reply UdpSearch::HandleReply(QList<TableString>& list, const QByteArray& datagram,
                                        const QHostAddress& from, quint16 port) {
    if (datagram.size() <= Packet::HeaderSize)
        return Reply::Ignored;
    const QString text = DeviceText(datagram, Packet::HeaderSize);
    const QString mac = JsonField(text, QString(), QString(), QStringLiteral("MAC"), QString());
    const QString host = JsonField(text, QString(), QString(), QStringLiteral("HostIP"), QString());
    if (mac.isEmpty() || host.isEmpty() || m_known.contains(mac))
        return Reply::Ignored;
    if (list.size() >= MaxDevices) {
        m_full = true;
        return Reply::ListFull;
    }

    QHostAddress sender = from;
    if (bool mapped = false; sender.toIPv4Address(&mapped), mapped)
        sender = QHostAddress(sender.toIPv4Address());
    AddLog(LocalNow().toString(QStringLiteral("hh:mm:ss")) + QStringLiteral(" - IP: ") +
           sender.toString() + QStringLiteral(" : ") + QString::number(port));
    AddLog(QStringLiteral("Команда: [ Search ] - Принято: ") + QString::number(datagram.size()) +
           QStringLiteral(" байт"));
    AddLog(BytesToHex(datagram, Packet::HeaderSize));
    AddLog(BytesToText(datagram, Packet::HeaderSize));
    AddLogSeparator();

    TableString entry;
    entry.NetWork_NetCommon_udp =
        JsonField(text, QStringLiteral("NetWork.NetCommon"), QString(), QString(), QString());
    // Later replies are matched against the "MAC" the entry holds, as a look through the
    // list would match them.
    const QString listed = JsonField(entry.NetWork_NetCommon_udp, QString(), QString(),
                                     QStringLiteral("MAC"), QString());
    if (!listed.isEmpty())
        m_known.insert(listed);
    list << entry;
    return Reply::Added;
}
