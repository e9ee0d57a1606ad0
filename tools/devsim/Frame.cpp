/*
 * Reads and builds the 20-byte frame headers the simulated device exchanges, and turns ids,
 * sessions and IPv4 addresses into the text forms the device writes. A header counts only when its
 * magic and version bytes match, and a reply is such a header with the payload appended.
 */
#include "Frame.h"

#include <QRegularExpression>
#include <QtEndian>

namespace devsim {

RequestHeader ReadRequestHeader(const QByteArray& b) {
    RequestHeader h;
    // A short or foreign buffer returns the default header, whose valid flag stays false and whose
    // fields stay zero.
    if (b.size() < HeaderSize || quint8(b[0]) != 0xFF || quint8(b[1]) != RequestVersion)
        return h;
    h.valid = true;
    h.session = qFromLittleEndian<quint32>(b.constData() + 4);
    h.sequence = qFromLittleEndian<quint32>(b.constData() + 8);
    h.endFlag = quint8(b[13]);
    h.id = qFromLittleEndian<quint16>(b.constData() + 14);
    h.length = qFromLittleEndian<quint32>(b.constData() + 16);
    return h;
}

QByteArray DeviceFrame(quint16 id, quint32 session, const QByteArray& payload, quint8 version) {
    // Sequence and byte 13 are left zero in every reply.
    QByteArray f(HeaderSize, '\0');
    f[0] = char(0xFF);
    f[1] = char(version);
    qToLittleEndian<quint32>(session, f.data() + 4);
    qToLittleEndian<quint16>(id, f.data() + 14);
    qToLittleEndian<quint32>(quint32(payload.size()), f.data() + 16);
    return f + payload;
}

QString IdText(quint16 id) {
    // Low byte first: 1000 is 0x03E8, giving "E8" then "03".
    return QStringLiteral("%1%2")
        .arg(id & 0xFF, 2, 16, QLatin1Char('0'))
        .arg(id >> 8, 2, 16, QLatin1Char('0'))
        .toUpper();
}

QString SessionText(quint32 session) {
    return QStringLiteral("0x") +
           QStringLiteral("%1").arg(session, 8, 16, QLatin1Char('0')).toUpper();
}

QString AddressForm(const QHostAddress& ip) {
    return SessionText(qbswap(ip.toIPv4Address()));
}

QHostAddress FromAddressForm(const QString& text) {
    static const QRegularExpression form(QStringLiteral("^0x[0-9A-Fa-f]{8}$"));
    if (!form.match(text).hasMatch())
        return QHostAddress();
    return QHostAddress(qbswap(text.mid(2).toUInt(nullptr, 16)));
}

bool LooksLikeText(const QByteArray& payload) {
    const QString text = QString::fromUtf8(payload);
    // Invalid UTF-8 decodes to replacement characters, so re-encoding no longer matches the bytes.
    if (text.toUtf8() != payload)
        return false;
    const QString t = text.trimmed();
    return t.startsWith(u'{') || t.startsWith(u'[');
}

} // namespace devsim
