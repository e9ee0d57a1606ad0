/*
 * Shared machinery for commands that run one operation over many devices. FleetOptions declares
 * the options, and ReadFleetOptions and ReadFleetTargets turn them and the arguments into a
 * FleetCall and a target list. RunFleet opens or resumes the journal, runs FleetEngine over the
 * targets and writes the report. Results come back through hooks indexed by target position and
 * feed both the run's result list and the caller's row callback. Meanwhile a progress line is
 * redrawn on standard error when it is a terminal, and FleetRows and RunOverTargets give the
 * common table or JSON-lines output and exit status.
 */
#include "cli/FleetRun.h"

#include "discovery/ListFile.h"
#include "fleet/FleetReport.h"
#include "fleet/FleetTargets.h"
#include "protocol/Errors.h"

#include <QElapsedTimer>
#include <QJsonDocument>

#include <algorithm>

#include <cstdio>
#ifdef Q_OS_WIN
#include <io.h>
#else
#include <unistd.h>
#endif

// Decides whether the progress line is drawn; a redirected standard error gets none.
bool StderrIsTerminal() {
#ifdef Q_OS_WIN
    return _isatty(_fileno(stderr)) != 0;
#else
    return isatty(fileno(stderr)) != 0;
#endif
}

QCommandLineOption ListOption() {
    return {QStringLiteral("list"),
            QStringLiteral("a device list file (as the program exports it); its devices follow "
                           "those given on the command line"),
            QStringLiteral("FILE")};
}

// rebootWait adds --reboot-wait, and verifies adds --verify and --no-verify; ReadFleetOptions
// reads these only when the command declared them. defaultParallel becomes the shown default of
// --parallel.
QList<QCommandLineOption> FleetOptions(bool rebootWait, int defaultParallel, bool verifies) {
    QList<QCommandLineOption> options = {
        {QStringLiteral("parallel"),
         QStringLiteral("work on up to N devices at once (1 to 256); results still come in "
                        "list order"),
         QStringLiteral("N"), QString::number(defaultParallel)},
        {QStringLiteral("retries"),
         QStringLiteral("try a device that gave no answer up to N more times (never one that "
                        "refused, nor one whose change went out)"),
         QStringLiteral("N"), QStringLiteral("0")},
        {QStringLiteral("retry-pause"), QStringLiteral("milliseconds before each further try"),
         QStringLiteral("MS"), QStringLiteral("2000")},
        {QStringLiteral("max-failures"),
         QStringLiteral("start no further device after K devices failed (0: go on)"),
         QStringLiteral("K"), QStringLiteral("0")},
    };
    if (verifies)
        options << QCommandLineOption(QStringLiteral("verify"),
                                      QStringLiteral("check every change afterwards; a change "
                                                     "not found done fails (the default)"))
                << QCommandLineOption(QStringLiteral("no-verify"),
                                      QStringLiteral("take the device's word for each change"));
    options << QCommandLineOption(QStringLiteral("journal"),
                                  QStringLiteral("write each device's steps to FILE as they "
                                                 "happen (JSON lines, no passwords), for "
                                                 "--resume; FILE must not exist yet"),
                                  QStringLiteral("FILE"))
            << QCommandLineOption(QStringLiteral("resume"),
                                  QStringLiteral("go on with the run whose journal FILE is: "
                                                 "devices done are skipped, a change that went "
                                                 "out is checked and not sent again, the rest "
                                                 "run; the journal goes on in FILE"),
                                  QStringLiteral("FILE"))
            << QCommandLineOption(QStringLiteral("report"),
                                  QStringLiteral("also write every device's result to FILE "
                                                 "(.csv or .json)"),
                                  QStringLiteral("FILE"));
    if (rebootWait)
        options << QCommandLineOption(QStringLiteral("reboot-wait"),
                                      QStringLiteral("seconds a restarting device may be away "
                                                     "before it counts as not verified"),
                                      QStringLiteral("S"), QStringLiteral("180"));
    return options;
}

bool ReadFleetOptions(const CliCall& call, FleetCall& fleet, const QStringList& formats) {
    // Tells whether the running command declared an option by that name, so one reader serves
    // commands with and without --format, --reboot-wait or the verify pair.
    const auto declared = [&call](const char* name) {
        return std::any_of(call.command.options.begin(), call.command.options.end(),
                           [name](const QCommandLineOption& o) {
                               return o.names().contains(QLatin1String(name));
                           });
    };
    FleetPolicy& p = fleet.policy;
    // The command's first format is the default, and it stays the format when the command declares
    // no --format.
    QString format = formats.value(0);
    if ((declared("format") && !call.ChoiceOption(QStringLiteral("format"), formats, &format)) ||
        !call.IntOption(QStringLiteral("connect-timeout"), &fleet.login.connectTimeoutMs, 1) ||
        !call.IntOption(QStringLiteral("read-timeout"), &fleet.login.readTimeoutMs, 1) ||
        !call.IntOption(QStringLiteral("parallel"), &p.parallel, 1) ||
        !call.IntOption(QStringLiteral("retries"), &p.retries, 0) ||
        !call.IntOption(QStringLiteral("retry-pause"), &p.retryPauseMs, 0) ||
        !call.IntOption(QStringLiteral("max-failures"), &p.maxFailures, 0))
        return false;
    // The upper bound of --parallel is checked here, after IntOption has accepted the number.
    if (p.parallel > 256) {
        call.BadOption(QStringLiteral("parallel"));
        return false;
    }
    if (declared("reboot-wait")) {
        int seconds = 0;
        if (!call.IntOption(QStringLiteral("reboot-wait"), &seconds, 1))
            return false;
        // Example: the default of 180 seconds gives 180000 ms.
        p.rebootWaitMs = seconds * 1000;
    }
    // Only a command that declared the verify pair can turn verification off; any other command
    // always verifies.
    const bool verifies = declared("no-verify");
    if (verifies && call.options.isSet(QStringLiteral("verify")) &&
        call.options.isSet(QStringLiteral("no-verify"))) {
        call.Error() << "--verify and --no-verify exclude each other\n";
        return false;
    }
    // Verification is on unless --no-verify was given to such a command; --verify alone changes
    // nothing.
    p.verify = !verifies || !call.options.isSet(QStringLiteral("no-verify"));
    fleet.journal = call.options.value(QStringLiteral("journal"));
    fleet.resume = call.options.value(QStringLiteral("resume"));
    fleet.report = call.options.value(QStringLiteral("report"));
    if (!fleet.report.isEmpty() && !IsFleetReportName(fleet.report)) {
        call.Error() << "--report takes a .csv or .json file name\n";
        return false;
    }
    // --resume appends to its own file, so a --journal naming another file is refused, while
    // naming the same file is accepted.
    if (!fleet.journal.isEmpty() && !fleet.resume.isEmpty() && fleet.journal != fleet.resume) {
        call.Error() << "--resume goes on writing its own journal: give no other --journal\n";
        return false;
    }
    fleet.json = format == QLatin1String("json");
    // The login is read last and sets passwordGiven, so an option error above returns before any
    // password prompt.
    return ReadLogin(call, &fleet.login.user, &fleet.login.password, &fleet.passwordGiven);
}

bool ReadFleetTargets(CliCall& call, const FleetCall& fleet, QList<FleetTarget>& targets,
                      bool withList) {
    QList<DeviceRow> rows;
    // The list is read only for commands that take it, and only when --list is set.
    if (withList && call.options.isSet(QStringLiteral("list"))) {
        if (!ReadListOption(call, rows))
            return false;
    }
    try {
        // Command-line devices come first, then the list's. The arguments are cleared so that
        // nothing later reads them again.
        targets = FleetTargetsOf(call.arguments, rows);
        call.arguments.clear();
        // With --resume and no devices given, the journal's own targets are used; RunFleet later
        // compares them with the journal.
        if (targets.isEmpty() && !fleet.resume.isEmpty())
            targets = ReadFleetJournal(fleet.resume).targets;
    } catch (const MessageError& e) {
        call.Error() << e.message() << '\n';
        return false;
    }
    // Every path that ends with no target fails here, including a journal that lists none.
    if (targets.isEmpty()) {
        call.Error() << "no device given\n";
        return false;
    }
    return true;
}

namespace {

// "12/40 done, 1 failed, about 35 s left" redrawn in place on a terminal.
class FleetProgressLine {
public:
    // Whether to draw is fixed once, when the line is created.
    explicit FleetProgressLine(QTextStream& err) : m_err(err), m_on(StderrIsTerminal()) {}
    // Blanks the widest line drawn and returns the cursor, so output after the run starts on a
    // clear line.
    ~FleetProgressLine() {
        if (m_drawn) {
            m_err << '\r' << QString(m_width, u' ') << '\r';
            m_err.flush();
        }
    }
    void Show(const FleetProgress& p) {
        if (!m_on)
            return;
        QString line =
            QStringLiteral("%1/%2 done, %3 failed").arg(p.reported).arg(p.total).arg(p.failures);
        // The estimate is rounded up to whole seconds, so 34001 ms shows as 35 s. It is left out
        // when LeftMs is negative or every device has reported.
        if (const qint64 left = p.LeftMs(); left >= 0 && p.reported < p.total)
            line += QStringLiteral(", about %1 s left").arg((left + 999) / 1000);
        // The width only grows, and padding to it covers the tail of a longer earlier line after
        // the carriage return.
        m_width = qMax(m_width, int(line.size()));
        m_err << '\r' << line.leftJustified(m_width);
        m_err.flush();
        m_drawn = true;
    }

private:
    QTextStream& m_err;
    const bool m_on;
    bool m_drawn = false;
    int m_width = 0;
};

} // namespace

// On a journal problem it returns before the run with ran false. A resume journal that cannot be
// read or does not match gives ExitUsage, and a journal that cannot be opened for writing gives
// ExitRefused.
FleetRunEnd RunFleet(const CliCall& call, const FleetCall& fleet, QList<FleetTarget>& targets,
                     FleetOperation& op,
                     const std::function<void(const FleetTarget&, const FleetResult&)>& row,
                     const std::function<void(const QList<FleetJournalState::Device>&)>& resumed) {
    FleetRunEnd end;
    FleetEngine engine(op, fleet.policy, fleet.login);
    FleetJournal journal;
    if (!fleet.resume.isEmpty()) {
        FleetJournalState state;
        try {
            state = ReadFleetJournal(fleet.resume);
        } catch (const FileError& e) {
            call.Error() << e.message() << '\n';
            end.status = ExitUsage;
            return end;
        }
        // A journal written by another operation is refused, as is one over other targets.
        if (state.operation != op.Name()) {
            call.Error() << "the journal " << fleet.resume << " is of a " << state.operation
                         << " run, not of " << op.Name() << '\n';
            end.status = ExitUsage;
            return end;
        }
        if (!SameTargets(state.targets, targets)) {
            call.Error() << "the journal " << fleet.resume
                         << " is of a run over other devices (give the same ones, or none)\n";
            end.status = ExitUsage;
            return end;
        }
        try {
            // The resumed journal is appended to rather than created again, so its earlier steps
            // stay.
            journal.Append(fleet.resume);
        } catch (const FileError& e) {
            call.Error() << e.message() << '\n';
            end.status = ExitRefused;
            return end;
        }
        // The engine gets the journal's device states, and resumed sees them before the run
        // starts.
        engine.SetResume(state.devices);
        if (resumed)
            resumed(state.devices);
    } else if (!fleet.journal.isEmpty()) {
        try {
            journal.Create(fleet.journal, op.Name(), targets);
        } catch (const FileError& e) {
            call.Error() << e.message() << '\n';
            end.status = ExitRefused;
            return end;
        }
    }
    // Without --journal or --resume no journal is open, and the engine is given none.
    if (journal.IsOpen())
        engine.SetJournal(&journal);

    end.ran = true;
    // Sized up front, so the result hook can store each result at its target's index i.
    end.results.resize(targets.size());
    FleetProgressLine progress(call.err);
    FleetEngine::Hooks hooks;
    hooks.result = [&](int i, const FleetResult& r) {
        end.results[i] = r;
        row(targets[i], r);
    };
    hooks.progress = [&](const FleetProgress& p) { progress.Show(p); };
    end.summary = engine.Run(targets, hooks);
    // Journal write failures during the run surface only here, as a message; they do not change
    // the status.
    if (const QString failed = journal.WriteError(); !failed.isEmpty())
        call.Error() << "the journal is incomplete: " << failed << '\n';
    // A report that cannot be written is printed as an error but does not change the status.
    if (!fleet.report.isEmpty()) {
        try {
            WriteFleetReport(fleet.report, targets, end.results);
        } catch (const FileError& e) {
            call.Error() << e.message() << '\n';
        }
    }
    // Any shortfall of done below total, whatever its cause, gives ExitSomeFailed.
    end.status = end.summary.done == end.summary.total ? int(ExitDone) : int(ExitSomeFailed);
    return end;
}

void FleetRows::Row(const FleetTarget& target, const FleetResult& r, const QString& label) {
    // The result column is 7 wide; a longer word keeps one space before the code.
    const auto label7 = [](const QString& word) {
        return word.size() < 7 ? word.leftJustified(7) : word + u' ';
    };
    // JSON mode writes one compact object per line and never writes the header.
    if (m_json) {
        m_out << QJsonDocument(FleetResultJson(target, r)).toJson(QJsonDocument::Compact) << '\n';
    } else {
        // The header is written once, before the first table row.
        if (!m_headed) {
            m_out << QStringLiteral("Device").leftJustified(22) << "Result  Ret  Text\n";
            m_headed = true;
        }
        const std::optional<qint32> ret = r.RetCode();
        // The columns are the label or the device text padded to 22 and a space, then the result
        // word through label7, then the return code or "-" padded to 4, then the text. Example:
        // "ok" is padded to 7, while a seven-letter word gets one trailing space.
        m_out << (label.isEmpty() ? target.Text() : label).leftJustified(22) << ' '
              << (label7(OutcomeLabel(r.outcome)))
              << (ret ? QString::number(*ret) : QStringLiteral("-")).leftJustified(4) << ' '
              << r.text << '\n';
    }
    // Flushed per row, so rows appear as results come in.
    m_out.flush();
}

// Nothing is printed in JSON mode, so that output holds result objects only.
void FleetRows::Summary(QString text) {
    if (m_json)
        return;
    // Carriage returns in the summary become line breaks, and a blank line separates the summary
    // from the table.
    text.replace(u'\r', u'\n');
    m_out << '\n' << text << '\n';
    m_out.flush();
}

// Counts each ok result as done and records each failed one's error by host and port; a result
// that is neither is counted in neither. The summary is printed only when the run actually
// started.
int RunOverTargets(CliCall& call, const FleetCall& fleet, QList<FleetTarget>& targets,
                   FleetOperation& op) {
    FleetRows rows(call.out, fleet.json);
    RunSummary summary;
    summary.selected = int(targets.size());
    const FleetRunEnd end =
        RunFleet(call, fleet, targets, op, [&](const FleetTarget& t, const FleetResult& r) {
            rows.Row(t, r);
            if (r.ok())
                ++summary.done;
            else if (r.failed())
                summary.AddError({t.host, t.port}, r.text);
        });
    if (end.ran)
        rows.Summary(summary.PasswordText());
    return end.status;
}
