// snapshot and focus: the live-video code of the program, without its window.
#include "Cli.h"

#include "DeviceSession.h"
#include "FocusMeasure.h"
#include "ListFile.h"
#include "MonitorConnection.h"
#include "PasswordHash.h"
#include "Snapshots.h"
#include "VideoDecoder.h"
#include "VideoShared.h"

#include <QCommandLineParser>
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

struct Address {
    QString host;
    quint16 port = 34567;
};

bool ParseAddress(const QString& text, Address& a) {
    a.host = text.section(u':', 0, 0);
    if (a.host.isEmpty())
        return false;
    if (!text.contains(u':'))
        return true;
    bool ok = false;
    const uint port = text.section(u':', 1).toUInt(&ok);
    a.port = quint16(port);
    return ok && port > 0 && port <= 65535;
}

// The options every media command shares.
void AddCommon(QCommandLineParser& p) {
    p.addOption({"user", "User name (default admin).", "U", "admin"});
    p.addOption({"password", "Password (default empty).", "P"});
    p.addOption({"channel", "Channel, 1 = first (default 1).", "N", "1"});
    p.addOption({"connect-timeout", "Connect time-out in ms (default 3000).", "MS", "3000"});
    p.addOption({"read-timeout", "Read time-out in ms (default 3000).", "MS", "3000"});
    p.addHelpOption();
}

// Parses; -1 to go on, else the exit status (after the help, or a bad option's reason).
int ParseArgs(QCommandLineParser& p, const QString& command, const QStringList& args,
              QTextStream& out, QTextStream& err) {
    if (!p.parse(QStringList{QStringLiteral("torvin-lq-cli ") + command} + args)) {
        err << "torvin-lq-cli " << command << ": " << p.errorText() << '\n';
        return 2;
    }
    if (p.isSet(QStringLiteral("help"))) {
        out << p.helpText();
        return 0;
    }
    return -1;
}

bool IntOption(const QCommandLineParser& p, const char* name, int min, int max, int& out,
               const QString& command, QTextStream& err) {
    bool ok = false;
    const int v = p.value(QString::fromLatin1(name)).toInt(&ok);
    if (!ok || v < min || v > max) {
        err << "torvin-lq-cli " << command << ": bad --" << name << " '"
            << p.value(QString::fromLatin1(name)) << "'\n";
        return false;
    }
    out = v;
    return true;
}

struct FocusReport {
    Address address;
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

QString AddressText(const Address& a) {
    return a.host + u':' + QString::number(a.port);
}

} // namespace

int RunSnapshot(const QStringList& args, QTextStream& out, QTextStream& err) {
    const QString command = QStringLiteral("snapshot");
    QCommandLineParser p;
    p.setApplicationDescription(
        QStringLiteral("Saves the device's JPEG snapshot of a channel to FILE, as sent."));
    p.addPositionalArgument(QStringLiteral("ADDR[:PORT]"), QStringLiteral("The device."));
    p.addPositionalArgument(QStringLiteral("FILE"), QStringLiteral("Where the JPEG goes."));
    AddCommon(p);
    if (const int done = ParseArgs(p, command, args, out, err); done >= 0)
        return done;
    Address a;
    int channel = 1;
    int connectTimeout = 0;
    int readTimeout = 0;
    if (p.positionalArguments().size() != 2 || !ParseAddress(p.positionalArguments()[0], a)) {
        err << "torvin-lq-cli snapshot: usage: snapshot ADDR[:PORT] FILE [--channel N]\n";
        return 2;
    }
    if (!IntOption(p, "channel", 1, 1024, channel, command, err) ||
        !IntOption(p, "connect-timeout", 1, 600000, connectTimeout, command, err) ||
        !IntOption(p, "read-timeout", 1, 600000, readTimeout, command, err))
        return 2;
    const QString file = p.positionalArguments()[1];
    DeviceSession s;
    try {
        QString error;
        if (!s.Connect(a.host, a.port, connectTimeout, readTimeout, &error)) {
            err << "torvin-lq-cli snapshot: cannot connect to " << AddressText(a) << ": " << error
                << '\n';
            return 1;
        }
        const DeviceSession::Login login =
            s.LogIn(p.value(QStringLiteral("user")), p.value(QStringLiteral("password")));
        if (login.ret != QLatin1String("100")) {
            err << "torvin-lq-cli snapshot: login refused: " << Refusal(login.ret) << '\n';
            return 1;
        }
        s.SetSessionId(login.sessionId);
        const Snapshot shot = TakeSnapshot(s, channel - 1);
        s.Disconnect();
        if (!shot.ret.isEmpty()) {
            err << "torvin-lq-cli snapshot: refused: " << Refusal(shot.ret) << '\n';
            return 1;
        }
        QSaveFile f(file);
        if (!f.open(QIODevice::WriteOnly) || f.write(shot.jpeg) != shot.jpeg.size() ||
            !f.commit()) {
            err << "torvin-lq-cli snapshot: " << file << ": " << f.errorString() << '\n';
            return 1;
        }
        return 0;
    } catch (const std::exception& e) {
        err << "torvin-lq-cli snapshot: " << ErrorText(e) << '\n';
        return 1;
    }
}

int RunFocus(const QStringList& args, QTextStream& out, QTextStream& err) {
    const QString command = QStringLiteral("focus");
    QCommandLineParser p;
    p.setApplicationDescription(QStringLiteral(
        "Watches each device's live video for a few seconds and prints the focus measure of "
        "every picture. Over many cameras it is a focus audit: the blurred ones stand out."));
    p.addPositionalArgument(QStringLiteral("ADDR[:PORT]..."), QStringLiteral("The devices."));
    p.addOption(
        {"list", "A device list file (as the program exports it) of further devices.", "FILE"});
    p.addOption({"stream", "main or sub (default main).", "STREAM", "main"});
    p.addOption({"seconds", "How long to watch each device (default 5).", "S", "5"});
    p.addOption({"format", "text or json (one object per device and line).", "FORMAT", "text"});
    AddCommon(p);
    if (const int done = ParseArgs(p, command, args, out, err); done >= 0)
        return done;
    QList<Address> devices;
    for (const QString& t : p.positionalArguments()) {
        Address a;
        if (!ParseAddress(t, a)) {
            err << "torvin-lq-cli focus: bad address '" << t << "'\n";
            return 2;
        }
        devices << a;
    }
    if (p.isSet(QStringLiteral("list"))) {
        const ListFile::Loaded list = ListFile::Read(p.value(QStringLiteral("list")));
        if (!list.exists || !list.error.isEmpty()) {
            err << "torvin-lq-cli focus: " << p.value(QStringLiteral("list")) << ": "
                << (list.exists ? list.error : QStringLiteral("no such file")) << '\n';
            return 2;
        }
        for (const DeviceRow& row : list.rows) {
            Address a;
            if (!ParseAddress(row.ip + u':' + row.port, a)) {
                err << "torvin-lq-cli focus: bad address '" << row.ip << ':' << row.port
                    << "' in the list\n";
                return 2;
            }
            devices << a;
        }
    }
    const QString stream = p.value(QStringLiteral("stream"));
    const QString format = p.value(QStringLiteral("format"));
    bool secondsOk = false;
    const double seconds = p.value(QStringLiteral("seconds")).toDouble(&secondsOk);
    MonitorTarget base;
    int connectTimeout = 0;
    int readTimeout = 0;
    if (devices.isEmpty() || (stream != QLatin1String("main") && stream != QLatin1String("sub")) ||
        (format != QLatin1String("text") && format != QLatin1String("json")) || !secondsOk ||
        seconds <= 0 || seconds > 3600 ||
        !IntOption(p, "channel", 1, 1024, base.channel, command, err) ||
        !IntOption(p, "connect-timeout", 1, 600000, connectTimeout, command, err) ||
        !IntOption(p, "read-timeout", 1, 600000, readTimeout, command, err)) {
        err << "torvin-lq-cli focus: usage: focus ADDR[:PORT]... [--list FILE] [--channel N] "
               "[--stream main|sub] [--seconds S] [--format text|json]\n";
        return 2;
    }
    base.channel -= 1;
    base.connectTimeout = connectTimeout;
    base.readTimeout = readTimeout;
    base.user = p.value(QStringLiteral("user"));
    base.passHash = PasswordHash(p.value(QStringLiteral("password")));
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

    int status = 0;
    const int precision = 5; // the precision track bar's default: the label's lower end
    for (const FocusReport& r : reports) {
        if (!r.error.isEmpty()) {
            err << "torvin-lq-cli focus: " << AddressText(r.address) << ": " << r.error << '\n';
            status = 1;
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
            out << QJsonDocument(o).toJson(QJsonDocument::Compact) << '\n';
            continue;
        }
        out << AddressText(r.address) << ": " << (r.codec.isEmpty() ? QStringLiteral("-") : r.codec)
            << ", " << r.width << " x " << r.height << ", " << r.values.size() << " frames\n";
        VideoShared label;
        for (qsizetype i = 0; i < r.values.size(); ++i) {
            TakeSobelValue(label, r.values[i], precision);
            out << "  " << (i + 1) << ": "
                << FocusLabelText(label.SobelMin, label.SobelValue, label.SobelMax) << "  ("
                << r.values[i] << ")\n";
        }
    }
    return status;
}
