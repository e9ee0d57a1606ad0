#pragma once

#include "discovery/DeviceList.h"
#include "discovery/TableString.h"
#include "fleet/FleetJournal.h"
#include "fleet/FleetOperation.h"
#include "maintenance/Maintenance.h"
#include "maintenance/Renumber.h"

#include <QDateTime>
#include <functional>
#include <memory>

// The operations the window and the command-line tool run over many devices, each with
// the check that says whether its change took.

// Changes the login user's password to `newPassword`. Check: a new login with the new
// password is accepted (tried first, then the old one, so that a device whose change went
// out in a run that stopped is found either way).
std::unique_ptr<FleetOperation> PasswordOperation(const QString& newPassword);

// Sets the device clock to this PC's local time (`now`, the program's clock unless given).
// Check: the clock read back is within 2 s of the time sent, plus the time since.
std::unique_ptr<FleetOperation> TimeOperation(std::function<QDateTime()> now = {});
// How far the clock read back may be from what it should show.
constexpr int ClockToleranceSeconds = 2;

// Restarts the device. Check: within the policy's reboot wait, it answers a login again
// with a shorter running time than before (or, for a device that had run less than a
// minute, after it was seen away).
std::unique_ptr<FleetOperation> RebootOperation();

// Returns the groups to factory values (a device that wants a restart afterwards counts as
// done, "Настройки сброшены; " and the code's text). Check: it answers a login again
// (after a reset of the accounts also with the factory's empty password).
std::unique_ptr<FleetOperation> ResetOperation(const QList<ResetGroup>& groups);

// Sends a settings file saved by a backup. Check: the device answers a login again.
std::unique_ptr<FleetOperation> RestoreOperation(const QByteArray& settings);

// Saves each device's settings file, byte for byte, to the path `fileFor` gives for it.
// Changes nothing, so nothing to check.
std::unique_ptr<FleetOperation>
BackupOperation(std::function<QString(const FleetTarget& target)> fileFor);
// The file name a backup into a folder gives a device: "ADDRESS_PORT.cfg".
QString BackupFileName(const FleetTarget& target);

// Sends a firmware file and waits for the device's reports (each at most
// `upgradeTimeoutMs`). Done when the device reports success (515); check: within the
// reboot wait it answers a login again and its firmware version or build date differs
// from before. `progress` gets (device index, "upload" or "upgrade", percent) on the
// device's thread.
std::unique_ptr<FleetOperation>
UpgradeOperation(const QString& firmwareFile, int upgradeTimeoutMs,
                 std::function<void(int index, const QString& phase, int percent)> progress = {});

// The UDP renumbering: one device at a time, in list order, each given the next address
// of the plan that a device accepted. `entries` holds, per target, the device's search
// reply text ("NetWork.NetCommon" as the search gave it); an empty text is a device the
// search did not find (skipped). Check: a login at the new address reaches a device with
// the target's MAC. The user and password come from the run's login.
class RenumberOperation : public FleetOperation {
public:
    RenumberOperation(const Renumber::Plan& plan, QStringList entries, const QString& pcMac,
                      const QString& localAddress);
    // The addresses a stopped run handed out are not handed out again.
    void ResumeAfter(const QList<FleetJournalState::Device>& devices);
    QString Name() const override { return QStringLiteral("renumber"); }
    bool LogsIn() const override { return false; }
    int MaxParallel() const override { return 1; }
    FleetStep Prepare(FleetDevice& device) override;
    FleetStep Change(FleetDevice& device) override;
    FleetStep Verify(FleetDevice& device) override;
    // How long a device may take to answer at its new address.
    static constexpr int AddressWaitMs = 15000;

private:
    Renumber::Plan m_plan;
    QStringList m_entries;
    QString m_pcMac;
    QString m_local;
    QString m_current; // the next address to hand out
};

// The devices of a renumbering: the rows of a list, each found by its MAC among the search
// results. A row found (and reachable by the change) gets its search reply text; the
// others get none and are skipped. The targets keep the addresses the list gives.
struct RenumberTargets {
    QList<FleetTarget> targets;
    QStringList entries; // per target: the search reply's "NetWork.NetCommon", or empty
    int skipped = 0;
    QString mask;    // of the first device found, dotted (empty when none was found)
    QString gateway; // the same
};
RenumberTargets MatchRenumberTargets(const QList<DeviceRow>& rows, const QList<TableString>& found);
