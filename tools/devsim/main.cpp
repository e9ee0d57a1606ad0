// devsim: simulated cameras and recorders for tests and demonstrations.
#include "MediaSource.h"
#include "Simulator.h"

#include <QCoreApplication>
#include <QSet>
#include <QTextStream>
#include <QTimer>
#include <csignal>

#ifdef Q_OS_UNIX
#include <sys/resource.h>
#endif

namespace {

// Written only by the signal handlers, as a volatile sig_atomic_t may be, and read by the poll
// timer in main.
volatile std::sig_atomic_t g_stop = 0;

// Printed for --help, and appended to each argument error.
const char* const Usage =
    R"(Usage: devsim [--fixtures DIR] [--log FILE] --device DEVICE [--fault SWITCHES]...
              [--device DEVICE [--fault SWITCHES]...]...

Simulates cameras and recorders, each on its own address: UDP search and address change
on port 34569 (by broadcast on a namespaced network, to the sender on loopback), and on
TCP login, keep-alive, abilities, identity, configuration sections, live video (H.264 or
H.265, main stream 1280x720, sub-stream 640x360, 25 pictures a second), JPEG snapshots,
the password change, reboot (the device goes away for a restart pause and comes back with
its running time from 0), factory reset, time setting and reading the clock back
("1204" read of "OPTimeSetting"), firmware upgrade (from chunks or online; a successful one
gives the device a new version and build date), the operation log, settings download and
upload, and the Wi-Fi scan.

  --device DEVICE  KIND[,key=value...]
      KIND         camera (1 channel), nvr4, nvr8, nvr16 (4, 8, 16 channels)
      ip=ADDR      device address (default 127.0.0.2); addresses other than loopback only
                   inside a private network namespace (scripts/netns-run)
      count=N      N devices alike at consecutive addresses from ip= on, leaving out those
                   ending in .0 and .255: "camera,ip=127.0.1.1,count=1000" is 127.0.1.1 to
                   127.0.4.238; each takes its MAC, Cloud ID and gateway from its address
                   (mac= and sn= not allowed), and the --fault switches after it hold for all
      tcp=PORT     TCP port (default 34567; 0 takes a free port, printed at start)
      mac=TEXT sn=TEXT name=TEXT   MAC, Cloud ID and host name (defaults from the address)
      user=TEXT pass=TEXT          login user (default admin) and password (default empty)
      gw=ADDR mask=ADDR            gateway (default x.x.x.1) and mask (255.255.255.0)
      alive=SECONDS|none runtime=MINUTES   keep-alive interval given at login (none: left
                                      out of the reply), running time
      reboot=MS    how long a rebooted device is away (default 1000)
      alarms=MS     send a motion report every MS milliseconds to each connection
                   that subscribed to alarm reports
      fixtures=DIR  a folder of texts that override the kind's own (may repeat)
      video=h264|h265      codec of the live video (default h264)
      videofile=PATH       send this elementary stream file (once) as the live video
      focus=sweep          the live video goes from blurred to sharp and back every 12 s
  --fault SWITCHES comma-separated, for the device (or count= devices) before it, for all
                   devices when it comes first:
      refuse=NAME:RET      answer requests named NAME with this "Ret" (NAME is the
                           "Name" member, or Login, ChangePassword, AddressChange)
      drop-after=N         close a connection when request N+1 arrives
      delay=MS             hold every reply for MS milliseconds
      unrelated            send an unrelated packet (an alarm report) before each reply
      wrong-version=extra  send a stray header with wrong version bytes before each reply
      wrong-version=reply  send each reply with wrong version bytes
      silent / silent=NAME answer nothing / nothing to requests named NAME (also Search)
      stream-drop=N        close a live-video connection after N pictures
      stream-cut=N         send N pictures and half of the next, then nothing more
                           (with stream-drop=N also: then close the connection)
      foreign-reply[=RET]  answer an address change first as if another PC had asked
                           ("DvrMac" of that PC, "Ret" RET, default 106), then as usual
      upgrade-reports=R:R:..  the "Ret" of each progress report after a firmware upgrade
                           (default 20:40:60:80:100:515; above 100 the result), then the end
      upgrade-interval=MS  time before each of those reports (default 100)
      upgrade-stall=N      send only N reports and no end: a device that hangs
      refuse-chunk=N:RET   refuse firmware chunk N (from 0) with this "Ret"
      keep=NAME            answer requests named NAME with "Ret" 100 but do nothing
                           (keep=ChangePassword keeps the old password)
      empty-reply=NAME     answer requests named NAME with a header and no payload
      ret-text=NAME:TEXT   answer requests named NAME with the "Ret" "TEXT" (no number)
      stay-down            a rebooted device never comes back
      drop-first=N         close each of the first N TCP connections at its first request
      lose-requests=P      lose P per cent of the UDP requests the device hears
      lose-replies=P       lose P per cent of the UDP replies it sends
  --log FILE       write every request as one JSON line to FILE
  --fixtures DIR   root of the fixture texts (default: TORVIN_TEST_FIXTURES, else the
                   installed texts, else the source tree's tests/fixtures)

Prints one line per device, then "devsim: ready"; runs until SIGINT or SIGTERM.
)";

// Exit code 2 for every argument, limit, log or start failure.
int Fail(const QString& text) {
    QTextStream(stderr) << "devsim: " << text << "\n";
    return 2;
}

// Many devices need more open files than a process may have by default (often 1024): the
// soft limit goes up to what is needed, as far as the hard limit allows.
bool RaiseOpenFileLimit(qsizetype needed, QString* error) {
#ifdef Q_OS_UNIX
    // When getrlimit fails, or the soft limit already covers `needed`, nothing changes and the
    // start goes on.
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur >= rlim_t(needed))
        return true;
    // The soft limit cannot pass the hard one; RLIM_INFINITY means no cap.
    if (limit.rlim_max != RLIM_INFINITY && limit.rlim_max < rlim_t(needed)) {
        *error = QStringLiteral("these devices need about %1 open files; this process may "
                                "have %2 (ulimit -Hn)")
                     .arg(needed)
                     .arg(qulonglong(limit.rlim_max));
        return false;
    }
    // Only the soft limit is raised, exactly to `needed`; the hard limit is kept.
    limit.rlim_cur = rlim_t(needed);
    if (::setrlimit(RLIMIT_NOFILE, &limit) != 0) {
        *error = QStringLiteral("cannot raise the open file limit to %1").arg(needed);
        return false;
    }
#else
    // Elsewhere nothing is changed and the result is always true.
    Q_UNUSED(needed);
    Q_UNUSED(error);
#endif
    return true;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // Drops the program name.
    QStringList args = app.arguments().mid(1);
    // The default applies unless a --fixtures is given; the last one given wins.
    QString fixtures = devsim::Simulator::DefaultFixturesDir();
    QString logFile;
    // Each --device with the faults that follow it; count= makes one group of many.
    struct Group {
        QList<devsim::DeviceSetup> setups;
        devsim::Faults faults;
    };
    QList<Group> groups;
    // Faults given before any --device. Each group copies them at its --device, and a later
    // --fault adds only to the last group. With "--fault delay=100 --device camera --fault silent
    // --device nvr4", the camera gets both and nvr4 only the delay.
    devsim::Faults common;

    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        if (a == QLatin1String("-h") || a == QLatin1String("--help")) {
            QTextStream(stdout) << Usage;
            return 0;
        }
        // Every option but -h and --help takes the next argument as its value, even one starting
        // with "--"; an option in last place is an error.
        if (i + 1 >= args.size())
            return Fail(QStringLiteral("%1 needs a value\n\n%2").arg(a, QLatin1String(Usage)));
        const QString value = args[++i];
        QString error;
        if (a == QLatin1String("--fixtures")) {
            fixtures = value;
        } else if (a == QLatin1String("--log")) {
            logFile = value;
        } else if (a == QLatin1String("--device")) {
            Group group{{}, common};
            // One --device with count= fills group.setups with many setups.
            if (!devsim::ParseDeviceSetups(value, group.setups, &error))
                return Fail(error);
            groups << group;
        } else if (a == QLatin1String("--fault")) {
            devsim::Faults& target = groups.isEmpty() ? common : groups.last().faults;
            if (!devsim::ParseFaults(value, target, &error))
                return Fail(error);
        } else {
            return Fail(QStringLiteral("unknown option %1\n\n%2").arg(a, QLatin1String(Usage)));
        }
    }
    if (groups.isEmpty())
        return Fail(QStringLiteral("no --device given\n\n%1").arg(QLatin1String(Usage)));
    // The total over all groups, which counts every device made by count=.
    qsizetype devices = 0;
    for (const Group& g : std::as_const(groups))
        devices += g.setups.size();
    QString error;
    // Two descriptors a device (its TCP listener and UDP socket) and one a connection.
    if (!RaiseOpenFileLimit(3 * devices + 64, &error))
        return Fail(error);

    devsim::Simulator sim;
    sim.setFixturesDir(fixtures);
    // Nobody reads the log back in this process: it goes to the file only, if anywhere.
    sim.log().setKeepEntries(false);
    // The file is opened before any device starts, so the first request is already logged.
    if (!logFile.isEmpty() && !sim.log().openFile(logFile, &error))
        return Fail(error);
    // The set keeps one entry per codec and sweep, so devices alike share one encoding. Devices
    // with videofile= are left out.
    QSet<QPair<QString, bool>> streams; // codec, focus sweep
    for (const Group& g : std::as_const(groups))
        for (const devsim::DeviceSetup& s : g.setups) {
            // A negative index means the device was refused, with the reason in error.
            const int index = sim.addDevice(s, &error);
            if (index < 0)
                return Fail(error);
            // Every device of a group gets the same copy of the group's faults.
            sim.device(index).setFaults(g.faults);
            if (s.videoFile.isEmpty())
                streams << qMakePair(s.video, s.focusSweep);
        }
    // The streams are encoded before the devices answer, so the first video starts at once.
    for (const auto& [codec, sweep] : std::as_const(streams))
        for (const bool main : {true, false})
            if (!devsim::SyntheticStream(codec, main ? devsim::MainWidth : devsim::SubWidth,
                                         main ? devsim::MainHeight : devsim::SubHeight, &error,
                                         sweep))
                QTextStream(stderr) << "devsim: no video: " << error << "\n";
    // A stream that failed to encode above is only reported on stderr; a start failure ends the
    // program.
    if (!sim.start(&error))
        return Fail(error);

    QTextStream out(stdout);
    // The actual TCP port is printed, which is how a caller learns the port that tcp=0 took.
    for (int i = 0; i < sim.deviceCount(); ++i) {
        const devsim::DeviceSetup& s = sim.device(i).setup();
        out << "devsim: " << s.kind << " " << sim.device(i).address().toString() << " tcp "
            << sim.device(i).tcpPort() << " mac " << s.mac << " sn " << s.sn << "\n";
    }
    // Flushed at once, so a script waiting on the pipe sees "ready" before the event loop runs.
    out << "devsim: ready\n";
    out.flush();

    // The handlers only set the flag, as Qt must not be called from a signal handler; captureless
    // lambdas convert to the function pointers std::signal needs.
    std::signal(SIGINT, [](int) { g_stop = 1; });
    std::signal(SIGTERM, [](int) { g_stop = 1; });
    QTimer poll;
    // Checks the flag every 100 ms, so SIGINT or SIGTERM quits the event loop within about that
    // time.
    QObject::connect(&poll, &QTimer::timeout, &app, [&] {
        if (g_stop)
            app.quit();
    });
    poll.start(100);
    // Returns the code from app.quit(), which is 0.
    return app.exec();
}
