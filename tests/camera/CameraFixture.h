#pragma once

// Shared by the Camera page's tests: what the page asks and sends, and ways to change a
// simulated device's texts and to build the text a save must send.

#include "SimDevice.h"
#include "protocol/JsonText.h"

#include <QStringList>
#include <QTest>

#include <array>

// What opening the Camera page of the fixture camera asks, in this order.
inline const QStringList CameraPageRequests = {
    "1204 AVEnc.Encode",     "1204 AVEnc.EncodeStaticParam", "1204 Camera.ParamEx.[0]",
    "1204 Camera.ClearFog",  "1204 AVEnc.VideoWidget",       "1204 Simplify.Encode",
    "5005 EncodeCapability", "1204 AVEnc.SmartH264V2.[0]",   "1204 Camera.Param.[0]"};

// What the Camera page of a camera sends, in this order, with every section loaded.
inline const QStringList CameraPageSets = {
    "1004 AVEnc.Encode",          "1004 AVEnc.EncodeStaticParam", "1004 AVEnc.VideoWidget",
    "1004 AVEnc.SmartH264V2.[0]", "1004 Simplify.Encode",         "1004 Camera.Param.[0]",
    "1004 Camera.ParamEx.[0]",    "1004 Camera.ClearFog"};

// A value of a stored device object replaced the way the device's spacing has it.
inline void Change(devsim::SimDevice& d, const QString& name, const QString& object,
                   const QString& key, const QString& value,
                   devsim::Store store = devsim::Store::Config) {
    const QString before = d.section(name, store);
    const QString after = JsonField(before, object, "", key, value);
    QVERIFY2(after != before, qPrintable(name + " " + key));
    QVERIFY(d.setSection(name, after, store));
}

// The kept text with values replaced: how a save must send it. The first of each change
// is the object, "Object/Sub" for a key inside a sub-object.
inline QString With(QString text, std::initializer_list<std::array<QString, 3>> changes) {
    for (const auto& [object, key, value] : changes)
        text = JsonField(text, object.section('/', 0, 0), object.section('/', 1), key, value);
    return text;
}
