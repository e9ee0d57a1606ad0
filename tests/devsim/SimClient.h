#pragma once

#include "SimDevice.h"
#include "protocol/Exchange.h"
#include "protocol/JsonText.h"
#include "protocol/PasswordHash.h"

#include <QHostAddress>
#include <QTcpSocket>

// A client of a simulated device, built on the program's own exchange: what a test
// sends here goes over the wire exactly as the program would send it.
class SimClient {
public:
    bool connectTo(const QHostAddress& address, quint16 port, int readTimeoutMs = 2000) {
        socket.connectToHost(address, port);
        SetReadTimeout(&socket, readTimeoutMs);
        return socket.waitForConnected(2000);
    }

    bool connectTo(const devsim::SimDevice& device, int readTimeoutMs = 2000) {
        return connectTo(device.address(), device.tcpPort(), readTimeoutMs);
    }

    // The reply's text; raises ExchangeError like every exchange of the program.
    QString call(const QString& idText, const QString& json, const QString& caption = {}) {
        QByteArray reply;
        SendCommand(&socket, session, caption, {}, json, idText, 0, 0, reply, true);
        return BytesToText(reply, 0);
    }

    QString login(const QString& user, const QString& password) {
        const QString reply = call(QStringLiteral("E803"),
                                   QStringLiteral("{ \"EncryptType\" : \"MD5\", \"LoginType\" : "
                                                  "\"DVRIP-Web\", \"PassWord\" : \"%1\", "
                                                  "\"UserName\" : \"%2\" }")
                                       .arg(PasswordHash(password), user));
        if (Ret(reply) == QLatin1String("100"))
            session = JsonField(reply, {}, {}, QStringLiteral("SessionID"), {});
        return reply;
    }

    QString named(const QString& idText, const QString& name) {
        return call(
            idText,
            QStringLiteral("{ \"Name\" : \"%1\", \"SessionID\" : \"%2\" }").arg(name, session));
    }
    QString keepAlive() { return named(QStringLiteral("EE03"), QStringLiteral("KeepAlive")); }
    QString get(const QString& name) { return named(QStringLiteral("1204"), name); }

    // Sends a kept section text (its quoted name included) back with the configuration set.
    QString set(const QString& name, const QString& sectionText) {
        return call(QStringLiteral("1004"),
                    QStringLiteral("{ \"Name\" : \"%1\", \"SessionID\" : \"%2\", %3 }")
                        .arg(name, session, sectionText));
    }

    static QString Ret(const QString& reply) {
        return JsonField(reply, {}, {}, QStringLiteral("Ret"), {});
    }

    QTcpSocket socket;
    QString session = QStringLiteral("0x00000000");
};
