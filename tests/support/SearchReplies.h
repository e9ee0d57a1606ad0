/*
 * Builds the search reply of a made-up device: a 20-byte header holding FF 01 and FB 05 at bytes
 * 14 and 15, with the length bytes left at zero, followed by the reply's JSON text encoded as
 * UTF-8.
 */
#pragma once

#include "protocol/JsonText.h"

#include <QByteArray>
#include <QString>

// The search reply of made-up device `i`: its own MAC, the given address and a name.
inline QByteArray SearchReply(int i, const QString& dottedIp) {
    // Writes 02, the four bytes of i from most significant down, then 42, so i = 1 gives
    // "02:00:00:00:01:42" and each non-negative i gets its own MAC.
    const QString mac = QStringLiteral("02:%1:%2:%3:%4:%5")
                            .arg((i >> 24) & 0xFF, 2, 16, QChar(u'0'))
                            .arg((i >> 16) & 0xFF, 2, 16, QChar(u'0'))
                            .arg((i >> 8) & 0xFF, 2, 16, QChar(u'0'))
                            .arg(i & 0xFF, 2, 16, QChar(u'0'))
                            .arg(0x42, 2, 16, QChar(u'0'));
    // HostIP takes the dotted address as converted by IPToHex; HostName and SN both use i, giving
    // "cam3" and "sn3" for i = 3.
    const QString text =
        QStringLiteral("{ \"NetWork.NetCommon\" : { \"GateWay\" : \"0x0101A8C0\", \"HostIP\" : "
                       "\"%1\", \"HostName\" : \"cam%2\", \"HttpPort\" : 80, \"MAC\" : \"%3\", "
                       "\"SN\" : \"sn%2\", \"Submask\" : \"0x00FFFFFF\", \"TCPPort\" : 34567, "
                       "\"UDPPort\" : 34568 }, \"Ret\" : 100, \"SessionID\" : \"0x00000000\" }")
            .arg(IPToHex(dottedIp))
            .arg(i)
            .arg(mac);
    QByteArray header(20, '\0');
    header[0] = char(0xFF);
    header[1] = 0x01;
    header[14] = char(0xFB);
    header[15] = 0x05;
    return header + text.toUtf8();
}
