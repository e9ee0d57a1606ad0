#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QString>

// The device side of the 20-byte framing: requests arrive with version byte 0x00,
// replies leave with 0x01; all multi-byte fields are little-endian.
namespace devsim {

constexpr int HeaderSize = 20;
constexpr quint16 UdpPort = 34569;
constexpr quint8 RequestVersion = 0x00;
constexpr quint8 ReplyVersion = 0x01;
// A request longer than this is a broken stream: the device drops the connection.
constexpr quint32 MaxRequest = 16u * 1024u * 1024u;

namespace Msg {
constexpr quint16 Login = 1000;
constexpr quint16 KeepAlive = 1006;
constexpr quint16 Info = 1020;
constexpr quint16 ConfigSet = 1040;
constexpr quint16 ConfigGet = 1042;
constexpr quint16 Ability = 1360;
constexpr quint16 ChannelAbility = 1362;
constexpr quint16 PtzControl = 1400;
constexpr quint16 MonitorStart = 1410; // no reply: the connection carries the stream
constexpr quint16 MonitorData = 1412;  // media packets of a started monitor
constexpr quint16 MonitorClaim = 1413;
constexpr quint16 Operation = 1450;
constexpr quint16 SetPassword = 1488;
constexpr quint16 AlarmSubscribe = 1500;
constexpr quint16 AlarmReport = 1504; // pushed by the device on its own
constexpr quint16 Search = 1530;
constexpr quint16 Snapshot = 1560;
constexpr quint16 AddressChange = 1532;
} // namespace Msg

struct RequestHeader {
    bool valid = false; // 0xFF then the request version
    quint32 session = 0;
    quint32 sequence = 0;
    quint8 endFlag = 0; // byte 13
    quint16 id = 0;
    quint32 length = 0;
};

RequestHeader ReadRequestHeader(const QByteArray& bytes);

// Header plus payload as the device sends it.
QByteArray DeviceFrame(quint16 id, quint32 session, const QByteArray& payload,
                       quint8 version = ReplyVersion);

// "E803" for 1000: the two id bytes in wire order.
QString IdText(quint16 id);

// "0x0000000A"
QString SessionText(quint32 session);

// The device's own address form: "0x" and eight upper-case hex digits, first octet lowest.
QString AddressForm(const QHostAddress& ip);
// The reverse; a null address for a text that is not in that form.
QHostAddress FromAddressForm(const QString& text);

// A payload is logged as text when it reads as UTF-8 and starts like a JSON text.
bool LooksLikeText(const QByteArray& payload);

} // namespace devsim
