// The device's alarm reports and PTZ control.
#include "SimDevice.h"

#include "Frame.h"
#include "RetCodes.h"

#include <QDateTime>

namespace devsim {

namespace {

// The only commands ptz accepts; any other Command gives RetBadFormat.
const QStringList PtzCommands = {"DirectionUp",       "DirectionDown",      "DirectionLeft",
                                 "DirectionRight",    "DirectionLeftUp",    "DirectionRightUp",
                                 "DirectionLeftDown", "DirectionRightDown", "Menu",
                                 "ZoomTile",          "ZoomWide",           "FocusFar",
                                 "FocusNear",         "IrisLarge",          "IrisSmall",
                                 "AutoPanOn",         "AutoPanOff"};

} // namespace

// The report is built before the lock is taken, and only the append is guarded. Any negative
// channel leaves Channel out.
void SimDevice::raiseAlarm(const QString& event, int channel, const QString& status) {
    JValue info = JValue::Object();
    if (channel >= 0)
        info.set(QStringLiteral("Channel"), JValue::Number(channel));
    info.set(QStringLiteral("Event"), JValue::String(event));
    info.set(QStringLiteral("StartTime"), JValue::String(QDateTime::currentDateTime().toString(
                                              QStringLiteral("yyyy-MM-dd hh:mm:ss"))));
    info.set(QStringLiteral("Status"), JValue::String(status));
    QMutexLocker lock(&m_mutex);
    m_alarms.append(info);
}

int SimDevice::alarmCount() const {
    QMutexLocker lock(&m_mutex);
    return int(m_alarms.size());
}

QList<QByteArray> SimDevice::alarmsFrom(int from, quint32 session) const {
    QMutexLocker lock(&m_mutex);
    QList<QByteArray> out;
    // A negative from counts from 0, and a from at or past the count gives an empty list. Each
    // report is wrapped with the asking session, so the same alarm has a different payload for
    // each session.
    for (qsizetype i = qMax(from, 0); i < m_alarms.size(); ++i) {
        JValue v = JValue::Object();
        v.set(QStringLiteral("AlarmInfo"), m_alarms[i]);
        v.set(QStringLiteral("Name"), JValue::String(QStringLiteral("AlarmInfo")));
        v.set(QStringLiteral("SessionID"), JValue::String(SessionText(session)));
        out << WriteJson(v).toUtf8();
    }
    return out;
}

// The reply is a plain RetOk; subscribe tells the caller to send this connection reports from now
// on.
Answer SimDevice::subscribeAlarms(const Request& r, const QString& name, quint32 session) const {
    Answer a = reply(r, name, RetOk, session);
    a.subscribe = true;
    return a;
}

// Runs under handleTcp's lock. Command and Parameter.Preset are both required: for example,
// DirectionUp with Preset -1 records "DirectionUp stop", and with any other preset it records
// "DirectionUp start".
Answer SimDevice::ptz(const Request& r, const JValue& body, const QString& name, quint32 session) {
    const JValue* control = body.member(QStringLiteral("OPPTZControl"));
    const JValue* command = control ? control->member(QStringLiteral("Command")) : nullptr;
    const JValue* parameter = control ? control->member(QStringLiteral("Parameter")) : nullptr;
    const JValue* preset = parameter ? parameter->member(QStringLiteral("Preset")) : nullptr;
    if (!command || !preset || !PtzCommands.contains(command->scalarText()))
        return reply(r, name, RetBadFormat, session);
    // A preset of -1 ends what the press started.
    m_ptz << command->scalarText() + (preset->scalarText() == QLatin1String("-1")
                                          ? QStringLiteral(" stop")
                                          : QStringLiteral(" start"));
    return reply(r, name, RetOk, session);
}

QStringList SimDevice::ptzCommands() const {
    QMutexLocker lock(&m_mutex);
    return m_ptz;
}

} // namespace devsim
