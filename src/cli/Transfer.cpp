// torvin-lq-cli upgrade, backup, restore and log: files to and from one device.
#include "cli/DeviceCommand.h"
#include "cli/FleetRun.h"
#include "fleet/FleetOperations.h"
#include "fleet/FleetReport.h"
#include "maintenance/DeviceTransfer.h"
#include "maintenance/Firmware.h"
#include "protocol/Errors.h"
#include "protocol/RetCode.h"
#include "protocol/RetText.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// ADDR[:PORT] FILE and the device options; false after printing why. A command that changes
// the device also needs --yes.
bool ReadTransfer(CliCall& call, CliDevice& device, QString& file, bool changes) {
    // Exactly two arguments are accepted: the device and the file. Anything else prints the usage
    // and returns false.
    if (call.arguments.size() != 2) {
        call.Usage();
        return false;
    }
    if (!ReadDeviceTarget(call, device))
        return false;
    file = call.arguments.takeFirst();
    // --yes is checked last, only for commands that change the device, and only once the target
    // has been read.
    return !changes || Confirmed(call);
}

// Progress on standard error: a bar redrawn in place on a terminal, one line per new
// figure otherwise.
class ProgressPrinter {
public:
    // Whether standard error is a terminal is decided once, when the printer is made. The
    // destructor ends any bar line still open, so later output starts on a new line.
    ProgressPrinter(QTextStream& err) : m_err(err), m_terminal(StderrIsTerminal()) {}
    ~ProgressPrinter() { EndLine(); }

    void Show(const QString& phase, int percent) {
        // Repeated reports of the same phase and percent print nothing. This gives "one line per
        // new figure" when standard error is not a terminal.
        if (phase == m_phase && percent == m_percent)
            return;
        // A new phase ends the previous bar line, so each phase keeps its own line on a terminal.
        if (phase != m_phase)
            EndLine();
        m_phase = phase;
        m_percent = percent;
        if (!m_terminal) {
            m_err << phase << ' ' << percent << "%\n";
            m_err.flush();
            return;
        }
        // The percent is clamped to 0..100 before scaling to Width. For example, 45% fills 45 * 40
        // / 100 = 18 '#' and leaves 22 '.'. The label still shows the unclamped number.
        const int filled = qBound(0, percent, 100) * Width / 100;
        // The leading '\r' returns to the start of the line, so each figure overwrites the bar
        // drawn before it.
        m_err << '\r' << phase.leftJustified(8) << '[' << QString(filled, u'#')
              << QString(Width - filled, u'.') << "] " << QString::number(percent).rightJustified(3)
              << '%';
        m_err.flush();
        m_open = true;
    }

    void EndLine() {
        // A newline is written only when a bar is open. A stream that is not a terminal never
        // opens one, so it gets no extra blank lines.
        if (m_open)
            m_err << '\n';
        m_err.flush();
        m_open = false;
    }

private:
    static constexpr int Width = 40;
    QTextStream& m_err;
    const bool m_terminal;
    QString m_phase;
    // Starting at -1 makes the first report draw, even when it is 0% of a phase with an empty
    // name.
    int m_percent = -1;
    bool m_open = false;
};

// The firmware file, and the devices: ADDR[:PORT]... FILE, and those of --list.
int RunUpgrade(CliCall& call) {
    FleetCall fleet;
    int upgradeMs = 0;
    if (!ReadFleetOptions(call, fleet, {"text", "json"}) ||
        !call.IntOption(QStringLiteral("upgrade-timeout"), &upgradeMs, 1))
        return ExitUsage;
    const bool listed = call.options.isSet(QStringLiteral("list"));
    // The firmware file is always the last argument. Without --list, at least one address must
    // come before it. With --list, the file alone is enough.
    if (call.arguments.isEmpty() || (call.arguments.size() < 2 && !listed))
        return call.Usage();
    // The file is removed before the targets are read, so it is not parsed as an address.
    const QString path = call.arguments.takeLast();
    QList<FleetTarget> targets;
    if (!ReadFleetTargets(call, fleet, targets))
        return call.Usage();
    if (!Confirmed(call))
        return ExitUsage;
    // The single-device report applies only to exactly one address given on the command line. A
    // --list holding one device still takes the row path.
    const bool one = targets.size() == 1 && !listed;

    // The file is opened only to learn whether it is readable and how large it is, and then
    // closed. The operation is given the path itself.
    QFile file(path);
    const bool readable = file.open(QIODevice::ReadOnly);
    const qint64 bytes = file.size();
    file.close();
    ProgressPrinter progress(call.err);
    const std::unique_ptr<FleetOperation> op =
        UpgradeOperation(path, upgradeMs, [&progress, one](int, const QString& phase, int percent) {
            // Only the single-device run shows progress. The device index passed as the first
            // argument is ignored.
            if (one) // several devices at once would mix their figures
                progress.Show(phase, percent);
        });
    // An empty file is no firmware: no device is told to start.
    const QString unusable = !readable    ? file.errorString()
                             : bytes == 0 ? QStringLiteral("the file is empty")
                                          : QString();
    // With several devices, an unusable file stops the whole run before any device is contacted.
    // Otherwise each device becomes a row.
    if (!one) {
        if (!unusable.isEmpty()) {
            call.Error() << path << ": " << unusable << '\n';
            return ExitRefused;
        }
        FleetRows rows(call.out, fleet.json);
        return RunFleet(call, fleet, targets, *op,
                        [&](const FleetTarget& t, const FleetResult& r) { rows.Row(t, r); })
            .status;
    }

    // One device: the upgrade's own report, as before there were lists; as JSON one line
    // laid out as every other command's device line, with the file and the reported result.
    const FleetTarget& device = targets.first();
    // Prints the one device's report and chooses the exit status. NotVerified gives 3, an ok
    // result gives 0, and anything else gives 1. An error message goes to standard error in both
    // formats.
    const auto finish = [&](const FleetResult& r, const QString& error) {
        const int result = r.extra.value(QStringLiteral("result")).toInt();
        if (!error.isEmpty())
            call.Error() << error << '\n';
        if (fleet.json) {
            QJsonObject line = FleetResultJson(device, r);
            line.insert(QStringLiteral("file"), path);
            line.insert(QStringLiteral("bytes"), bytes);
            line.insert(QStringLiteral("result"), result);
            if (!error.isEmpty())
                line.insert(QStringLiteral("error"), error);
            call.out << QJsonDocument(line).toJson(QJsonDocument::Compact) << '\n';
        } else if (error.isEmpty()) {
            // A positive result code is printed as its text followed by "(Ret N)". A code of zero,
            // or no code at all, prints "the device reported no result".
            call.out << (result > 0 ? RetText(result) + QStringLiteral(" (Ret ") +
                                          QString::number(result) + u')'
                                    : QStringLiteral("the device reported no result"))
                     << '\n';
        }
        if (r.outcome == FleetOutcome::NotVerified) {
            call.Error() << r.text << '\n';
            return int(ExitSomeFailed);
        }
        return r.ok() ? int(ExitDone) : int(ExitRefused);
    };
    // A file that can't be used still produces the single-device report through finish. It is
    // given a Failed result whose step is "read", and no device is contacted.
    if (!unusable.isEmpty()) {
        FleetResult none;
        none.outcome = FleetOutcome::Failed;
        none.step = QStringLiteral("read");
        none.text = path + QStringLiteral(": ") + unusable;
        return finish(none, none.text);
    }
    FleetResult result;
    const FleetRunEnd end = RunFleet(call, fleet, targets, *op,
                                     [&](const FleetTarget&, const FleetResult& r) { result = r; });
    // When RunFleet did not run, only its status is returned, with no device report.
    if (!end.ran)
        return end.status;
    // The bar line is closed first, so the result does not print on the same line as the bar.
    progress.EndLine();
    // The outcome decides what error text goes with the report. Failures during the upgrade step
    // itself print no extra error, because the device's result code already says what happened.
    switch (result.outcome) {
    case FleetOutcome::LoginRefused:
        return finish(result, QStringLiteral("login refused: ") + Refusal(result.ret));
    case FleetOutcome::NoAnswer:
    case FleetOutcome::Cancelled:
        return finish(result, result.extra.value(QStringLiteral("error")).toString(result.text));
    case FleetOutcome::Failed:
    case FleetOutcome::Refused:
        // The device's own result is printed as such; an earlier step says what stopped it.
        if (result.step != QLatin1String("upgrade"))
            return finish(result, result.text);
        break;
    default:
        break;
    }
    return finish(result, QString());
}

// Runs `op` on the one device of a command, with its result for the command to print.
bool RunOnOne(CliCall& call, const FleetCall& fleet, QList<FleetTarget>& targets,
              FleetOperation& op, FleetResult& result, int& status) {
    // Runs the one-target list and keeps the last result reported. It returns false when RunFleet
    // did not run, and in that case status holds the exit status to use.
    const FleetRunEnd end = RunFleet(call, fleet, targets, op,
                                     [&](const FleetTarget&, const FleetResult& r) { result = r; });
    status = end.status;
    return end.ran;
}

// A failure as the commands on one device print it; false when the result is none.
bool PrintFailure(const CliCall& call, const FleetResult& r) {
    // Turns a failed result into the single message that the one-device commands print. Done and
    // NotVerified are not failures here, so callers must handle NotVerified themselves.
    switch (r.outcome) {
    case FleetOutcome::Done:
    case FleetOutcome::NotVerified:
        return false;
    case FleetOutcome::LoginRefused:
        call.Error() << "login refused: " << Refusal(r.ret) << '\n';
        return true;
    case FleetOutcome::Refused:
        // A refusal with no return code falls back to the result's text.
        call.Error() << (r.ret.isEmpty() ? r.text : Refusal(r.ret)) << '\n';
        return true;
    case FleetOutcome::NoAnswer:
        call.Error() << r.extra.value(QStringLiteral("error")).toString(r.text) << '\n';
        return true;
    default:
        call.Error() << r.text << '\n';
        return true;
    }
}

int RunBackup(CliCall& call) {
    FleetCall fleet;
    if (!ReadFleetOptions(call, fleet))
        return ExitUsage;
    // --dir selects the many-device mode. Without it, backup takes exactly ADDR FILE and does not
    // allow --list.
    const QString dir = call.options.value(QStringLiteral("dir"));
    if (!dir.isEmpty()) {
        // Many devices, a file each in the folder.
        QList<FleetTarget> targets;
        if (!ReadFleetTargets(call, fleet, targets))
            return call.Usage();
        // mkpath also succeeds when the folder already exists, and it creates any missing parent
        // folders.
        if (!QDir().mkpath(dir)) {
            call.Error() << "cannot make the folder " << dir << '\n';
            return ExitRefused;
        }
        const std::unique_ptr<FleetOperation> op = BackupOperation(
            [dir](const FleetTarget& t) { return QDir(dir).filePath(BackupFileName(t)); });
        return RunOverTargets(call, fleet, targets, *op);
    }
    if (call.arguments.size() != 2 || call.options.isSet(QStringLiteral("list")))
        return call.Usage();
    const QString path = call.arguments.takeLast();
    QList<FleetTarget> targets;
    if (!ReadFleetTargets(call, fleet, targets, false))
        return call.Usage();
    const std::unique_ptr<FleetOperation> op =
        BackupOperation([path](const FleetTarget&) { return path; });
    FleetResult r;
    int status = ExitDone;
    if (!RunOnOne(call, fleet, targets, *op, r, status))
        return status;
    // A failure at the download step gets its own message, which is checked before the general
    // failure text.
    if (r.outcome == FleetOutcome::Failed && r.step == QLatin1String("download")) {
        call.Error() << "Ошибка скачивания (the device sent no settings)\n";
        return ExitRefused;
    }
    if (PrintFailure(call, r))
        return ExitRefused;
    // The byte count is the one that the operation recorded in its result.
    call.out << "settings saved to " << path << " ("
             << r.extra.value(QStringLiteral("bytes")).toInteger() << " bytes)\n";
    return ExitDone;
}

int RunRestore(CliCall& call) {
    FleetCall fleet;
    QString path;
    if (!ReadFleetOptions(call, fleet))
        return ExitUsage;
    if (call.arguments.size() != 2)
        return call.Usage();
    // The file is the last argument. ReadFleetTargets reads the device from what remains.
    path = call.arguments.takeLast();
    QList<FleetTarget> targets;
    if (!ReadFleetTargets(call, fleet, targets, false))
        return call.Usage();
    // Confirmation comes before the file is read. A run without --yes therefore never touches the
    // file.
    if (!Confirmed(call))
        return ExitUsage;
    QByteArray settings;
    try {
        // The settings file is read fully before any connection. A FileError ends the run with
        // ExitRefused.
        settings = ReadSettingsFile(path);
    } catch (const FileError& e) {
        call.Error() << e.message() << '\n';
        return ExitRefused;
    }
    const std::unique_ptr<FleetOperation> op = RestoreOperation(settings);
    FleetResult r;
    int status = ExitDone;
    if (!RunOnOne(call, fleet, targets, *op, r, status))
        return status;
    if (PrintFailure(call, r))
        return ExitRefused;
    // Taken, but the device applies them only after a restart.
    if (IsRet(r.ret, Ret::NeedsReboot))
        call.out << "settings uploaded; " << Refusal(r.ret) << '\n';
    else
        call.out << "Настройки успешно загружены" << '\n';
    // A result that was not verified still prints the upload line first. It then prints the
    // check's text and exits with 3.
    if (r.outcome == FleetOutcome::NotVerified) {
        call.Error() << r.text << '\n';
        return ExitSomeFailed;
    }
    return ExitDone;
}

int RunLog(CliCall& call) {
    CliDevice device;
    QString path;
    // The log command only reads from the device, so it needs no --yes.
    if (!ReadTransfer(call, device, path, false))
        return ExitUsage;
    return WithDevice(call, device, [&](DeviceSession& s, const DeviceSession::Login&) {
        const DeviceLog log = QueryDeviceLog(s);
        if (!IsSuccess(log.ret)) {
            call.Error() << Refusal(log.ret) << '\n';
            return int(ExitRefused);
        }
        // An empty log leaves no file on disk and still exits with 0.
        if (log.member.isEmpty()) {
            call.out << "Журнал пуст: the device log is empty, no file written\n";
            return int(ExitDone);
        }
        try {
            // The file is written in one piece, so a failure raises FileError. The caught error's
            // message already starts with the path.
            WriteFileAtomically(path, log.FileBytes());
        } catch (const FileError& e) {
            call.Error() << e.message() << '\n'; // "PATH: reason"
            return int(ExitRefused);
        }
        call.out << "device log saved to " << path << '\n';
        return int(ExitDone);
    });
}

// %1 is filled per command with the condition that the verification checks. upgrade and restore
// each supply their own wording.
const QString VerifyHelp = QStringLiteral(
    "\n\nThe change is checked afterwards unless --no-verify is given: %1; a change the "
    "device reported done but the check did not find is \"changed, not verified\" (exit "
    "status 3). --journal and --resume work as for passwd.");

// upgrade accepts several addresses, --list and --parallel through FleetOptions(true). Its default
// --upgrade-timeout is 30000 ms.
const CliRegistration
    upgrade({
        .name = QStringLiteral("upgrade"),
        .summary = QStringLiteral("send a firmware file to one or many devices"),
        .arguments = QStringLiteral("ADDR[:PORT]... FILE"),
        .description =
            QStringLiteral(
                "Log in to the device, send the firmware file in 32 KiB chunks and wait for the "
                "device's reports until it says how the upgrade ended. Progress goes to the error "
                "stream: a bar on a terminal, one line per figure otherwise. With several devices, "
                "or --list, each device's outcome is printed as a row (or a JSON line) in list "
                "order, up to --parallel devices at once; one device's JSON line has the same "
                "members, with \"file\", \"bytes\" and \"result\" (the code the device "
                "reported). An empty file is refused before any device is told to start; a "
                "device that sends no progress report for --upgrade-timeout milliseconds has "
                "stopped reporting, whatever else it sends.") +
            VerifyHelp.arg(QStringLiteral("within --reboot-wait seconds the device must answer a "
                                          "login again with another firmware version or build "
                                          "date than before")) +
            QStringLiteral("\n\nThe exit status is 0 only when the device reports a successful "
                           "upgrade (and it was verified); 1 when it did not (one device), 3 when "
                           "some of several devices failed or one was not verified."),
        .options = DeviceOptions()
                   << YesOption() << ListOption()
                   << QCommandLineOption(QStringLiteral("upgrade-timeout"),
                                         QStringLiteral("milliseconds to wait for each reply and "
                                                        "report during the upgrade"),
                                         QStringLiteral("MS"), QStringLiteral("30000"))
                   << FleetOptions(true) << FormatOption({"text", "json"}),
        .examples = {"torvin-lq-cli upgrade 192.168.1.10 firmware.bin --yes",
                     "torvin-lq-cli upgrade --list cams.csv firmware.bin --yes --parallel 8"},
        .run = RunUpgrade,
    });

// backup shares one registration between its single-file form and its --dir form. RunBackup tells
// the two apart by whether --dir is set.
const CliRegistration
    backup({
        .name = QStringLiteral("backup"),
        .summary = QStringLiteral("save devices' settings to files"),
        .arguments = QStringLiteral("ADDR[:PORT] FILE | [ADDR[:PORT]...] --dir DIR"),
        .description = QStringLiteral(
            "Log in to the device and save its settings file to FILE, byte for byte, as restore "
            "sends it back. With --dir, every device given and those of --list get a file of "
            "their own in DIR, named ADDRESS_PORT.cfg; each device's outcome is printed as a "
            "row (or a JSON line) in list order, up to --parallel devices at once.\n\n"
            "Exit status: 0 done, 1 the device or the network refused (one device), 3 some of "
            "several devices failed, 2 a usage error."),
        .options = DeviceOptions()
                   << ListOption()
                   << QCommandLineOption(QStringLiteral("dir"),
                                         QStringLiteral("save each device's settings in this "
                                                        "folder"),
                                         QStringLiteral("DIR"))
                   << FleetOptions(false, 1, false) << FormatOption({"table", "json"}),
        .examples = {"torvin-lq-cli backup 192.168.1.10 camera.cfg --password secret",
                     "torvin-lq-cli backup --list site.csv --dir backups --parallel 8"},
        .run = RunBackup,
    });

// restore works on one device and requires --yes. The verification wording is the login check
// after --reboot-wait.
const CliRegistration restore({
    .name = QStringLiteral("restore"),
    .summary = QStringLiteral("send a settings file saved by backup to the device"),
    .arguments = QStringLiteral("ADDR[:PORT] FILE"),
    .description = QStringLiteral(
                       "Log in to the device and send it a settings file that backup saved. A "
                       "device that takes them but applies them only after a restart is "
                       "reported as done with that message.") +
                   VerifyHelp.arg(QStringLiteral("the device must answer a login again within "
                                                 "--reboot-wait seconds")),
    .options = DeviceOptions() << YesOption() << FleetOptions(true),
    .examples = {"torvin-lq-cli restore 192.168.1.10 camera.cfg --yes"},
    .run = RunRestore,
});

// log takes only the device options, with no --yes or fleet options, and it runs through
// ReadTransfer.
const CliRegistration log({
    .name = QStringLiteral("log"),
    .summary = QStringLiteral("save the device's operation log to a file"),
    .arguments = QStringLiteral("ADDR[:PORT] FILE"),
    .description = QStringLiteral("Log in to the device and save its operation log to FILE, one "
                                  "value to a line, as the program's log download does. An empty "
                                  "log writes no file."),
    .options = DeviceOptions(),
    .examples = {"torvin-lq-cli log 192.168.1.10 camera.log"},
    .run = RunLog,
});

} // namespace
