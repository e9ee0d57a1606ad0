#pragma once

#include "maintenance/DeviceRun.h"

#include <QString>
#include <functional>
#include <optional>

class SocketError;
struct TableString;

// Giving many devices consecutive addresses by the UDP address change, without logging in.
namespace Renumber {

// What a renumbering asks for, fixed before anything is sent.
struct Plan {
    QString start;   // the first address handed out
    QString last;    // the last one, when every reachable device accepts
    QString mask;    // dotted, sent to every device
    QString gateway; // dotted, sent to every device
    int selected = 0;
    int skipped = 0;
};

// A listed device the change can reach: one a search found (its text has a gateway).
// Hand-added devices and list-file lines have none and are skipped.
bool Reachable(const TableString& entry);

// The plan for `selected` ticked devices of which `skipped` cannot be reached.
Plan MakePlan(const QString& start, const QString& mask, const QString& gateway, int selected,
              int skipped);

// The warning that refuses the plan, empty when it may run: "IP выходит за диапазон" for a
// range that is empty or passes .255, one naming the field for an empty mask or gateway,
// "Отсутсвует маска или шлюз" for a mask or gateway of 0.0.0.0, and one quoting a mask or
// gateway that is no dotted address.
QString PlanRefusal(const Plan& plan);

// "Автонумеровать 3 устройств?", the skipped count, the range, the mask and the gateway.
QString Question(const Plan& plan);

// The entry's text with the new address and the plan's mask and gateway.
QString ChangedText(const QString& entryText, const QString& ip, const Plan& plan);

// One device's change by broadcast.
struct Step {
    std::optional<QString> ret; // the device's "Ret"; nothing when no reply came
    QString changedText;        // store it as the entry's text on "100"
};
// `whileWaiting` runs every few milliseconds while a reply is awaited. Raises
// ConversionError for an address that is not one, before anything is sent, and SocketError
// when the broadcast socket cannot be set up (no other device would fare better).
Step ChangeAddress(const QString& entryText, const QString& ip, const Plan& plan,
                   const QString& pcMac, const QString& user, const QString& password,
                   const QString& localAddress, const std::function<void()>& whileWaiting = {});

// The result a device's step comes to, for the device list and the command line.
DeviceOutcome OutcomeOf(const Step& step, const QString& newIp);
// The result for a device whose step could not be sent.
DeviceOutcome OutcomeOf(const SocketError& error);

// What a run says of a device that did not answer, and of one it skipped.
QString NoReplyText();
QString SkippedText();

} // namespace Renumber
