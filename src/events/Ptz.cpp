/*
 * Maps the PTZ page's buttons to device commands, and turns a command into the OPPTZControl
 * request a DeviceSession sends. PtzDefs is the one table behind the button names, the commands
 * and their reversed forms. The call path runs from PtzCommand through SendPtz, which builds the
 * request with PtzRequestText, and PtzResultText turns the returned Ret into status text.
 */
#include "events/Ptz.h"

#include "protocol/Packet.h"
#include "protocol/RetCode.h"
#include "session/DeviceSession.h"

#include <QCoreApplication>

namespace {

// One button: its name on the page, the command it sends, and the command sent instead when
// reversed.
struct PtzDef {
    const char* button;
    const char* command;
    const char* reversed;
};

// Opposite directions swap when reversed (Up gives Down, LeftUp gives RightDown). The menu, zoom,
// focus, iris and auto-pan rows name the same command twice, so reversing leaves them unchanged.
const PtzDef PtzDefs[] = {
    {"PTZ_DirectionUp", "DirectionUp", "DirectionDown"},
    {"PTZ_DirectionDown", "DirectionDown", "DirectionUp"},
    {"PTZ_DirectionLeft", "DirectionLeft", "DirectionRight"},
    {"PTZ_DirectionRight", "DirectionRight", "DirectionLeft"},
    {"PTZ_DirectionLeftUp", "DirectionLeftUp", "DirectionRightDown"},
    {"PTZ_DirectionRightUp", "DirectionRightUp", "DirectionLeftDown"},
    {"PTZ_DirectionLeftDown", "DirectionLeftDown", "DirectionRightUp"},
    {"PTZ_DirectionRightDown", "DirectionRightDown", "DirectionLeftUp"},
    {"PTZ_Menu", "Menu", "Menu"},
    {"PTZ_ZoomTile", "ZoomTile", "ZoomTile"},
    {"PTZ_ZoomWide", "ZoomWide", "ZoomWide"},
    {"PTZ_FocusFar", "FocusFar", "FocusFar"},
    {"PTZ_FocusNear", "FocusNear", "FocusNear"},
    {"PTZ_IrisLarge", "IrisLarge", "IrisLarge"},
    {"PTZ_IrisSmall", "IrisSmall", "IrisSmall"},
    {"PTZ_AutoPanOn", "AutoPanOn", "AutoPanOn"},
    {"PTZ_AutoPanOff", "AutoPanOff", "AutoPanOff"},
};

} // namespace

QStringList PtzButtonNames() {
    QStringList names;
    for (const PtzDef& d : PtzDefs)
        names << QString::fromLatin1(d.button);
    return names;
}

// Linear search by exact button name; an unknown name returns a null QString.
QString PtzCommand(const QString& buttonName, bool reversed) {
    for (const PtzDef& d : PtzDefs)
        if (buttonName == QLatin1String(d.button))
            return QString::fromLatin1(reversed ? d.reversed : d.command);
    return QString();
}

QString PtzRequestText(const QString& sessionId, const QString& command, int channel, int step,
                       bool start) {
    // The stop request differs only in the preset.
    const QString preset = start ? QStringLiteral("65535") : QStringLiteral("-1");
    // Built by concatenation. Only the session, command, channel, step and preset vary, and start
    // and stop differ only in the Preset value chosen above.
    return QStringLiteral("{ \"Name\" : \"OPPTZControl\", \"SessionID\" : \"") + sessionId +
           QStringLiteral("\", \"OPPTZControl\" : { \"Command\" : \"") + command +
           QStringLiteral("\", \"Parameter\" : { \"AUX\" : { \"Number\" : 0, \"Status\" : "
                          "\"On\" }, \"Channel\" : ") +
           QString::number(channel) +
           QStringLiteral(
               ", \"MenuOpts\" : \"Enter\", \"POINT\" : { \"bottom\" : 0, \"left\" : 0, "
               "\"right\" : 0, \"top\" : 0 }, \"Pattern\" : \"SetBegin\", \"Preset\" : ") +
           preset + QStringLiteral(", \"Step\" : ") + QString::number(step) +
           QStringLiteral(", \"Tour\" : 0 } } }");
}

QString SendPtz(DeviceSession& session, const QString& command, int channel, int step, bool start) {
    // Sends under the Set OPPTZControl name and the PtzControl message id, and keeps only the Ret
    // that RetOf takes from the reply.
    return RetOf(session.Request(QStringLiteral("Set OPPTZControl"),
                                 PtzRequestText(session.SessionId(), command, channel, step, start),
                                 QString::fromLatin1(MsgId::PtzControl)));
}

QString PtzResultText(const QString& command, const QString& ret) {
    // Any Ret that is not a success goes to RefusalText.
    if (IsSuccess(ret))
        return QCoreApplication::translate("Ptz", "PTZ %1 успешно").arg(command);
    return RefusalText(ret);
}
