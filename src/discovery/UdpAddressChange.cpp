/*
 * Sends an address-change request to a device by UDP broadcast and waits for its reply. Members
 * takes the body of a configuration object. Datagram wraps that body with the PC's MAC and the
 * credentials in a header built for the address-change message. Send broadcasts the datagram, logs
 * every datagram that comes back, and returns the Ret of the first one ReplyRet accepts.
 */
#include "discovery/UdpAddressChange.h"

#include "protocol/Clock.h"
#include "protocol/Errors.h"
#include "protocol/Exchange.h"
#include "protocol/JsonText.h"
#include "protocol/Packet.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QNetworkDatagram>
#include <QNetworkInterface>
#include <QUdpSocket>

namespace UdpAddressChange {

QString Members(const QString& objectText) {
    // Without a '{', open is -1, so the whole text is used. The body ends at the first '}', which
    // cuts a nested object short.
    const qsizetype open = objectText.indexOf(u'{');
    QString rest = objectText.mid(open + 1);
    const qsizetype close = rest.indexOf(u'}');
    if (close >= 0)
        rest.truncate(close);
    return rest;
}

QByteArray Datagram(const QString& pcMac, const QString& user, const QString& passwordHash,
                    const QString& members) {
    const QString text = QStringLiteral("{ \"DvrMac\" : \"") + pcMac +
                         QStringLiteral("\", \"EncryptType\" : 1, \"Username\" : \"") + user +
                         QStringLiteral("\", \"Password\" : \"") + passwordHash +
                         QStringLiteral("\", ") + members + QStringLiteral("}");
    const QByteArray payload = text.toUtf8();
    // The header carries the payload's length in UTF-8 bytes, not in QString characters.
    return PacketWithText(UdpHeader(MsgCode::AddressChange, quint32(payload.size())), text);
}

namespace {

// Waits up to `timeoutMs` for a datagram; with `whileWaiting`, in short slices between
// which it runs.
bool WaitForDatagram(QUdpSocket& socket, int timeoutMs, const std::function<void()>& whileWaiting) {
    if (socket.hasPendingDatagrams())
        return true;
    if (!whileWaiting)
        return socket.waitForReadyRead(timeoutMs);
    const QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired()) {
        // Each wait lasts at most 50 ms, so whileWaiting runs at least every 50 ms until the
        // deadline.
        if (socket.waitForReadyRead(int(qMin<qint64>(deadline.remainingTime(), 50))) ||
            socket.hasPendingDatagrams())
            return true;
        whileWaiting();
    }
    // After the deadline passes, one last check catches a datagram that arrived during the final
    // whileWaiting.
    return socket.hasPendingDatagrams();
}

} // namespace

std::optional<QString> ReplyRet(const QByteArray& bytes, const QString& pcMac) {
    // A reply must be at least a header long and hold exactly these two byte values at offsets 14
    // and 15.
    if (bytes.size() < Packet::HeaderSize || quint8(bytes[14]) != 0xFD || quint8(bytes[15]) != 0x05)
        return std::nullopt;
    const QString text = BytesToText(bytes, Packet::HeaderSize);
    const QString mac = JsonField(text, QString(), QString(), QStringLiteral("DvrMac"), QString());
    const QString ret = JsonField(text, QString(), QString(), QStringLiteral("Ret"), QString());
    // A reply without DvrMac is still accepted; a reply with no Ret is ignored.
    if ((mac.isEmpty() || mac == pcMac) && !ret.isEmpty())
        return ret;
    return std::nullopt;
}

std::optional<QString> Send(const QByteArray& datagram, const QString& pcMac,
                            const QString& localAddress, const std::function<void()>& pump,
                            int timeoutMs, const std::function<void()>& whileWaiting) {
    // Replies are broadcast too, so the socket listens on every address; the request
    // leaves from the chosen one, which also picks the adapter it goes out of.
    QUdpSocket socket;
    // ShareAddress lets this socket share the port with other sockets bound to it.
    if (!socket.bind(QHostAddress::AnyIPv4, Packet::UdpPort,
                     QUdpSocket::ShareAddress | QUdpSocket::ReuseAddressHint))
        throw SocketError(socket.errorString());
    QNetworkDatagram request(datagram, QHostAddress::Broadcast, Packet::UdpPort);
    if (!localAddress.isEmpty()) {
        const QHostAddress local(localAddress);
        request.setSender(local, Packet::UdpPort);
        // If several interfaces hold the address, the last one matched sets the index.
        for (const QNetworkInterface& ni : QNetworkInterface::allInterfaces())
            for (const QNetworkAddressEntry& e : ni.addressEntries())
                if (e.ip() == local)
                    request.setInterfaceIndex(uint(ni.index()));
    }
    if (socket.writeDatagram(request) < 0)
        throw SocketError(socket.errorString());
    for (;;) {
        // Each wait gets the full timeoutMs again, so datagrams that are not accepted can make the
        // whole call last longer than timeoutMs.
        if (!WaitForDatagram(socket, timeoutMs, whileWaiting))
            return std::nullopt;
        // Bytes beyond 1500 in a datagram are not read.
        const QNetworkDatagram d = socket.receiveDatagram(1500);
        const QByteArray bytes = d.data();
        AddLog(BytesToHex(bytes, Packet::HeaderSize));
        AddLog(QCoreApplication::translate("Exchange", "%1 - [ UDP ] - Принято: %2 байт")
                   .arg(LocalNow().toString(QStringLiteral("hh:mm:ss")),
                        QString::number(bytes.size())));
        if (bytes.size() > Packet::HeaderSize)
            AddLog(BytesToText(bytes, Packet::HeaderSize));
        AddLogSeparator();
        if (const std::optional<QString> ret = ReplyRet(bytes, pcMac))
            return ret;
        if (pump)
            pump();
    }
}

} // namespace UdpAddressChange
