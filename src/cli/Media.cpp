// snapshot and focus: the live-video code of the program, without its window.
#include "cli/DeviceCommand.h"
#include "cli/FleetRun.h"

#include "maintenance/Snapshots.h"
#include "media/DecodePipeline.h"
#include "media/FocusAssistant.h"
#include "media/FocusAudit.h"
#include "media/VideoDecoder.h"
#include "media/VideoShared.h"
#include "protocol/Errors.h"
#include "protocol/PasswordHash.h"
#include "protocol/RetCode.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QThread>

#include <unistd.h>

namespace {

// Users count channels from 1; the callers subtract one before the channel reaches the device
// code.
QCommandLineOption ChannelOption() {
    return {QStringLiteral("channel"), QStringLiteral("channel, 1 = the first"),
            QStringLiteral("N"), QStringLiteral("1")};
}

// Expects exactly two arguments and a --channel of at least 1. Every failure after login (refusal,
// empty picture, file error) exits 1.
int RunSnapshot(CliCall& call) {
    CliDevice device;
    int channel = 1;
    if (call.arguments.size() != 2)
        return call.Usage();
    if (!ReadDeviceTarget(call, device) || !call.IntOption(QStringLiteral("channel"), &channel, 1))
        return ExitUsage;
    const QString file = call.arguments.value(0);
    return WithDevice(call, device, [&](DeviceSession& s, const DeviceSession::Login&) {
        // From here on the channel is zero-based.
        const Snapshot shot = TakeSnapshot(s, channel - 1);
        if (!shot.ret.isEmpty()) {
            call.Error() << "refused: " << Refusal(shot.ret) << '\n';
            return int(ExitRefused);
        }
        // An empty reply writes no file, so an existing FILE is left as it was.
        if (shot.jpeg.isEmpty()) {
            call.Error() << "no picture: the device's reply was empty, no file written\n";
            return int(ExitRefused);
        }
        // QSaveFile writes to a temporary file and replaces FILE only on commit, so a failed or
        // short write leaves any earlier FILE intact.
        QSaveFile f(file);
        if (!f.open(QIODevice::WriteOnly) || f.write(shot.jpeg) != shot.jpeg.size() ||
            !f.commit()) {
            call.Error() << file << ": " << f.errorString() << '\n';
            return int(ExitRefused);
        }
        return int(ExitDone);
    });
}

// --region X,Y,W,H in luma samples of the picture; nothing given: the whole picture.
bool ReadRegion(const CliCall& call, FocusRegion* region) {
    const QString text = call.options.value(QStringLiteral("region"));
    if (text.isEmpty())
        return true;
    const QStringList parts = text.split(u',');
    QList<int> v;
    for (const QString& part : parts) {
        bool ok = false;
        const int n = part.trimmed().toInt(&ok);
        // A part that is not a number or is outside 0 to 65535 ends the loop, leaving fewer than
        // four values, which the check below rejects.
        if (!ok || n < 0 || n > 65535)
            break;
        v << n;
    }
    // Needs exactly four parts, all valid, with non-zero width and height: "800,300,320,240"
    // passes, while "1,2,3" and "0,0,0,10" fail. Offsets may be 0.
    if (parts.size() != 4 || v.size() != 4 || v[2] == 0 || v[3] == 0) {
        call.BadOption(QStringLiteral("region"));
        return false;
    }
    *region = {v[0], v[1], v[2], v[3]};
    return true;
}

// The watch line on a terminal: "focus 123  peak 140   88% [#########-]", and the sign.
QString WatchLine(const FocusAssistant& a) {
    constexpr int BarWidth = 20;
    // Bar cells come from the share of the peak: 88% of 20 gives 1760 / 100 = 17 cells. qBound
    // keeps a share above 100 inside the bar, and with no peak yet the bar is empty.
    const int filled = a.Peak() > 0 ? qBound(0, a.SharePercent() * BarWidth / 100, BarWidth) : 0;
    QString line = QStringLiteral("focus %1  peak %2  %3% [%4%5]")
                       .arg(a.Value(), 4)
                       .arg(a.Peak(), 4)
                       .arg(a.SharePercent(), 3)
                       .arg(QString(filled, u'#'), QString(BarWidth - filled, u'-'));
    if (a.TurnedTooFar())
        line += QStringLiteral("  << past the peak, turn back");
    return line;
}

// focus --watch ADDR: the focus of one camera as it changes, until the seconds run out or
// the tool is interrupted. One line rewritten in place on a terminal, else a JSON object
// per measured picture.
int RunWatch(CliCall& call, const FleetCall& fleet, const FleetTarget& device,
             const FocusAuditSettings& settings, bool timed) {
    // The watch uses the login settings shared by the fleet options and sends the password as
    // PasswordHash's hash.
    MonitorTarget target;
    target.host = device.host;
    target.port = device.port;
    target.user = fleet.login.user;
    target.passHash = PasswordHash(fleet.login.password);
    target.connectTimeout = fleet.login.connectTimeoutMs;
    target.readTimeout = fleet.login.readTimeoutMs;
    target.channel = settings.channel;
    target.streamType = settings.streamType;
    // The rewritten line is only for a terminal; a pipe or --format json gets one JSON line per
    // picture instead.
    const bool terminal = !fleet.json && isatty(STDOUT_FILENO) != 0;
    FocusAssistant assistant;
    QElapsedTimer clock;
    // Set once a terminal line has been written without its newline, so that both the normal end
    // and an error close it first and stderr does not land in the middle of it.
    bool lineOpen = false;
    try {
        DecodePipeline pipeline;
        pipeline.SetRegion(settings.region);
        pipeline.Open(target);
        clock.start();
        // Seconds become milliseconds, so 2.5 gives 2500; the value matters only when timed is
        // set.
        const qint64 until = qint64(settings.seconds * 1000);
        PipelineHooks hooks;
        // Without --seconds the stop hook never asks to stop, so the watch runs until interrupted
        // or until the pipeline ends by itself.
        hooks.stop = [&] { return timed && clock.elapsed() >= until; };
        hooks.picture = [&](const PipelinePicture& p) {
            const qint64 ms = clock.elapsed();
            // Each decoded picture is measured and handed to the assistant together with its time
            // in milliseconds since the pipeline opened.
            assistant.Take(ms, pipeline.Measure(p.frame));
            if (terminal) {
                // \r returns to the start of the line, and ESC[K clears whatever is left of a
                // previous, longer line.
                call.out << "\r" << WatchLine(assistant) << "\x1b[K";
                lineOpen = true;
            } else {
                QJsonObject o;
                o.insert(QStringLiteral("picture"), p.number);
                o.insert(QStringLiteral("ms"), ms);
                o.insert(QStringLiteral("focus"), assistant.Value());
                o.insert(QStringLiteral("peak"), assistant.Peak());
                o.insert(QStringLiteral("share"), assistant.SharePercent());
                o.insert(QStringLiteral("tooFar"), assistant.TurnedTooFar());
                call.out << QJsonDocument(o).toJson(QJsonDocument::Compact) << '\n';
            }
            // Flushed after every picture, so the reading follows the lens live instead of waiting
            // for the buffer to fill.
            call.out.flush();
        };
        pipeline.Run(hooks, true);
        pipeline.Close();
    } catch (const std::exception& e) {
        if (lineOpen)
            call.out << '\n';
        call.out.flush();
        call.Error() << device.Text() << ": " << ErrorText(e) << '\n';
        return ExitRefused;
    }
    if (lineOpen)
        call.out << '\n';
    call.out.flush();
    // A stream that gave no whole picture counts as a failure even when nothing threw.
    if (!assistant.HasValue()) {
        call.Error() << device.Text() << ": no picture decoded in " << settings.seconds
                     << " s of video\n";
        return ExitRefused;
    }
    return ExitDone;
}

int RunFocus(CliCall& call) {
    QString stream;
    int channel = 1;
    FleetCall fleet;
    // The options are checked in order, and the first bad one ends with exit 2.
    if (!call.ChoiceOption(QStringLiteral("stream"), {"main", "sub"}, &stream) ||
        !call.IntOption(QStringLiteral("channel"), &channel, 1) ||
        !ReadFleetOptions(call, fleet, {"text", "json"}))
        return ExitUsage;
    bool secondsOk = false;
    const double seconds = call.options.value(QStringLiteral("seconds")).toDouble(&secondsOk);
    // Seconds must parse as a number in (0, 3600]: "0.5" is accepted, but "0", "7200" and "abc"
    // are not.
    if (!secondsOk || seconds <= 0 || seconds > 3600)
        return call.BadOption(QStringLiteral("seconds"));
    // The devices: the addresses given, then those of the list file.
    FocusRegion region;
    if (!ReadRegion(call, &region))
        return ExitUsage;
    const bool watch = call.options.isSet(QStringLiteral("watch"));
    QList<FleetTarget> targets;
    if (!ReadFleetTargets(call, fleet, targets, !watch))
        return call.Usage();
    // Watching follows a single camera, so several addresses, or targets from a list file, are a
    // usage error.
    if (watch && targets.size() != 1) {
        call.Error() << "--watch takes exactly one ADDR\n";
        return ExitUsage;
    }

    QuietMediaLog();
    FocusAuditSettings settings;
    settings.seconds = seconds;
    settings.channel = channel - 1;
    // sub is requested as the device's "Extra1" stream.
    settings.streamType =
        stream == QLatin1String("main") ? QStringLiteral("Main") : QStringLiteral("Extra1");
    settings.region = region;
    if (watch)
        return RunWatch(call, fleet, targets.first(), settings,
                        call.options.isSet(QStringLiteral("seconds")));
    const std::unique_ptr<FleetOperation> op = FocusAuditOperation(settings);

    const int precision = 5; // the precision track bar's default: the label's lower end
    // Called with each device's result; it reports the error on stderr and the measurements on
    // stdout.
    const auto row = [&](const FleetTarget& t, const FleetResult& r) {
        // An error stored in the operation's extra data comes first; otherwise a failed result's
        // text is the error, and a successful result has none.
        const QString error =
            r.extra.value(QStringLiteral("error")).toString(r.ok() ? QString() : r.text);
        if (!error.isEmpty())
            call.Error() << t.Text() << ": " << error << '\n';
        const QJsonArray focus = r.extra.value(QStringLiteral("focus")).toArray();
        if (fleet.json) {
            QJsonObject o;
            o.insert(QStringLiteral("address"), t.Text());
            o.insert(QStringLiteral("codec"), r.extra.value(QStringLiteral("codec")));
            o.insert(QStringLiteral("width"), r.extra.value(QStringLiteral("width")).toInt());
            o.insert(QStringLiteral("height"), r.extra.value(QStringLiteral("height")).toInt());
            o.insert(QStringLiteral("frames"), int(focus.size()));
            o.insert(QStringLiteral("focus"), focus);
            o.insert(QStringLiteral("outcome"), OutcomeName(r.outcome));
            o.insert(QStringLiteral("ms"), r.TotalMs());
            if (!error.isEmpty())
                o.insert(QStringLiteral("error"), error);
            call.out << QJsonDocument(o).toJson(QJsonDocument::Compact) << '\n';
            call.out.flush();
            return;
        }
        const QString codec = r.extra.value(QStringLiteral("codec")).toString();
        call.out << t.Text() << ": " << (codec.isEmpty() ? QStringLiteral("-") : codec) << ", "
                 << r.extra.value(QStringLiteral("width")).toInt() << " x "
                 << r.extra.value(QStringLiteral("height")).toInt() << ", " << focus.size()
                 << " frames\n";
        // label is fresh for each device and carries over from frame to frame, so each frame's
        // text uses the minimum, value and maximum that TakeSobelValue has left in it so far.
        VideoShared label;
        qsizetype n = 0;
        for (const QJsonValue& v : focus) {
            TakeSobelValue(label, v.toInt(), precision);
            call.out << "  " << ++n << ": "
                     << FocusLabelText(label.SobelMin, label.SobelValue, label.SobelMax) << "  ("
                     << v.toInt() << ")\n";
        }
        call.out.flush();
    };
    const FleetRunEnd end = RunFleet(call, fleet, targets, *op, row);
    // A run that did not start keeps its own status; a failed run exits 1 for a single camera and
    // 3 for several.
    if (!end.ran || end.status == ExitDone)
        return end.status;
    return targets.size() == 1 ? int(ExitRefused) : int(ExitSomeFailed);
}

const CliRegistration snapshot({
    .name = QStringLiteral("snapshot"),
    .summary = QStringLiteral("save a device's JPEG snapshot"),
    .arguments = QStringLiteral("ADDR[:PORT] FILE"),
    .description = QStringLiteral(
        "Log in to the device and save its JPEG snapshot of the channel to FILE, byte for byte "
        "as the device sent it."),
    .options = DeviceOptions() << ChannelOption(),
    .examples = {"torvin-lq-cli snapshot 192.168.1.10 door.jpg --password secret",
                 "torvin-lq-cli snapshot 192.168.1.20:34567 ch3.jpg --channel 3"},
    .run = RunSnapshot,
});

// The default for --parallel is the processor count, but at least 2.
const CliRegistration focus({
    .name = QStringLiteral("focus"),
    .summary = QStringLiteral("measure the sharpness of cameras' live video"),
    .arguments = QStringLiteral("[ADDR[:PORT]...]"),
    .description = QStringLiteral(
        "Log in to each device like the live video does, decode its stream for the given "
        "seconds and print the codec, the picture size, the number of pictures decoded and the "
        "focus measure of every picture (as the window's label shows it, and the raw value). "
        "Only whole pictures are measured: one still arriving when the seconds run out, or "
        "when the device breaks the connection, gives no value. --region X,Y,W,H measures "
        "only that rectangle of the picture (in pixels from its top left corner; the part "
        "inside the picture).\n\n"
        "Over all the cameras of an installation (--list takes a device list file as the "
        "program exports it) the ones far less sharp than the others stand out; --parallel "
        "cameras are watched at once (as many as there are processors unless given), the "
        "results still in list order. The json format prints one object per device and line "
        "with \"address\", \"codec\", \"width\", \"height\", \"frames\", \"focus\" and "
        "\"outcome\".\n\n"
        "--watch ADDR follows one camera while the lens is turned, until the tool is "
        "interrupted (or for --seconds when given): on a terminal one line rewritten in place "
        "with the value, the peak so far, the value as a share of the peak and a bar, and "
        "\"past the peak, turn back\" once the value has passed its peak and keeps falling; "
        "otherwise (or with --format json) one JSON object per measured picture with "
        "\"picture\", \"ms\", \"focus\", \"peak\", \"share\" (percent) and \"tooFar\".\n\n"
        "Exit status: 0 every camera was watched, 1 the one camera could not be, 3 some of "
        "several could not be, 2 a usage error."),
    .options = DeviceOptions()
               << ChannelOption() << ListOption()
               << FleetOptions(false, qMax(2, QThread::idealThreadCount()), false)
               << QCommandLineOption(QStringLiteral("stream"), QStringLiteral("main or sub"),
                                     QStringLiteral("STREAM"), QStringLiteral("main"))
               << QCommandLineOption(QStringLiteral("seconds"),
                                     QStringLiteral("how long to watch each device"),
                                     QStringLiteral("S"), QStringLiteral("5"))
               << QCommandLineOption(QStringLiteral("region"),
                                     QStringLiteral("measure only this rectangle of the picture"),
                                     QStringLiteral("X,Y,W,H"))
               << QCommandLineOption(QStringLiteral("watch"),
                                     QStringLiteral("follow one camera's focus as it changes"))
               << FormatOption({"text", "json"}),
    .examples = {"torvin-lq-cli focus 192.168.1.10 --seconds 3",
                 "torvin-lq-cli focus --list site.csv --stream sub --format json",
                 "torvin-lq-cli focus --watch 192.168.1.10 --region 800,300,320,240"},
    .run = RunFocus,
});

} // namespace
