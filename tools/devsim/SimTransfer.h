#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// What a simulated device does for maintenance: firmware upgrades (from chunks sent to it,
// or fetched online), its operation log and the download and upload of its settings.
namespace devsim {

namespace Msg {
constexpr quint16 LogQuery = 1442;
constexpr quint16 UpgradeStart = 1520;
constexpr quint16 UpgradeData = 1522;     // firmware chunks and the end packet, no JSON
constexpr quint16 UpgradeProgress = 1524; // pushed by the device on its own
constexpr quint16 UpgradeEnd = 1527;      // pushed by the device on its own
constexpr quint16 UploadSettings = 1540;  // a settings file, no JSON
constexpr quint16 DownloadSettings = 1542;
constexpr quint16 VersionList = 2000;
constexpr quint16 VersionRequest = 2002;
} // namespace Msg

// Requests whose payload is raw bytes.
inline bool IsBinaryRequest(quint16 id) {
    return id == Msg::UpgradeData || id == Msg::UploadSettings;
}

// How an upgrade goes once the firmware is in (or ordered online): progress reports, each
// after `intervalMs`, then the end report. A report above 100 is the result code.
struct UpgradeScript {
    QList<int> reports = {20, 40, 60, 80, 100, 515};
    int intervalMs = 100;
    int stallAfter = -1;      // only this many reports, and no end report: a hung device
    int refuseChunk = -1;     // this chunk number is refused ...
    int refuseChunkRet = 513; // ... with this "Ret", and the upgrade is over
};

// The "--fault" switches of an upgrade: "upgrade-reports=10:55:100:515",
// "upgrade-interval=MS", "upgrade-stall=N", "refuse-chunk=N:RET". False when `key` is none
// of them; `ok` says whether the value was good.
bool ParseUpgradeSwitch(const QString& key, const QString& value, UpgradeScript& script, bool& ok);

// A packet the device sends on its own some time after a reply.
struct Push {
    int afterMs = 0; // after the reply or the push before
    QByteArray frame;
};

// What the maintenance requests left behind on a device; tests read it.
struct TransferState {
    QByteArray settings;         // what a settings download sends (empty: a bare header)
    QByteArray uploadedSettings; // the last settings file received
    int settingsUploads = 0;
    bool upgrading = false;  // started, end packet not yet in
    quint32 chunks = 0;      // chunks received since the start
    QByteArray firmware;     // their bytes, in order
    int upgradesEnded = 0;   // upgrades that reached their reports (from a file or online)
    QString orderedVersion;  // the "OPReqVersion" object of the last online order
    int firmwareVersion = 0; // successful upgrades: each gives a new version and build date
};

// The settings a device starts with: every byte value, zero bytes and text that is not
// UTF-8, so that a copy that is not byte for byte shows.
QByteArray DefaultSettingsImage(const QString& seed);

} // namespace devsim
