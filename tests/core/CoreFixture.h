#pragma once

// Shared by the core tests: a device of the simulator listed as a search would list it,
// and a session to it through the same core functions the window uses, without a window.

#include "DevsimTestSupport.h"
#include "Simulator.h"
#include "protocol/Errors.h"
#include "protocol/JsonText.h"
#include "session/DeviceSession.h"
#include "session/SessionStart.h"

#include <QJsonObject>

// The entry a search would have made of device `d`.
inline TableString Listed(devsim::Simulator& sim, int d) {
    TableString e;
    e.NetWork_NetCommon_udp =
        QStringLiteral("\"NetWork.NetCommon\" : ") + sim.device(d).section("NetWork.NetCommon");
    JsonFieldSet(e.NetWork_NetCommon_udp, "", "", "TCPPort",
                 QString::number(sim.device(d).tcpPort()));
    return e;
}

// Connects to device `d` and starts the session; false (and the reason) when it fails.
inline bool Start(DeviceSession& s, devsim::Simulator& sim, int d, TableString& device,
                  const QString& password = QString(), int readTimeoutMs = 3000) {
    try {
        s.Connect(sim.device(d).address().toString(), sim.device(d).tcpPort(), 3000, readTimeoutMs);
    } catch (const SocketError& e) {
        qWarning("cannot connect: %s", qPrintable(e.message()));
        return false;
    }
    return StartSession(s, QStringLiteral("admin"), password, device).loggedIn;
}

// "idText name" of every request device `label` got since `from`.
inline QStringList Asked(devsim::Simulator& sim, const QString& label, int from = 0) {
    QStringList out;
    const QList<QJsonObject> all = sim.log().entries(label);
    for (qsizetype i = from; i < all.size(); ++i)
        out << all[i].value("idText").toString() + u' ' + all[i].value("name").toString();
    return out;
}

inline int AskedCount(devsim::Simulator& sim, const QString& label) {
    return int(sim.log().entries(label).size());
}

// The JSON text of the last request named `name`.
inline QString LastSent(devsim::Simulator& sim, const QString& label, const QString& name) {
    QString json;
    for (const QJsonObject& e : sim.log().entries(label))
        if (e.value("name").toString() == name)
            json = e.value("json").toString();
    return json;
}
