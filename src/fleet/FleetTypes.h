#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QMetaType>
#include <QString>

#include <optional>

// One device of a run over many devices.
struct FleetTarget {
    QString host;
    quint16 port = 34567;
    QString mac;  // where known: a list file row or a search result
    QString name; // where known
    QString Text() const { return host + u':' + QString::number(port); }
    // Two entries with the same key are the same device: never worked on at the same time.
    QString Key() const { return Text(); }
};

// What a run came to on one device.
enum class FleetOutcome {
    Done,         // done, and verified when the run verifies
    NotVerified,  // the device said it did it, but the check afterwards failed
    Refused,      // the device refused the change (or an earlier step)
    LoginRefused, // the login was refused
    NoAnswer,     // no connection, a broken exchange or a time-out
    Failed,       // a reason of this side: a file, a value that cannot be used
    Skipped,      // not to be worked on (renumbering: not found by the search)
    Cancelled,    // the run was cancelled while the device was being worked on
    NotRun,       // the run stopped (cancelled, or its stop rule) before the device
};

// "done", "not-verified", "refused", "login-refused", "no-answer", "failed", "skipped",
// "cancelled", "not-run": the names of the JSON lines, the journal and the reports.
QString OutcomeName(FleetOutcome outcome);
std::optional<FleetOutcome> OutcomeFromName(const QString& name);
// For people: "ok", "changed, not verified", "failed", "skipped", "cancelled", "not run".
QString OutcomeLabel(FleetOutcome outcome);

// How long one step of a device's work took.
struct FleetStepTime {
    QString step;
    qint64 ms = 0;
};

// One device's result.
struct FleetResult {
    FleetOutcome outcome = FleetOutcome::NotRun;
    QString step;      // the step that decided: "connect", "login", "read", "change", "verify", ...
    QString ret;       // the device's "Ret" of that step (for a failed check, of the change)
    QString text;      // for people: the success text, RetText of a refusal, what the check found
    bool sent = false; // the change went out (it may have taken even without an answer)
    // Whether the change was checked and found done; nothing when the operation changes
    // nothing or never got to its change.
    std::optional<bool> verified;
    QList<FleetStepTime> steps;
    int attempts = 0;         // tries, retries included
    bool fromJournal = false; // done in an earlier run, taken from its journal
    QJsonObject extra;        // what the operation adds (a new address, a file, values)
    QDateTime time;           // when it was known

    bool ok() const { return outcome == FleetOutcome::Done; }
    // Counts against the run: everything but done, skipped and not run.
    bool failed() const;
    std::optional<qint32> RetCode() const;
    qint64 TotalMs() const;
};

Q_DECLARE_METATYPE(FleetResult)

// How a run goes.
struct FleetPolicy {
    int parallel = 1;          // devices worked on at once
    int retries = 0;           // further tries for a device that gave no answer
    int retryPauseMs = 2000;   // before each further try
    int maxFailures = 0;       // stop starting devices after this many failures; 0: never
    bool verify = true;        // check every change
    int rebootWaitMs = 180000; // how long a restarting device may be away
    int pollMs = 500;          // between the tries to reach a restarting device
};

// The counters of a finished run.
struct FleetSummary {
    int total = 0;
    int done = 0;
    int notVerified = 0;
    int failed = 0; // not verified included
    int skipped = 0;
    int notRun = 0;
    bool cancelled = false;
    bool stopped = false; // the stop rule ended it
};
