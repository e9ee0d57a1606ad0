#pragma once

// Shared by the maintenance tests: a logged-in session to a simulated device, files of
// known bytes, and what the device was sent.

#include "DevsimTestSupport.h"
#include "Simulator.h"
#include "protocol/Errors.h"
#include "protocol/RetCode.h"
#include "session/DeviceSession.h"

#include <QFile>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QTest>

// Connects to device `d` and logs in as the simulator's default user.
inline bool OpenDeviceSession(DeviceSession& s, devsim::Simulator& sim, int d,
                              int readTimeoutMs = 3000, const QString& password = QString()) {
    try {
        s.Connect(sim.device(d).address().toString(), sim.device(d).tcpPort(), 3000, readTimeoutMs);
    } catch (const SocketError& e) {
        qWarning("connect: %s", qPrintable(e.message()));
        return false;
    }
    return IsSuccess(OpenLogin(s, QStringLiteral("admin"), password).ret);
}

// `size` bytes that repeat nowhere, written to `path`.
inline QByteArray WriteRandomFile(const QString& path, qsizetype size) {
    QByteArray bytes(size, Qt::Uninitialized);
    QRandomGenerator gen{quint32(size)};
    for (char& c : bytes)
        c = char(gen.bounded(256));
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != size)
        qFatal("cannot write %s", qPrintable(path));
    return bytes;
}

// The firmware packets a device got: "seq bytes end" of each chunk and end packet.
inline QStringList Chunks(devsim::Simulator& sim, const QString& device) {
    QStringList out;
    for (const QJsonObject& e : sim.log().entries(device))
        if (e.value("name").toString() == QLatin1String("UpgradeData"))
            out << QStringLiteral("%1 %2 %3")
                       .arg(e.value("seq").toInt())
                       .arg(e.value("bytes").toInt())
                       .arg(e.value("end").toInt());
    return out;
}
