// bench_firmware: how fast the program's firmware upload runs against a bare loop of
// the same exchanges over one socket (32 KiB chunk out, the short reply back).
//
//   bench_firmware [--size MIB] [--runs N]
//       starts a simulated camera in this process and times both, alternating, N times each;
//       prints every run and the medians.
//   bench_firmware --mode program|raw --target HOST:PORT --file FILE [--runs N]
//       only one of them, against a simulator that runs elsewhere (devsim with
//       "--fault upgrade-interval=0").
#include "Simulator.h"
#include "maintenance/Firmware.h"
#include "protocol/Errors.h"
#include "protocol/Packet.h"
#include "protocol/PasswordHash.h"
#include "protocol/RetCode.h"
#include "session/DeviceSession.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTextStream>
#include <QtEndian>

#include <algorithm>
#include <cstdio>

namespace {

// Where the runs connect: the in-process simulator's device, or the --target text split by
// ParseTarget, which refuses an empty host or port 0.
struct Target {
    QString host;
    quint16 port = 0;
};

// Prints the reason to standard error under the program's name and exits with status 1; being
// noreturn, it can stand where a caller would otherwise need a value to return.
[[noreturn]] void Fail(const QString& why) {
    QTextStream(stderr) << "bench_firmware: " << why << '\n';
    std::exit(1);
}

// The program: one session, the upload as the window and the command-line tool run it.
double ProgramRun(const Target& t, const QString& path) {
    // Each run opens a new session and logs in as admin with an empty password, so connecting and
    // logging in stay outside the measured interval, which begins only once the file is open.
    DeviceSession s;
    try {
        s.Connect(t.host, t.port, 3000, 30000);
    } catch (const SocketError& e) {
        Fail(e.message());
    }
    if (!IsSuccess(OpenLogin(s, QStringLiteral("admin"), QString()).ret))
        Fail(QStringLiteral("login refused"));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        Fail(file.errorString());
    QElapsedTimer clock;
    clock.start();
    // An empty string from UploadFirmware is taken as the device accepting the image; any other
    // text is printed as the Ret code it refused with.
    if (const QString refused = UploadFirmware(s, file, {}); !refused.isEmpty())
        Fail(QStringLiteral("the device refused the firmware (Ret %1)").arg(refused));
    // The time is taken before waiting for the end report, so the device's reports are not
    // counted; 515 is the final code the in-process simulator is set to report by its
    // upgrade-reports fault.
    const double seconds = clock.nsecsElapsed() / 1e9;
    if (AwaitUpgradeEnd(s, {}) != 515)
        Fail(QStringLiteral("the device did not report success"));
    s.Disconnect();
    return seconds;
}

// The bare loop: hand-made headers, one write and one read per exchange, nothing else.
class RawLink {
public:
    // Connects synchronously and ends the bench after 3 seconds without a connection.
    explicit RawLink(const Target& t) {
        m_socket.connectToHost(t.host, t.port);
        if (!m_socket.waitForConnected(3000))
            Fail(m_socket.errorString());
    }
    QByteArray Exchange(quint16 id, quint32 sequence, quint8 end, const QByteArray& payload) {
        // Header and payload in one write: two would meet the peer's delayed ACK.
        m_packet.resize(Packet::HeaderSize + payload.size());
        // The header is built in the reused m_packet buffer: byte 0 is 0xFF, the session id is at
        // offset 4, the sequence at 8, the end flag at 13, the message id at 14 and the payload
        // length at 16, all little-endian. Zeroing it first keeps the unset bytes at zero even
        // though the buffer still holds the previous packet.
        char* header = m_packet.data();
        std::fill(header, header + Packet::HeaderSize, '\0');
        header[0] = char(0xFF);
        qToLittleEndian<quint32>(m_session, header + 4);
        qToLittleEndian<quint32>(sequence, header + 8);
        header[13] = char(end);
        qToLittleEndian<quint16>(id, header + 14);
        qToLittleEndian<quint32>(quint32(payload.size()), header + 16);
        std::copy(payload.begin(), payload.end(), header + Packet::HeaderSize);
        m_socket.write(m_packet);
        m_socket.flush();
        // The whole reply is read before returning: first the header, then a payload whose length
        // sits at offset 16. Each exchange is therefore one full round trip, and the next chunk is
        // never sent early.
        const QByteArray reply = Read(Packet::HeaderSize);
        return Read(qFromLittleEndian<quint32>(reply.constData() + 16));
    }
    // Blocks until n bytes are buffered; 30 seconds without new data ends the bench.
    QByteArray Read(qint64 n) {
        while (m_socket.bytesAvailable() < n)
            if (!m_socket.waitForReadyRead(30000))
                Fail(QStringLiteral("raw loop: no reply"));
        return m_socket.read(n);
    }
    void LogIn() {
        const QByteArray reply = Exchange(
            1000, 0, 0, LoginText(PasswordHash(QString()), QStringLiteral("admin")).toUtf8());
        // Before login the session field and the sequence are both 0. The match starts at the
        // opening quote of the key, so 15 characters on is the "0x" of the value. Ten characters
        // keep "0x" and eight hex digits, the form UpgradeStartText is given, and the number after
        // "0x" goes into every later header.
        const qsizetype at = reply.indexOf("\"SessionID\" : \"0x");
        if (at < 0)
            Fail(QStringLiteral("raw loop: login refused"));
        m_sessionText = QString::fromLatin1(reply.mid(at + 15, 10));
        m_session = m_sessionText.mid(2).toUInt(nullptr, 16);
    }
    // Reads the device's reports until the end report.
    void DrainReports() {
        // Each report's body is read and dropped; a 30-second silence inside Read ends the bench
        // rather than this loop.
        for (;;) {
            const QByteArray h = Read(Packet::HeaderSize);
            Read(qFromLittleEndian<quint32>(h.constData() + 16));
            if (qFromLittleEndian<quint16>(h.constData() + 14) == MsgCode::UpgradeEnd)
                return;
        }
    }
    QString SessionText() const { return m_sessionText; }

private:
    QTcpSocket m_socket;
    QByteArray m_packet;
    quint32 m_session = 0;
    QString m_sessionText;
};

// Times the start request (1520), the chunks (1522) numbered from sequence 0, and a closing empty
// 1522 with the end flag set whose sequence is the chunk count. With 32 KiB chunks a 16 MiB image
// sends sequences 0 to 511, then the end at 512.
double RawRun(const Target& t, const QByteArray& firmware) {
    RawLink link(t);
    link.LogIn();
    const QByteArray start = UpgradeStartText(link.SessionText()).toUtf8();
    QElapsedTimer clock;
    clock.start();
    link.Exchange(1520, 0, 0, start);
    quint32 n = 0;
    for (qsizetype at = 0; at < firmware.size(); at += FirmwareChunkSize)
        link.Exchange(1522, n++, 0, firmware.mid(at, FirmwareChunkSize));
    link.Exchange(1522, n, 1, QByteArray());
    const double seconds = clock.nsecsElapsed() / 1e9;
    // The reports are read after the clock stops, so the device has finished this upgrade before
    // the next run connects.
    link.DrainReports();
    return seconds;
}

// Sorts its own copy; an even count averages the middle two, so {3, 1, 4, 2} gives 2.5. Callers
// pass only non-empty lists.
double Median(QList<double> v) {
    std::sort(v.begin(), v.end());
    const qsizetype n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

Target ParseTarget(const QString& text) {
    Target t;
    t.host = text.section(u':', 0, 0);
    t.port = quint16(text.section(u':', 1).toUInt());
    if (t.host.isEmpty() || t.port == 0)
        Fail(QStringLiteral("bad --target '%1'").arg(text));
    return t;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    int sizeMiB = 16;
    int runs = 7;
    QString mode = QStringLiteral("both");
    QString target;
    QString file;
    // Options come in key and value pairs; a last word with no value after it is not read.
    for (int i = 0; i + 1 < args.size(); i += 2) {
        const QString& key = args[i];
        const QString& value = args[i + 1];
        if (key == QLatin1String("--size"))
            sizeMiB = value.toInt();
        else if (key == QLatin1String("--runs"))
            runs = value.toInt();
        else if (key == QLatin1String("--mode"))
            mode = value;
        else if (key == QLatin1String("--target"))
            target = value;
        else if (key == QLatin1String("--file"))
            file = value;
        else
            Fail(QStringLiteral("unknown option %1").arg(key));
    }
    if (sizeMiB <= 0 || runs <= 0 ||
        (mode != QLatin1String("both") && mode != QLatin1String("program") &&
         mode != QLatin1String("raw")))
        Fail(QStringLiteral("bad arguments"));

    QTextStream out(stdout);
    QTemporaryDir dir;
    devsim::Simulator sim;
    Target t;
    // Without --target, one simulated camera runs inside this process, its upgrade faults set so
    // that ProgramRun's wait for 515 can succeed.
    if (target.isEmpty()) {
        devsim::DeviceSetup setup;
        QString error;
        if (!devsim::ParseDeviceSetup(QStringLiteral("camera,ip=127.0.0.200,tcp=0"), setup, &error))
            Fail(error);
        const int d = sim.addDevice(setup, &error);
        if (d < 0)
            Fail(error);
        devsim::Faults faults;
        devsim::ParseFaults(QStringLiteral("upgrade-reports=100:515,upgrade-interval=0"), faults,
                            &error);
        sim.device(d).setFaults(faults);
        if (!sim.start(&error))
            Fail(error);
        t = {sim.device(d).address().toString(), sim.device(d).tcpPort()};
    } else {
        t = ParseTarget(target);
    }
    if (file.isEmpty()) {
        file = dir.filePath(QStringLiteral("firmware.bin"));
        // Without --file, sizeMiB of pseudo-random bytes from the fixed seed 7 are written, so
        // every invocation uploads the same content; a whole number of MiB divides exactly into
        // the 32-bit words fillRange writes.
        QByteArray bytes(qsizetype(sizeMiB) * 1024 * 1024, Qt::Uninitialized);
        QRandomGenerator gen(7);
        gen.fillRange(reinterpret_cast<quint32*>(bytes.data()), bytes.size() / 4);
        QFile f(file);
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
            Fail(f.errorString());
    }
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        Fail(f.errorString());
    // The raw loop sends these bytes from memory, while each program run reads the file through
    // UploadFirmware.
    const QByteArray firmware = f.readAll();
    const double mib = firmware.size() / (1024.0 * 1024.0);

    QList<double> program, raw;
    // The two kinds take turns within each run, so a slow spell on the machine touches both rather
    // than one.
    for (int i = 0; i < runs; ++i) {
        if (mode != QLatin1String("raw"))
            program << ProgramRun(t, file);
        if (mode != QLatin1String("program"))
            raw << RawRun(t, firmware);
        out << "run " << i + 1;
        if (!program.isEmpty())
            out << "  program " << QString::number(program.last() * 1000, 'f', 1) << " ms";
        if (!raw.isEmpty())
            out << "  raw " << QString::number(raw.last() * 1000, 'f', 1) << " ms";
        out << '\n';
        out.flush();
    }
    // Chunks are counted rounding up, so a final partial chunk is still one exchange.
    out << QString::number(mib, 'f', 1) << " MiB in "
        << (firmware.size() + FirmwareChunkSize - 1) / FirmwareChunkSize << " chunks of "
        << FirmwareChunkSize << " bytes, " << runs << " runs each\n";
    if (!program.isEmpty())
        out << "program: median " << QString::number(Median(program) * 1000, 'f', 1) << " ms, "
            << QString::number(mib / Median(program), 'f', 1) << " MiB/s\n";
    if (!raw.isEmpty())
        out << "raw:     median " << QString::number(Median(raw) * 1000, 'f', 1) << " ms, "
            << QString::number(mib / Median(raw), 'f', 1) << " MiB/s\n";
    // Since speed is MiB over median time, raw time over program time gives the program's speed as
    // a fraction of the raw loop's.
    if (!program.isEmpty() && !raw.isEmpty())
        out << "program speed / raw speed: "
            << QString::number(Median(raw) / Median(program), 'f', 3) << '\n';
    return 0;
}
