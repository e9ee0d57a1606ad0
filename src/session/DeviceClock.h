#pragma once

#include <QDateTime>
#include <QString>

class DeviceSession;

// The device clock as the PC's local time, "yyyy-MM-dd hh:mm:ss".
QString DeviceTimeText(const QDateTime& localTime);
// Sets the device clock ("Set OPTimeSetting"); the reply's "Ret".
QString SetDeviceTimeRet(DeviceSession& session, const QString& time);

// The device clock read back: the config read ("1204") of the name the clock is set by,
// "OPTimeSetting", answered with { "Name" : "OPTimeSetting", "OPTimeSetting" :
// "yyyy-MM-dd hh:mm:ss", "Ret" : 100, ... }. A device without it answers another "Ret".
struct DeviceTimeReading {
    QString ret;
    QString time; // as the device wrote it; empty unless "Ret" is 100
};
DeviceTimeReading ReadDeviceTime(DeviceSession& session);
