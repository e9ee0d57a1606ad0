#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

// Framing shared by every TCP and UDP message: a 20-byte little-endian header
// followed by the payload.
namespace Packet {

constexpr int HeaderSize = 20;
constexpr quint8 HeadFlag = 0xFF;
constexpr quint8 SendVersion = 0x00;
constexpr quint8 ReplyVersion = 0x01;
constexpr quint16 UdpPort = 34569;
constexpr quint16 DefaultTcpPort = 34567;
// A payload longer than this is treated as a broken stream, never allocated.
constexpr quint32 MaxPayload = 64u * 1024u * 1024u;

constexpr const char* NoSession = "0x00000000";

} // namespace Packet

// Message id texts: the two header bytes 14 and 15 in wire order.
namespace MsgId {
constexpr const char* Login = "E803";
constexpr const char* KeepAlive = "EE03";
constexpr const char* SystemInfo = "FC03";
constexpr const char* ConfigSet = "1004";
constexpr const char* ConfigGet = "1204";
constexpr const char* Ability = "5005";
constexpr const char* ChannelAbility = "5205";
constexpr const char* PtzControl = "7805";
constexpr const char* MonitorStart = "8205";
constexpr const char* MonitorClaim = "8505";
constexpr const char* LogQuery = "A205";
constexpr const char* Operation = "AA05";
constexpr const char* SetPassword = "D005";
constexpr const char* AlarmSubscribe = "DC05";
constexpr const char* UpgradeStart = "F005";
constexpr const char* UpgradeData = "F205";
constexpr const char* UploadSettings = "0406";
constexpr const char* DownloadSettings = "0606";
constexpr const char* Snapshot = "1806";
constexpr const char* VersionList = "D007";
constexpr const char* VersionRequest = "D207";
} // namespace MsgId

// Ids that are written into or tested in bytes 14-15 directly (value = byte14 + byte15 * 256).
namespace MsgCode {
constexpr quint16 UpgradeProgress = 1524;    // F4 05
constexpr quint16 UpgradeEnd = 1527;         // F7 05
constexpr quint16 Search = 1530;             // FA 05
constexpr quint16 AddressChange = 1532;      // FC 05
constexpr quint16 AddressChangeReply = 1533; // FD 05
} // namespace MsgCode

// Session id text ("0x" and eight hex digits) -> the 32-bit session id.
// Raises ConversionError for a short text or non-hex digits.
quint32 SessionIdFromText(const QString& sessionText);

// Four-digit id text -> header bytes 14 and 15. Raises ConversionError.
QByteArray MessageIdBytes(const QString& idText);

// The 16-bit value of an id text as the devices read it (little-endian: "E803" is 1000).
quint16 MessageIdValue(const QString& idText);

// A whole request: header plus binary block plus the UTF-8 bytes of the JSON text.
QByteArray BuildPacket(const QString& sessionText, const QString& idText, quint32 sequence,
                       int endFlag, const QByteArray& binary, const QString& json);

// A 20-byte header for a UDP datagram: byte 0 0xFF, the id value little-endian in bytes 14-15,
// the payload length in bytes 16-19, everything else zero.
QByteArray UdpHeader(quint16 messageId, quint32 payloadLength = 0);

struct PacketHeader {
    bool valid = false; // byte 0 is 0xFF and byte 1 is 0x01
    quint32 length = 0; // payload length (0 when not valid)
    int id = 0;         // byte 14 * 256 + byte 15 (0 when not valid)
    quint16 code = 0;   // bytes 14-15 read little-endian (0 when not valid)
};

// Reads a received 20-byte header. Shorter input gives an invalid header.
PacketHeader ReadHeader(const QByteArray& header);
