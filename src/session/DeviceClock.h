#pragma once

#include <QDateTime>
#include <QString>

class DeviceSession;

// The device clock as the PC's local time, "yyyy-MM-dd hh:mm:ss".
QString DeviceTimeText(const QDateTime& localTime);
// Sets the device clock ("Set OPTimeSetting"); the reply's "Ret".
QString SetDeviceTimeRet(DeviceSession& session, const QString& time);
