#pragma once

#include "discovery/TableString.h"
#include "session/DeviceSession.h"

#include <QStringList>
#include <functional>
#include <optional>

// Who the device is, as a new session finds out: its login answer, its abilities and the
// identity the System page shows.
struct DeviceIdentity {
    DeviceSession::Login login;
    bool loggedIn = false;
    int keepAliveSeconds = 0; // "AliveInterval", 10 when the device gives none
    int channels = 0;         // "ChannelNum", 0 when the device gives none
    bool infoRead = false;    // the identity below came
    QString softwareVersion, buildTime, hardware, serialNo;
    QString runTime; // as the page shows it ("59 минут"); empty when the device gives none
    std::optional<QString> videoFormat; // "General.Location"'s TV standard
    bool netCommonRead = false;         // the LAN section was read into the entry now
    bool rtspRead = false;              // the RTSP section was read into the entry now
};

// Starts a session on a connected device: logs in; on success takes the session id, runs
// `loggedIn` (the window arms its keep-alive and fills the channel lists there), then reads
// the abilities, the identity, the TV standard, the LAN section (unless the entry keeps it)
// and the RTSP section (when the device has it) into `device`. A refused login returns at
// once with `loggedIn` false. Exchange and conversion errors propagate.
DeviceIdentity StartSession(DeviceSession& session, const QString& user, const QString& password,
                            TableString& device,
                            const std::function<void(const DeviceIdentity&)>& loggedIn = {});

// The abilities the device reports as true, in its order.
QStringList SupportedAbilities(const TableString& device);
