#pragma once

#include <QString>
#include <QStringList>

class DeviceSession;

// The PTZ page's buttons by name ("PTZ_DirectionUp", ...), in the page's order.
QStringList PtzButtonNames();

// The command a button sends; directions turn round for a head mounted upside down.
// Empty for a button without a command.
QString PtzCommand(const QString& buttonName, bool reversed);

// The request that starts (`start`) or stops a command on a 0-based channel.
QString PtzRequestText(const QString& sessionId, const QString& command, int channel, int step,
                       bool start);

// Sends the start or stop request of a command; the reply's "Ret".
QString SendPtz(DeviceSession& session, const QString& command, int channel, int step, bool start);

// What the status bar shows after the stop request: "PTZ <command> успешно", or the
// refusal's text.
QString PtzResultText(const QString& command, const QString& ret);
