/*
 * Builds and reads the 20-byte frame header of device messages and turns the hex texts for session
 * and message ids into header bytes. BuildPacket converts both texts before filling anything, then
 * writes the header in a fixed layout and appends the binary block and the JSON's UTF-8 bytes.
 * UdpHeader fills only the flag, id and length, and ReadHeader checks flag and reply version
 * before decoding. Error and file-size texts are formatted here too.
 */
#include "protocol/Packet.h"

#include "protocol/Errors.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QtEndian>

namespace {

int HexDigit(QChar c) {
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    return -1;
}

// Two hex digits starting at at, high digit first; the caller must keep at + 1 inside the text.
// The error quotes the whole text, e.g. 'E8G3' is not a valid message id.
quint8 HexByte(const QString& text, int at, const char* what) {
    const int hi = HexDigit(text.at(at));
    const int lo = HexDigit(text.at(at + 1));
    if (hi < 0 || lo < 0)
        throw ConversionError(
            QStringLiteral("'%1' is not a valid %2").arg(text, QLatin1String(what)));
    return quint8(hi * 16 + lo);
}

void PutLE32(QByteArray& a, int at, quint32 v) {
    qToLittleEndian<quint32>(v, a.data() + at);
}

} // namespace

QString ErrorText(const std::exception& e) {
    if (auto m = dynamic_cast<const MessageError*>(&e))
        return m->message();
    return QString::fromLocal8Bit(e.what());
}

QString FileTooBigText(const QString& what, const QString& path, qint64 size, qint64 limit) {
    auto megabytes = [](qint64 bytes) {
        // One decimal with a comma: 3,145,728 bytes give "3,0", 1,572,864 give "1,5".
        return QString::number(double(bytes) / (1024 * 1024), 'f', 1).replace(u'.', u',');
    };
    const QString name = QFileInfo(path).fileName();
    // A negative size leaves the size out and names the file alone.
    const QString named =
        size < 0 ? name
                 : name + QCoreApplication::translate("Files", " (%1 МБ)").arg(megabytes(size));
    return QCoreApplication::translate(
               "Files", "%1 слишком большой: %2. Допустимый размер — не больше %3 МБ.")
        .arg(what, named, megabytes(limit));
}

quint32 SessionIdFromText(const QString& sessionText) {
    // Only the length is checked. Characters 0 and 1 are skipped unread, and 2 to 9 become four
    // bytes, first pair highest, so "0x0000003B" gives 0x3B. Anything past character 9 is ignored.
    if (sessionText.size() < 10)
        throw ConversionError(QStringLiteral("'%1' is not a valid session id").arg(sessionText));
    quint32 v = 0;
    for (int i = 2; i < 10; i += 2)
        v = (v << 8) | HexByte(sessionText, i, "session id");
    return v;
}

QByteArray MessageIdBytes(const QString& idText) {
    if (idText.size() != 4)
        throw ConversionError(QStringLiteral("'%1' is not a valid message id").arg(idText));
    QByteArray b(2, '\0');
    b[0] = char(HexByte(idText, 0, "message id"));
    b[1] = char(HexByte(idText, 2, "message id"));
    return b;
}

quint16 MessageIdValue(const QString& idText) {
    const QByteArray b = MessageIdBytes(idText);
    // Byte 14 is the low byte: "E803" gives 0xE8 | 0x03 << 8 = 1000.
    return quint16(quint8(b[0]) | (quint8(b[1]) << 8));
}

QByteArray BuildPacket(const QString& sessionText, const QString& idText, quint32 sequence,
                       int endFlag, const QByteArray& binary, const QString& json) {
    // Convert first so a malformed text raises before anything is built or sent.
    const quint32 session = SessionIdFromText(sessionText);
    const QByteArray id = MessageIdBytes(idText);
    const QByteArray payload = binary + json.toUtf8();

    // Layout: 0 flag, 1 version, 4-7 session, 8-11 sequence, 13 end flag (low byte only), 14-15
    // id, 16-19 payload length; numbers are little-endian and the rest is zero. The length counts
    // bytes, so non-ASCII JSON is longer than its character count.
    QByteArray p(Packet::HeaderSize, '\0');
    p[0] = char(Packet::HeadFlag);
    p[1] = char(Packet::SendVersion);
    PutLE32(p, 4, session);
    PutLE32(p, 8, sequence);
    p[13] = char(quint8(endFlag));
    p[14] = id[0];
    p[15] = id[1];
    PutLE32(p, 16, quint32(payload.size()));
    p.append(payload);
    return p;
}

QByteArray UdpHeader(quint16 messageId, quint32 payloadLength) {
    QByteArray p(Packet::HeaderSize, '\0');
    p[0] = char(Packet::HeadFlag);
    p[14] = char(messageId & 0xFF);
    p[15] = char(messageId >> 8);
    PutLE32(p, 16, payloadLength);
    return p;
}

PacketHeader ReadHeader(const QByteArray& header) {
    PacketHeader h;
    if (header.size() < Packet::HeaderSize)
        return h;
    const auto* d = reinterpret_cast<const uchar*>(header.constData());
    if (d[0] != Packet::HeadFlag || d[1] != Packet::ReplyVersion)
        return h;
    h.valid = true;
    h.length = qFromLittleEndian<quint32>(d + 16);
    // id and code read the same two bytes in opposite orders: bytes E9 03 give id 0xE903 = 59651
    // and code 0x03E9 = 1001. The length is returned as sent, unchecked against MaxPayload here.
    h.id = d[14] * 256 + d[15];
    h.code = quint16(d[14] | (d[15] << 8));
    return h;
}
