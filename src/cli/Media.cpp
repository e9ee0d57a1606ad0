// snapshot and focus: the live-video code of the program, without its window.
#include "cli/DeviceCommand.h"

#include "maintenance/Snapshots.h"
#include "media/FocusMeasure.h"
#include "media/MonitorConnection.h"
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

#include <atomic>

extern "C" {
#include <libavutil/frame.h>
}

namespace {

QCommandLineOption ChannelOption() {
    return {QStringLiteral("channel"), QStringLiteral("channel, 1 = the first"),
            QStringLiteral("N"), QStringLiteral("1")};
}

struct FocusReport {
    CliDevice address;
    QString codec;
    int width = 0;
    int height = 0;
    QList<int> values;
    QString error;
};

// Logs in like the video window, then decodes for `seconds` and measures every picture.
void Probe(const MonitorTarget& target, double seconds, FocusReport& report) {
    try {
        MonitorConnection connection;
        connection.Open(target);
        VideoDecoder decoder;
        decoder.Open();
        FocusWork work;
        const auto measure = [&](const AVFrame* picture, int) {
            report.values << FocusMeasure(picture->data[0], picture->linesize[0], picture->height,
                                          work);
        };
        QElapsedTimer clock;
        clock.start();
        const qint64 until = qint64(seconds * 1000);
        const auto due = [&] { return clock.elapsed() >= until; };
        while (!due()) {
            const QByteArray payload = connection.ReadPacket(due);
            decoder.Feed(payload.constData(), payload.size(), measure);
        }
        decoder.Flush(measure);
        report.codec = decoder.CodecName();
        report.width = decoder.Width();
        report.height = decoder.Height();
        connection.Close();
    } catch (const std::exception& e) {
        report.error = ErrorText(e);
    }
}

QString AddressText(const CliDevice& a) {
    return a.host + u':' + QString::number(a.port);
}

int RunSnapshot(CliCall& call) {
    CliDevice device;
    int channel = 1;
    if (call.arguments.size() != 2)
        return call.Usage();
    if (!ReadDeviceTarget(call, device) || !call.IntOption(QStringLiteral("channel"), &channel, 1))
        return ExitUsage;
    const QString file = call.arguments.value(0);
    return WithDevice(call, device, [&](DeviceSession& s, const DeviceSession::Login&) {
        const Snapshot shot = TakeSnapshot(s, channel - 1);
        if (!shot.ret.isEmpty()) {
            call.Error() << "refused: " << Refusal(shot.ret) << '\n';
            return int(ExitRefused);
        }
        QSaveFile f(file);
        if (!f.open(QIODevice::WriteOnly) || f.write(shot.jpeg) != shot.jpeg.size() ||
            !f.commit()) {
            call.Error() << file << ": " << f.errorString() << '\n';
            return int(ExitRefused);
        }
        return int(ExitDone);
    });
}

int RunFocus(CliCall& call) {
    QString stream;
    QString format;
    int channel = 1;
    if (!call.ChoiceOption(QStringLiteral("stream"), {"main", "sub"}, &stream) ||
        !call.ChoiceOption(QStringLiteral("format"), {"text", "json"}, &format) ||
        !call.IntOption(QStringLiteral("channel"), &channel, 1))
        return ExitUsage;
    bool secondsOk = false;
    const double seconds = call.options.value(QStringLiteral("seconds")).toDouble(&secondsOk);
    if (!secondsOk || seconds <= 0 || seconds > 3600)
        return call.BadOption(QStringLiteral("seconds"));

    // The login and time-out options, the same for every device.
    CliDevice options;
    CliCall any{call.command, call.options, {QStringLiteral("0.0.0.0")}, call.out, call.err};
    if (!ReadDeviceTarget(any, options))
        return ExitUsage;
    // The devices: the addresses given, then those of the list file.
    QList<CliDevice> devices;
    if (!ReadDeviceList(call, devices))
        return ExitUsage;

    MonitorTarget base;
    base.channel = channel - 1;
    base.connectTimeout = options.connectTimeout;
    base.readTimeout = options.readTimeout;
    base.user = options.user;
    base.passHash = PasswordHash(options.password);
    base.streamType =
        stream == QLatin1String("main") ? QStringLiteral("Main") : QStringLiteral("Extra1");

    QuietMediaLog();
    // Several devices at once (each waits on its own connection), as many as there are
    // processors to decode with.
    QList<FocusReport> reports(devices.size());
    std::atomic<qsizetype> next{0};
    const int workers = int(qMin<qsizetype>(devices.size(), qMax(2, QThread::idealThreadCount())));
    QList<QThread*> threads;
    for (int w = 0; w < workers; ++w) {
        threads << QThread::create([&] {
            for (qsizetype i = next++; i < devices.size(); i = next++) {
                MonitorTarget t = base;
                t.host = devices[i].host;
                t.port = devices[i].port;
                reports[i].address = devices[i];
                Probe(t, seconds, reports[i]);
            }
        });
        threads.last()->start();
    }
    for (QThread* t : threads) {
        t->wait();
        delete t;
    }

    int status = ExitDone;
    const int precision = 5; // the precision track bar's default: the label's lower end
    for (const FocusReport& r : reports) {
        if (!r.error.isEmpty()) {
            call.Error() << AddressText(r.address) << ": " << r.error << '\n';
            status = ExitRefused;
        }
        if (format == QLatin1String("json")) {
            QJsonObject o;
            o.insert(QStringLiteral("address"), AddressText(r.address));
            o.insert(QStringLiteral("codec"), r.codec);
            o.insert(QStringLiteral("width"), r.width);
            o.insert(QStringLiteral("height"), r.height);
            o.insert(QStringLiteral("frames"), int(r.values.size()));
            QJsonArray values;
            for (int v : r.values)
                values.append(v);
            o.insert(QStringLiteral("focus"), values);
            if (!r.error.isEmpty())
                o.insert(QStringLiteral("error"), r.error);
            call.out << QJsonDocument(o).toJson(QJsonDocument::Compact) << '\n';
            continue;
        }
        call.out << AddressText(r.address) << ": "
                 << (r.codec.isEmpty() ? QStringLiteral("-") : r.codec) << ", " << r.width << " x "
                 << r.height << ", " << r.values.size() << " frames\n";
        VideoShared label;
        for (qsizetype i = 0; i < r.values.size(); ++i) {
            TakeSobelValue(label, r.values[i], precision);
            call.out << "  " << (i + 1) << ": "
                     << FocusLabelText(label.SobelMin, label.SobelValue, label.SobelMax) << "  ("
                     << r.values[i] << ")\n";
        }
    }
    return status;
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

const CliRegistration focus({
    .name = QStringLiteral("focus"),
    .summary = QStringLiteral("measure the sharpness of cameras' live video"),
    .arguments = QStringLiteral("[ADDR[:PORT]...]"),
    .description = QStringLiteral(
        "Log in to each device like the live video does, decode its stream for the given "
        "seconds and print the codec, the picture size, the number of pictures decoded and the "
        "focus measure of every picture (as the window's label shows it, and the raw value).\n\n"
        "Over all the cameras of an installation (--list takes a device list file as the "
        "program exports it) the ones far less sharp than the others stand out. The json format "
        "prints one object per device and line with \"address\", \"codec\", \"width\", "
        "\"height\", \"frames\" and \"focus\"."),
    .options = DeviceOptions()
               << ChannelOption()
               << QCommandLineOption(QStringLiteral("list"),
                                     QStringLiteral("a device list file of further "
                                                    "devices"),
                                     QStringLiteral("FILE"))
               << QCommandLineOption(QStringLiteral("stream"), QStringLiteral("main or sub"),
                                     QStringLiteral("STREAM"), QStringLiteral("main"))
               << QCommandLineOption(QStringLiteral("seconds"),
                                     QStringLiteral("how long to watch each device"),
                                     QStringLiteral("S"), QStringLiteral("5"))
               << FormatOption({"text", "json"}),
    .examples = {"torvin-lq-cli focus 192.168.1.10 --seconds 3",
                 "torvin-lq-cli focus --list site.csv --stream sub --format json"},
    .run = RunFocus,
});

} // namespace
