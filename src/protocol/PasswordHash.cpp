/*
 * Reduces a password to eight characters: each pair of MD5 digest bytes is summed modulo 62 and
 * mapped to 0-9, A-Z, a-z; bytes 200 and 100 give 300 % 62 = 52, which is 'q'.
 */
#include "protocol/PasswordHash.h"

#include <QCryptographicHash>

QByteArray Md5Digest(const QString& text) {
    return QCryptographicHash::hash(text.toLatin1(), QCryptographicHash::Md5);
}

QString PasswordHash(const QString& text) {
    const QByteArray d = Md5Digest(text);
    QString out;
    out.reserve(8);
    for (int i = 0; i < 8; ++i) {
        const uint v = (uint(quint8(d[2 * i])) + uint(quint8(d[2 * i + 1]))) % 62;
        if (v < 10)
            out += QChar(u'0' + v);
        else if (v < 36)
            out += QChar(u'A' + (v - 10));
        else
            out += QChar(u'a' + (v - 36));
    }
    return out;
}
