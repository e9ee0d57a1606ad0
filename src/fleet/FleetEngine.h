#pragma once

#include "fleet/FleetControl.h"
#include "fleet/FleetJournal.h"
#include "fleet/FleetOperation.h"
#include "fleet/FleetTypes.h"
#include "maintenance/DeviceRun.h"

#include <functional>

// How far a run is, after each result.
struct FleetProgress {
    int reported = 0; // results given so far (in list order)
    int total = 0;
    int failures = 0;
    qint64 elapsedMs = 0;
    // Milliseconds still to go at the pace so far; -1 before the first result.
    qint64 LeftMs() const;
};

// The one loop over many devices. It works on up to `parallel` devices at once (a device
// listed twice never twice at once), each on a thread of a small pool that blocks in the
// device's exchanges, and hands the results over in list order as soon as each and every
// one before it is known. A device that gave no answer before its change went out is
// tried again after a pause; a refusal never is. After a change the operation's check
// runs, and only a change found done counts as done. Optionally every step goes to a
// journal, and a journal of a run that stopped says what a new run may skip.
//
//   FleetEngine engine(op, policy, login);
//   engine.Run(targets, {.result = [](int i, const FleetResult& r) { ... }});
class FleetEngine {
public:
    struct Hooks {
        // Each device's result, in list order, on the thread that called Run().
        std::function<void(int index, const FleetResult& result)> result = {};
        // After a result that failed was handed to `result`: false stops the run (devices
        // not started are not run). Until it answers, no device after that one starts.
        std::function<bool(int index, const FleetResult& result)> goOn = {};
        // After each result.
        std::function<void(const FleetProgress& progress)> progress = {};
    };

    FleetEngine(FleetOperation& operation, const FleetPolicy& policy, const DeviceLogin& login);
    ~FleetEngine();
    FleetEngine(const FleetEngine&) = delete;
    FleetEngine& operator=(const FleetEngine&) = delete;

    // Writes every step to this journal (opened by the caller).
    void SetJournal(FleetJournal* journal) { m_journal = journal; }
    // What the journal of an earlier run of the same list says (one entry per target).
    void SetResume(const QList<FleetJournalState::Device>& devices) { m_resume = devices; }

    // Works on every target and returns when all are done (or the run was stopped).
    FleetSummary Run(const QList<FleetTarget>& targets, const Hooks& hooks);

    // Stops the run from any thread: no device starts any more, those being worked on
    // stop at their next step or wait (outcome Cancelled), the others are not run.
    void Cancel();
    bool IsCancelled() const { return m_control.Cancelled(); }

private:
    struct Shared;
    FleetResult WorkOn(int index, const FleetTarget& target, int attempt, bool& retry);
    FleetResult Attempt(FleetDevice& d, bool checkOnly);

    FleetOperation& m_op;
    FleetPolicy m_policy;
    DeviceLogin m_login;
    FleetJournal* m_journal = nullptr;
    QList<FleetJournalState::Device> m_resume;
    FleetControl m_control;
    QMutex m_sharedMutex;
    Shared* m_shared = nullptr; // while Run() runs, for Cancel()
};
