#pragma once

// What the commands over many devices share: the engine's options (the same on every
// such command), the devices of the command line and of --list, the journal and its
// resumption, progress on a terminal, the printed rows in list order and the report file.

#include "cli/Command.h"
#include "cli/DeviceCommand.h"
#include "fleet/FleetEngine.h"
#include "fleet/FleetJournal.h"

#include <QJsonObject>

// --parallel, --retries, --retry-pause, --max-failures, --verify, --no-verify, --journal,
// --resume, --report and, for commands that wait for a restart, --reboot-wait.
QList<QCommandLineOption> FleetOptions(bool rebootWait, int defaultParallel = 1,
                                       bool verifies = true);
// --list FILE.
QCommandLineOption ListOption();

struct FleetCall {
    FleetPolicy policy;
    DeviceLogin login;
    bool passwordGiven = false; // by any of its sources (it may be empty)
    QString journal;
    QString resume;
    QString report;
    bool json = false;
};
// Reads the engine's options, the login and time-out options and --format (table or the
// command's own first choice, or json). False after printing why.
bool ReadFleetOptions(const CliCall& call, FleetCall& fleet,
                      const QStringList& formats = {"table", "json"});

// The devices of the command line (ADDR[:PORT]), then those of --list with their MAC and
// name. With --resume and no devices given, the journal's. False after printing why.
bool ReadFleetTargets(CliCall& call, const FleetCall& fleet, QList<FleetTarget>& targets,
                      bool withList = true);

// A run's end, as the command prints and counts it.
struct FleetRunEnd {
    bool ran = false; // false: the journal could not be used (the status says how)
    int status = ExitDone;
    FleetSummary summary;
    QList<FleetResult> results;
};

// Runs `op` over `targets` with the options: opens or resumes the journal, shows progress
// on standard error when it is a terminal, hands each result to `row` in list order and
// writes the report file. `resumed` gets the resumed journal's devices before the run.
FleetRunEnd
RunFleet(const CliCall& call, const FleetCall& fleet, QList<FleetTarget>& targets,
         FleetOperation& op, const std::function<void(const FleetTarget&, const FleetResult&)>& row,
         const std::function<void(const QList<FleetJournalState::Device>&)>& resumed = {});

// The table and JSON-lines rows of the commands over devices: a table with the header
// "Device Result Ret Text" and, at its end, the window's summary; or one JSON object per
// line (FleetResultJson).
class FleetRows {
public:
    FleetRows(QTextStream& out, bool json) : m_out(out), m_json(json) {}
    void Row(const FleetTarget& target, const FleetResult& result,
             const QString& label = QString());
    void Summary(QString text);

private:
    QTextStream& m_out;
    bool m_json;
    bool m_headed = false;
};

// Whether standard error is a terminal (progress is drawn only there).
bool StderrIsTerminal();

// One operation over every target, each over short sessions of its own: a row per device,
// and the table ends with the window's summary. Returns the exit status.
int RunOverTargets(CliCall& call, const FleetCall& fleet, QList<FleetTarget>& targets,
                   FleetOperation& op);
