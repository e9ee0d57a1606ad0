// bench_fleet: the command-line tool over a fleet of simulated devices. It starts devsim with
// 1,000 cameras (and 200, for how the time grows with the fleet), each at its own loopback
// address, writes their list file and times `timesync`, `passwd` and `reboot` over it at
// --parallel 1, 16, 64 and 256: wall time, devices per second and the tool's peak memory.
// With --ops audit,apply it times a settings template over the fleet: `audit` against the
// template captured from the first camera (every device alike), and `apply` of a template
// that differs from the fleet in two keys (written, then read back), the two templates
// taking turns so that every apply run changes every device.
//
//   bench_fleet [--devices N] [--small N] [--parallel 1,16,64,256]
//               [--ops timesync,passwd,reboot,audit,apply] [--runs R] [--reboot-ms MS]
//               [--budget S]
//               [--devsim PATH] [--cli PATH]
//
// A reboot run that verifies waits for every device to come back, so at --parallel 1 it
// takes devices x pause; a run whose pauses alone would pass --budget seconds goes over the
// first devices that fit and says so. Linux only (posix_spawn, wait4, /proc).
#include "discovery/DeviceList.h"
#include "discovery/ListFile.h"
#include "protocol/Errors.h"
#include "templates/SettingsTemplate.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThread>

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <mutex>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

// The process's environment, handed to posix_spawn so the tool runs with the bench's own
// variables.
extern char** environ;

namespace {

// One stdout stream shared by all output; callers flush after each group of lines so progress
// shows while long runs go on.
QTextStream& Out() {
    static QTextStream out(stdout);
    return out;
}

// Declared early because Fleet and RunCli call it; the definition further down also sends SIGTERM
// to the simulator before exiting.
[[noreturn]] void Fail(const QString& why);

// Children to end when the bench is interrupted.
volatile pid_t g_simulator = 0;
// Each holds a child's pid only while that child runs and 0 otherwise; volatile because the signal
// handler reads them.
volatile pid_t g_cli = 0;

// On SIGINT or SIGTERM the tool is killed outright and the simulator asked to stop. _exit skips
// destructors and atexit handlers, which a signal handler must not run, and 130 is the shell's
// status for an interrupt.
void OnSignal(int) {
    if (g_cli > 0)
        ::kill(g_cli, SIGKILL);
    if (g_simulator > 0)
        ::kill(g_simulator, SIGTERM);
    ::_exit(130);
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

// A /proc/PID/status value in kB ("VmRSS", "VmHWM"); -1 when it cannot be read.
qint64 StatusKb(qint64 pid, const char* key) {
    // A line such as "VmRSS:   20480 kB" gives 20480: the text after the colon, trimmed, up to its
    // first space.
    QFile f(QStringLiteral("/proc/%1/status").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray prefix = QByteArray(key) + ':';
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

// The simulated fleet: one devsim process with `count` cameras from 127.0.1.1 on.
class Fleet {
public:
    // Starts devsim with one --device spec covering every camera, then reads its standard output
    // until "devsim: ready". Each matching line before that gives the address, TCP port, MAC and
    // serial of one row, and the rows are named cam1, cam2 and so on in the order printed.
    // Standard error goes to the bench's own.
    Fleet(const QString& program, int count, int rebootMs, const QString& password)
        : m_count(count) {
        const QString device = QStringLiteral("camera,ip=127.0.1.1,count=%1,reboot=%2,pass=%3")
                                   .arg(count)
                                   .arg(rebootMs)
                                   .arg(password);
        QElapsedTimer clock;
        clock.start();
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(program, {QStringLiteral("--device"), device});
        if (!m_process.waitForStarted(10000))
            Fail(program + QStringLiteral(": ") + m_process.errorString());
        // Recorded right after the start, so an interrupt during the wait below still stops the
        // simulator.
        g_simulator = pid_t(m_process.processId());
        static const QRegularExpression line(
            QStringLiteral("^devsim: \\S+ (\\S+) tcp (\\d+) mac (\\S+) sn (\\S+)$"));
        QByteArray pending;
        bool ready = false;
        while (!ready) {
            // Waits for more output only when no complete line is buffered; 60 seconds of silence
            // ends the bench.
            if (!m_process.canReadLine() && !m_process.waitForReadyRead(60000))
                Fail(QStringLiteral("the simulator did not get ready"));
            while (m_process.canReadLine()) {
                const QString text = QString::fromUtf8(m_process.readLine()).trimmed();
                if (text == QLatin1String("devsim: ready")) {
                    ready = true;
                    break;
                }
                const QRegularExpressionMatch m = line.match(text);
                if (m.hasMatch())
                    m_rows << DeviceRow{m.captured(1), m.captured(2), m.captured(3), m.captured(4),
                                        QStringLiteral("cam%1").arg(m_rows.size() + 1)};
            }
        }
        // The start time covers launching the process and every device coming up, up to the ready
        // line.
        m_startSeconds = clock.nsecsElapsed() / 1e9;
        // Every requested device must have printed a matching line, or the list files would name
        // fewer devices than the runs count on.
        if (m_rows.size() != count)
            Fail(QStringLiteral("the simulator started %1 devices, not %2")
                     .arg(m_rows.size())
                     .arg(count));
    }

    // Asks the simulator to end and kills it after 10 seconds. It then clears g_simulator so that
    // neither the handler nor Fail signals a pid that is gone.
    ~Fleet() {
        m_process.terminate();
        if (!m_process.waitForFinished(10000))
            m_process.kill();
        m_process.waitForFinished(5000);
        g_simulator = 0;
    }

    // Writes the list file of the first `count` devices.
    QString writeList(const QString& dir, int count) const {
        // The file name carries the count, so a capped list and the full one are separate files;
        // the first count rows are written in the order the simulator printed them.
        const QString path = QStringLiteral("%1/fleet-%2.csv").arg(dir).arg(count);
        try {
            ListFile::Write(path, m_rows.mid(0, count));
        } catch (const MessageError& e) {
            Fail(e.message());
        }
        return path;
    }

    int count() const { return m_count; }
    const DeviceRow& first() const { return m_rows.first(); }
    double startSeconds() const { return m_startSeconds; }
    qint64 pid() const { return m_process.processId(); }

private:
    int m_count;
    QProcess m_process;
    QList<DeviceRow> m_rows;
    double m_startSeconds = 0;
};

// What one run of the tool left: wall time, peak memory from wait4, exit code, and counts taken
// from its JSON lines.
struct CliRun {
    double seconds = 0;
    long peakKb = 0; // the tool's maximum resident set
    int exitStatus = -1;
    int results = 0;  // JSON lines printed
    int ok = 0;       // of them "ok": true
    int verified = 0; // of them "verified": true
    bool killed = false;
};

// Runs the tool once, its output into `outFile`, and takes its own peak memory from wait4
// (RUSAGE_CHILDREN would give the largest of every child so far). Killed after `limitS`.
CliRun RunCli(const QString& program, const QStringList& args, const QString& outFile,
              double limitS) {
    // argv points into the byte arrays kept in bytes, which live until the spawn returns;
    // posix_spawn does no PATH search, so the program must be given as a path.
    std::vector<QByteArray> bytes{program.toLocal8Bit()};
    for (const QString& a : args)
        bytes.push_back(a.toLocal8Bit());
    std::vector<char*> argv;
    for (QByteArray& b : bytes)
        argv.push_back(b.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    const QByteArray outPath = outFile.toLocal8Bit();
    // The child's standard output and error go to fresh files, truncated for each run; the .err
    // file is shown when a run fails.
    posix_spawn_file_actions_addopen(&files, 1, outPath.constData(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    const QByteArray errPath = (outFile + QStringLiteral(".err")).toLocal8Bit();
    posix_spawn_file_actions_addopen(&files, 2, errPath.constData(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    CliRun run;
    QElapsedTimer clock;
    clock.start();
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &files, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&files);
    if (spawned != 0)
        Fail(program + QStringLiteral(": cannot start"));
    // Set only after a successful spawn, so the signal handler never kills a pid that was never
    // started.
    g_cli = pid;

    std::mutex mutex;
    std::condition_variable ended;
    bool done = false;
    // The watchdog waits up to limitS for done; on timeout it marks the run killed and sends
    // SIGKILL, which ends the wait4 below.
    std::thread watchdog([&] {
        std::unique_lock lock(mutex);
        if (!ended.wait_for(lock, std::chrono::duration<double>(limitS), [&] { return done; })) {
            run.killed = true;
            ::kill(pid, SIGKILL);
        }
    });
    int status = 0;
    rusage usage{};
    // Retried when a signal interrupts it; wait4 fills usage for this one child, and on Linux
    // ru_maxrss is in kilobytes.
    while (::wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
    }
    // The wall time runs from before the spawn to the reap, so it includes the tool's own start.
    run.seconds = clock.nsecsElapsed() / 1e9;
    {
        // done is set under the mutex before the notify, so the watchdog either sees it in its
        // predicate or is woken. The join must come before returning because the lambda holds
        // references to these locals.
        std::lock_guard lock(mutex);
        done = true;
    }
    ended.notify_all();
    watchdog.join();
    g_cli = 0;
    run.peakKb = usage.ru_maxrss;
    // A tool ended by a signal, including the watchdog's kill, reports -1.
    run.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;

    QFile f(outFile);
    if (f.open(QIODevice::ReadOnly))
        for (const QByteArray& line : f.readAll().split('\n')) {
            // Every line that parses as a non-empty JSON object counts as one result; a missing
            // "ok" or "verified" counts as false.
            const QJsonObject o = QJsonDocument::fromJson(line).object();
            if (o.isEmpty())
                continue;
            ++run.results;
            run.ok += o.value(QStringLiteral("ok")).toBool();
            run.verified += o.value(QStringLiteral("verified")).toBool();
        }
    return run;
}

// What the tool can do: this is measured against whatever CLI is built.
struct CliAbilities {
    bool verify = false;     // --verify / --no-verify
    bool rebootWait = false; // --reboot-wait
};

// Reads the reboot subcommand's help text and looks for the option names in it. A build without
// them is still timed, and the report says what it could not check.
CliAbilities Probe(const QString& cli) {
    QProcess p;
    p.start(cli, {QStringLiteral("reboot"), QStringLiteral("--help")});
    if (!p.waitForFinished(10000))
        Fail(cli + QStringLiteral(": no answer to --help"));
    const QString help = QString::fromUtf8(p.readAllStandardOutput());
    return {help.contains(QLatin1String("--verify")),
            help.contains(QLatin1String("--reboot-wait"))};
}

// One row of the report: an op at one fleet size and --parallel value, with one seconds and one
// peakMb entry per run. perSecond divides the devices gone over by the median, so 1000 devices in
// 12.5 s gives 80.
struct Figure {
    QString op;
    int fleet = 0;    // devices the simulator has
    int parallel = 0; // --parallel
    int devices = 0;  // devices the run went over (fewer when capped)
    std::vector<double> seconds;
    std::vector<double> peakMb;
    int failures = 0; // runs where a device was not done
    QString note;
    double median() const { return Median(seconds); }
    double perSecond() const { return devices / median(); }
};

[[noreturn]] void Fail(const QString& why) {
    QTextStream(stderr) << "bench_fleet: " << why << '\n';
    if (g_simulator > 0)
        ::kill(g_simulator, SIGTERM);
    std::exit(1);
}

// The templates of the audit and apply runs: the one captured from the fleet's first device
// (every device is alike) and one that differs from it in two keys.
QStringList MakeTemplates(const QString& cli, const DeviceRow& first, const QString& password,
                          const QString& dir) {
    // Captures the first device's settings with the tool itself, then writes a copy whose two keys
    // are one higher. The changed template goes at index 0 and the captured one at 1. Apply writes
    // templates[applied] and audit checks templates[1 - applied], so with applied 0 the fleet
    // matches the captured one and the first apply changes every device.
    const QString captured = dir + QStringLiteral("/fleet-template.json");
    QProcess p;
    p.start(cli, {QStringLiteral("template"), QStringLiteral("capture"),
                  first.ip + u':' + first.port, captured, QStringLiteral("--password"), password});
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        Fail(QStringLiteral("template capture: ") + QString::fromUtf8(p.readAllStandardError()));
    const QString changed = dir + QStringLiteral("/fleet-template-2.json");
    try {
        SettingsTemplate t = ReadTemplate(captured);
        int edited = 0;
        for (TemplateSection& s : t.sections)
            for (auto& [key, value] : s.keys)
                if ((s.name == QLatin1String("Camera.Param.[0]") &&
                     key == QLatin1String("AeSensitivity")) ||
                    (s.name == QLatin1String("AVEnc.Encode") &&
                     key == QLatin1String("[0].MainFormat.Video.BitRate"))) {
                    value = value.toInteger() + 1;
                    ++edited;
                }
        // Both keys must be found, once each, or an apply run would leave the fleet as it was.
        if (edited != 2)
            Fail(QStringLiteral("the captured template lacks the two keys the apply runs change"));
        WriteTemplate(changed, t);
    } catch (const MessageError& e) {
        Fail(e.message());
    }
    return {changed, captured};
}

// "1,16,,64" gives 1, 16, 64; a zero, a negative or a non-number ends the bench.
QList<int> IntList(const QString& text) {
    QList<int> out;
    for (const QString& part : text.split(u',', Qt::SkipEmptyParts)) {
        bool ok = false;
        const int v = part.toInt(&ok);
        if (!ok || v < 1)
            Fail(QStringLiteral("'%1' is not a positive number").arg(part));
        out << v;
    }
    return out;
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Times the command-line tool over many simulated devices."));
    parser.addHelpOption();
    const QCommandLineOption devicesOpt(QStringLiteral("devices"),
                                        QStringLiteral("the fleet (default 1000)"),
                                        QStringLiteral("N"), QStringLiteral("1000"));
    const QCommandLineOption smallOpt(
        QStringLiteral("small"),
        QStringLiteral("a smaller fleet for how the time grows (default 200; 0: none)"),
        QStringLiteral("N"), QStringLiteral("200"));
    const QCommandLineOption parallelOpt(QStringLiteral("parallel"),
                                         QStringLiteral("--parallel values (default 1,16,64,256)"),
                                         QStringLiteral("LIST"), QStringLiteral("1,16,64,256"));
    const QCommandLineOption opsOpt(
        QStringLiteral("ops"),
        QStringLiteral("runs to time: timesync, passwd, reboot, audit, apply (default "
                       "timesync,passwd,reboot)"),
        QStringLiteral("LIST"), QStringLiteral("timesync,passwd,reboot"));
    const QCommandLineOption runsOpt(QStringLiteral("runs"),
                                     QStringLiteral("runs of each combination (default 1)"),
                                     QStringLiteral("R"), QStringLiteral("1"));
    const QCommandLineOption rebootOpt(
        QStringLiteral("reboot-ms"),
        QStringLiteral("how long a rebooted device is away (default 5000)"), QStringLiteral("MS"),
        QStringLiteral("5000"));
    const QCommandLineOption budgetOpt(
        QStringLiteral("budget"),
        QStringLiteral("a verified reboot run whose pauses alone take longer goes over the "
                       "first devices that fit (default 400; 0: never capped)"),
        QStringLiteral("S"), QStringLiteral("400"));
    const QCommandLineOption devsimOpt(QStringLiteral("devsim"),
                                       QStringLiteral("the simulator (default: this build's)"),
                                       QStringLiteral("PATH"), QStringLiteral(BENCH_DEVSIM));
    const QCommandLineOption cliOpt(QStringLiteral("cli"),
                                    QStringLiteral("the command-line tool (default: this build's)"),
                                    QStringLiteral("PATH"), QStringLiteral(BENCH_CLI));
    parser.addOptions({devicesOpt, smallOpt, parallelOpt, opsOpt, runsOpt, rebootOpt, budgetOpt,
                       devsimOpt, cliOpt});
    parser.process(app);

    // A --devices that is not a number reads as 0 and is refused below; --runs is held to at least
    // 1.
    const int devices = parser.value(devicesOpt).toInt();
    const int small = parser.value(smallOpt).toInt();
    const QList<int> parallels = IntList(parser.value(parallelOpt));
    const QStringList ops = parser.value(opsOpt).split(u',', Qt::SkipEmptyParts);
    const int runs = std::max(1, parser.value(runsOpt).toInt());
    const int rebootMs = parser.value(rebootOpt).toInt();
    const double budget = parser.value(budgetOpt).toDouble();
    const QString devsim = parser.value(devsimOpt);
    const QString cli = parser.value(cliOpt);
    if (devices < 1 || small < 0 || rebootMs < 0)
        Fail(QStringLiteral("bad --devices, --small or --reboot-ms"));
    for (const QString& op : ops)
        if (!QStringList{"timesync", "passwd", "reboot", "audit", "apply"}.contains(op))
            Fail(QStringLiteral("unknown run '%1'").arg(op));

    // Installed before the first child starts, so no child outlives an interrupt.
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    const CliAbilities can = Probe(cli);
    QTemporaryDir dir;
    if (!dir.isValid())
        Fail(QStringLiteral("no temporary folder"));

#ifndef NDEBUG
    Out() << "bench_fleet: not an optimised build, these figures say little\n";
#endif
    Out() << "bench_fleet: " << QThread::idealThreadCount() << " cores, simulated cameras on "
          << "127.0.x.y:34567, a reboot takes a device away for " << rebootMs << " ms\n"
          << "  this CLI: " << (can.verify ? "verifies (--verify)" : "has no --verify")
          << (can.rebootWait ? ", --reboot-wait" : "")
          << (can.verify ? "" : "; reboot is measured as it is: sent, not verified") << "\n\n";
    Out().flush();

    // The full fleet is timed first; the small one follows unless it is 0 or the same size.
    QList<int> fleets{devices};
    if (small > 0 && small != devices)
        fleets << small;
    std::vector<Figure> figures;
    // The devices' password alternates between these two: each passwd run moves the fleet to the
    // other one, and current follows it.
    const QStringList passwords{QStringLiteral("fleet-a"), QStringLiteral("fleet-b")};

    for (const int size : std::as_const(fleets)) {
        int current = 0; // index of the devices' password
        // Each size gets its own simulator. The unique_ptr ends it when the loop moves on, and a
        // run that leaves the fleet unclean replaces it.
        auto fleet = std::make_unique<Fleet>(devsim, size, rebootMs, passwords[current]);
        int applied = 0; // index of the template the next apply run writes
        QStringList templates;
        if (ops.contains(QLatin1String("audit")) || ops.contains(QLatin1String("apply")))
            templates = MakeTemplates(cli, fleet->first(), passwords[current], dir.path());
        Out() << size << " devices: simulator ready in "
              << QString::number(fleet->startSeconds(), 'f', 2) << " s, "
              << QString::number(StatusKb(fleet->pid(), "VmRSS") / 1024.0, 'f', 1)
              << " MB resident\n";
        Out().flush();
        for (const QString& op : ops) {
            for (const int parallel : parallels) {
                Figure f{op, size, parallel, size, {}, {}, 0, {}};
                // Only a reboot run with a verifying tool waits for devices to come back, so only
                // such a run is capped and given a floor.
                const bool waits = op == QLatin1String("reboot") && can.verify;
                if (waits && budget > 0) {
                    // Each device is away for the pause: devices / parallel pauses at least.
                    const double least = std::ceil(double(size) / parallel) * rebootMs / 1000.0;
                    if (least > budget) {
                        f.devices =
                            std::max(1, int(budget * 1000.0 / std::max(rebootMs, 1)) * parallel);
                        // At a high --parallel the cap can exceed the fleet, so it is held to the
                        // fleet size.
                        f.devices = std::min(f.devices, size);
                        f.note = QStringLiteral("capped: first %1 of %2 devices (--budget %3 s)")
                                     .arg(f.devices)
                                     .arg(size)
                                     .arg(budget);
                    }
                }
                // One list file per op and --parallel value, at the figure's device count, shared
                // by all of its runs.
                const QString list = fleet->writeList(dir.path(), f.devices);
                for (int r = 0; r < runs; ++r) {
                    const bool audit = op == QLatin1String("audit");
                    QStringList args{op,
                                     QStringLiteral("--list"),
                                     list,
                                     QStringLiteral("--format"),
                                     QStringLiteral("json"),
                                     QStringLiteral("--parallel"),
                                     QString::number(parallel),
                                     QStringLiteral("--password"),
                                     passwords[current]};
                    if (!audit)
                        args << QStringLiteral("--yes");
                    // The new password is always the one the fleet does not have yet.
                    if (op == QLatin1String("passwd"))
                        args << QStringLiteral("--new-password") << passwords[1 - current];
                    if (audit) // the fleet is as the captured template after each clean run
                        args << QStringLiteral("--template") << templates[1 - applied];
                    if (op == QLatin1String("apply"))
                        args << QStringLiteral("--template") << templates[applied];
                    if (waits && can.rebootWait)
                        args << QStringLiteral("--reboot-wait") << QStringLiteral("60");
                    // The time limit is a fixed 60 s plus four times each wave's pause and 3 s.
                    // For 1000 devices at --parallel 64 with 5 s pauses there are 16 waves, so 60
                    // + 4 x 16 x 8 = 572 s.
                    const double limit = 60 + 4.0 * std::ceil(double(f.devices) / parallel) *
                                                  (rebootMs / 1000.0 + 3);
                    const CliRun run =
                        RunCli(cli, args, dir.filePath(QStringLiteral("out.jsonl")), limit);
                    f.seconds.push_back(run.seconds);
                    f.peakMb.push_back(run.peakKb / 1024.0);
                    // A tool that verifies says so of every device ("verified": true).
                    const bool allDone = run.ok == f.devices && run.exitStatus == 0 &&
                                         (!can.verify || audit || run.verified == f.devices);
                    if (op == QLatin1String("passwd") && run.ok > 0)
                        current = 1 - current; // only a clean run leaves one password
                    // The next apply writes the other template only after a clean run, so each
                    // apply run changes every device.
                    if (op == QLatin1String("apply") && allDone)
                        applied = 1 - applied;
                    if (!allDone) {
                        ++f.failures;
                        Out() << "  " << op << " --parallel " << parallel << ": " << run.ok
                              << " of " << f.devices << " ok, " << run.verified
                              << " verified, exit status " << run.exitStatus
                              << (run.killed ? ", killed after the time limit" : "") << '\n';
                        QFile err(dir.filePath(QStringLiteral("out.jsonl.err")));
                        if (err.open(QIODevice::ReadOnly))
                            Out() << "  " << QString::fromUtf8(err.read(400)) << '\n';
                    }
                    // Without verifying, the tool returns as soon as the reboots are sent, so the
                    // bench waits the pause and 1.5 s more before the next run.
                    if (op == QLatin1String("reboot") && !waits)
                        QThread::msleep(ulong(rebootMs + 1500)); // until every device is back
                    if (!allDone) {
                        // Mixed passwords or devices still away: start the fleet afresh.
                        fleet.reset();
                        // A new simulator starts with the first password and matches the captured
                        // template, so both indices go back to 0.
                        current = 0;
                        applied = 0;
                        fleet = std::make_unique<Fleet>(devsim, size, rebootMs, passwords[current]);
                    }
                }
                if (op == QLatin1String("reboot") && !can.verify)
                    f.note = QStringLiteral("reboot sent, not verified (this CLI cannot)");
                // The floor is the number of waves times the pause: 200 devices at --parallel 16
                // with 5 s pauses make 13 waves, so 65 s.
                if (waits) // no run can be faster than its waves of pauses
                    f.note += (f.note.isEmpty() ? QString() : QStringLiteral("; ")) +
                              QStringLiteral("floor %1 s")
                                  .arg(std::ceil(double(f.devices) / parallel) * rebootMs / 1000.0);
                Out() << "  " << op.leftJustified(9) << " --parallel "
                      << QString::number(parallel).rightJustified(3) << ": "
                      << QString::number(f.median(), 'f', 2) << " s, "
                      << QString::number(f.perSecond(), 'f', 1) << " devices/s, CLI peak "
                      << QString::number(Median(f.peakMb), 'f', 1) << " MB"
                      << (f.note.isEmpty() ? QString() : QStringLiteral("  [") + f.note + u']')
                      << '\n';
                Out().flush();
                figures.push_back(f);
            }
        }
        // VmHWM is the peak resident memory of the simulator process now running, which is a newer
        // process if a failed run forced a restart.
        Out() << "  simulator peak memory "
              << QString::number(StatusKb(fleet->pid(), "VmHWM") / 1024.0, 'f', 1) << " MB\n\n";
    }

    // Returns the first figure for that op, fleet size and --parallel value, or nullptr when it
    // was not measured.
    auto find = [&](const QString& op, int fleet, int parallel) -> const Figure* {
        for (const Figure& f : figures)
            if (f.op == op && f.fleet == fleet && f.parallel == parallel)
                return &f;
        return nullptr;
    };

    Out() << "Figures (" << runs << (runs == 1 ? " run" : " runs, medians")
          << "; devices/s = devices / wall time; CLI MB = the tool's largest peak of the runs)\n";
    Out() << QStringLiteral("run").leftJustified(10) << QStringLiteral("fleet").rightJustified(6)
          << QStringLiteral("parallel").rightJustified(9)
          << QStringLiteral("devices").rightJustified(8)
          << QStringLiteral("wall s").rightJustified(9) << QStringLiteral("dev/s").rightJustified(8)
          << QStringLiteral("CLI MB").rightJustified(8)
          << (runs > 1 ? QStringLiteral("  wall min-max") : QString()) << "  failed runs\n";
    // CLI MB is the largest peak of the runs, not the median printed per figure above; with
    // several runs, the fastest and slowest wall times follow.
    for (const Figure& f : figures)
        Out() << f.op.leftJustified(10) << QString::number(f.fleet).rightJustified(6)
              << QString::number(f.parallel).rightJustified(9)
              << QString::number(f.devices).rightJustified(8)
              << QString::number(f.median(), 'f', 2).rightJustified(9)
              << QString::number(f.perSecond(), 'f', 1).rightJustified(8)
              << QString::number(*std::max_element(f.peakMb.begin(), f.peakMb.end()), 'f', 1)
                     .rightJustified(8)
              << (runs > 1
                      ? QStringLiteral("  %1-%2")
                            .arg(*std::min_element(f.seconds.begin(), f.seconds.end()), 0, 'f', 2)
                            .arg(*std::max_element(f.seconds.begin(), f.seconds.end()), 0, 'f', 2)
                            .leftJustified(13)
                      : QString())
              << "  " << f.failures
              << (f.note.isEmpty() ? QString() : QStringLiteral("  ") + f.note) << '\n';

    // Pairs the two fleet sizes for each op and --parallel value. Pairs with the same device
    // count, as when both were capped alike, are skipped, since the per-device time would divide
    // by zero. With 3.0 s for 200 devices and 11.0 s for 1000, the added time is 8000 ms over 800
    // devices, 10 ms each.
    if (fleets.size() > 1) {
        Out() << "\nGrowth from " << small << " to " << devices << " devices: wall time ratio ("
              << QString::number(double(devices) / small, 'f', 1)
              << " would be linear), and the time each further device adds, without the tool's "
                 "fixed start\n";
        for (const QString& op : ops)
            for (const int parallel : parallels) {
                const Figure* big = find(op, devices, parallel);
                const Figure* little = find(op, small, parallel);
                if (!big || !little || big->devices == little->devices)
                    continue;
                Out() << "  " << op.leftJustified(9) << " --parallel "
                      << QString::number(parallel).rightJustified(3) << ": "
                      << QString::number(little->median(), 'f', 2) << " s (" << little->devices
                      << ") -> " << QString::number(big->median(), 'f', 2) << " s (" << big->devices
                      << "), x" << QString::number(big->median() / little->median(), 'f', 2) << ", "
                      << QString::number(1000 * (big->median() - little->median()) /
                                             (big->devices - little->devices),
                                         'f', 2)
                      << " ms per further device\n";
            }
    }

    // Goals are judged on the full fleet at --parallel 64, except time sync, which is judged at
    // every --parallel, and memory, which is judged over all figures, the small fleet's included.
    Out() << "\nGoals (" << devices << " devices)\n";
    // The reboot goal is met only when the run was not capped, its median is under 120 s and no
    // run failed; a tool that cannot verify gets no verdict.
    if (const Figure* f = find(QStringLiteral("reboot"), devices, 64); f && can.verify)
        Out() << "  reboot with verify at --parallel 64 under 120 s: "
              << QString::number(f->median(), 'f', 1) << " s, "
              << (f->devices == devices && f->median() < 120 && !f->failures ? "met" : "NOT met")
              << '\n';
    else if (f)
        Out() << "  reboot with verify at --parallel 64 under 120 s: not measured, this CLI does "
                 "not verify (sending the reboots took "
              << QString::number(f->median(), 'f', 1) << " s)\n";
    if (const Figure* f = find(QStringLiteral("audit"), devices, 64))
        Out() << "  template audit at --parallel 64 under 60 s: "
              << QString::number(f->median(), 'f', 1) << " s, "
              << (f->median() < 60 && !f->failures ? "met" : "NOT met") << '\n';
    if (const Figure* f = find(QStringLiteral("apply"), devices, 64))
        Out() << "  template apply of two keys, verified, at --parallel 64 under 120 s: "
              << QString::number(f->median(), 'f', 1) << " s, "
              << (f->median() < 120 && !f->failures ? "met" : "NOT met") << '\n';
    for (const int parallel : parallels)
        if (const Figure* f = find(QStringLiteral("timesync"), devices, parallel))
            Out() << "  time sync under 10 s at --parallel " << parallel << ": "
                  << QString::number(f->median(), 'f', 2) << " s, "
                  << (f->median() < 10 && !f->failures ? "met" : "NOT met") << '\n';
    // The largest peak of any run of either fleet, held against the 100 MB goal.
    double peak = 0;
    for (const Figure& f : figures)
        peak = std::max(peak, *std::max_element(f.peakMb.begin(), f.peakMb.end()));
    Out() << "  CLI peak memory under 100 MB: " << QString::number(peak, 'f', 1) << " MB, "
          << (peak < 100 ? "met" : "NOT met") << '\n';
    Out().flush();
    return 0;
}
