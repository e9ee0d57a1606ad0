// The reply to a UDP address change (UdpAddressChange::ReplyRet).
//
// Input: the first line is this PC's hardware address, the rest one datagram.
//
// Besides "no crash": a reply is taken only with the 1533 code and a "Ret"; its "Ret" is a
// piece of the datagram's text; one addressed to another PC is never taken.

#include "FuzzSupport.h"
#include "discovery/UdpAddressChange.h"
#include "protocol/JsonText.h"
#include "protocol/Packet.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QList<QByteArray> head = fuzz::SplitHead(fuzz::Bytes(data, size), 1);
    const QString pcMac = QString::fromLatin1(head[0]);
    const QByteArray& datagram = head[1];
    const std::optional<QString> ret = UdpAddressChange::ReplyRet(datagram, pcMac);
    if (!ret)
        return 0;
    FUZZ_CHECK(datagram.size() >= Packet::HeaderSize && quint8(datagram[14]) == 0xFD &&
               quint8(datagram[15]) == 0x05);
    const QString text = BytesToText(datagram, Packet::HeaderSize);
    FUZZ_CHECK(!ret->isEmpty() && text.contains(*ret));
    const QString mac = JsonField(text, QString(), QString(), QStringLiteral("DvrMac"), QString());
    FUZZ_CHECK(mac.isEmpty() || mac == pcMac);
    return 0;
}
