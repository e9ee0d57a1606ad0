#pragma once

#include "Simulator.h"

#include <QJsonObject>
#include <QStringList>

// Shared by the tests that talk to simulated devices.
inline int AddDevice(devsim::Simulator& sim, const QString& text) {
    devsim::DeviceSetup setup;
    QString error;
    if (!devsim::ParseDeviceSetup(text, setup, &error))
        qFatal("bad device description %s: %s", qPrintable(text), qPrintable(error));
    const int index = sim.addDevice(setup, &error);
    if (index < 0)
        qFatal("cannot add %s: %s", qPrintable(text), qPrintable(error));
    return index;
}

inline devsim::Faults FaultsOf(const QString& text) {
    devsim::Faults faults;
    QString error;
    if (!devsim::ParseFaults(text, faults, &error))
        qFatal("bad fault switches %s: %s", qPrintable(text), qPrintable(error));
    return faults;
}

// Starts the simulator or fails the test with the reason.
#define VERIFY_STARTS(sim)                                                                         \
    do {                                                                                           \
        QString startError_;                                                                       \
        QVERIFY2((sim).start(&startError_), qPrintable(startError_));                              \
    } while (false)

// The JSON text of the last request named `name` that `device` got.
inline QString LastJson(devsim::Simulator& sim, const QString& device, const QString& name) {
    QString json;
    for (const QJsonObject& e : sim.log().entries(device))
        if (e.value(QStringLiteral("name")).toString() == name)
            json = e.value(QStringLiteral("json")).toString();
    return json;
}

// "idText name ret" per logged request, plus the fault when one acted.
inline QStringList Trail(const QList<QJsonObject>& entries) {
    QStringList out;
    for (const QJsonObject& e : entries) {
        QString line = e.value(QStringLiteral("idText")).toString() + u' ' +
                       e.value(QStringLiteral("name")).toString();
        if (e.contains(QStringLiteral("ret")))
            line += u' ' + QString::number(e.value(QStringLiteral("ret")).toInt());
        if (e.contains(QStringLiteral("fault")))
            line += QStringLiteral(" fault:") + e.value(QStringLiteral("fault")).toString();
        out << line;
    }
    return out;
}

// "idText name" of every request the device got since `from`.
inline QStringList Requests(devsim::Simulator& sim, const QString& device, int from = 0) {
    QStringList out;
    const QList<QJsonObject> all = sim.log().entries(device);
    for (qsizetype i = from; i < all.size(); ++i)
        out << all[i].value("idText").toString() + u' ' + all[i].value("name").toString();
    return out;
}

inline int RequestCount(devsim::Simulator& sim, const QString& device) {
    return int(sim.log().entries(device).size());
}
