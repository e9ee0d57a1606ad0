// The devsim program as a test or a demonstration starts it: command line, start-up
// lines, the request log file, and its refusal to leave loopback outside a namespace.
#include "DevsimTestSupport.h"
#include "SimClient.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace {

// One start-up line as parsed: the device kind, its address and the TCP port it reports. Tests
// connect to that parsed port, so a description with tcp=0 still gives a port to use.
struct Started {
    QString kind, address;
    quint16 port = 0;
};

// Runs devsim and reads its start-up lines up to "devsim: ready".
QList<Started> Launch(QProcess& p, const QStringList& args) {
    // DEVSIM_PROGRAM is a compile-time path to the built program. Arguments are passed as given,
    // so each --device and --fault value is one list element.
    p.start(QStringLiteral(DEVSIM_PROGRAM), args);
    QList<Started> out;
    // Only lines of the form "devsim: <kind> <address> tcp <port> " match, with a space after the
    // port. Lines of any other shape, including the final ready line, add no device.
    static const QRegularExpression line(QStringLiteral("^devsim: (\\S+) (\\S+) tcp (\\d+) "));
    QByteArray text;
    // Output is gathered until the ready line appears, or until 5 s pass with nothing new. A
    // program that exits early or never gets ready leaves a short list, so the callers' size
    // checks fail instead of hanging.
    while (!text.contains("devsim: ready") && p.waitForReadyRead(5000))
        text += p.readAllStandardOutput();
    // The text is split only after all reads, so a start-up line that arrived in two pieces is
    // parsed whole.
    for (const QString& l : QString::fromUtf8(text).split('\n')) {
        const QRegularExpressionMatch m = line.match(l);
        if (m.hasMatch())
            out << Started{m.captured(1), m.captured(2), quint16(m.captured(3).toUInt())};
    }
    return out;
}

} // namespace

class TestDevsimProgram : public QObject {
    Q_OBJECT

private slots:
    void servesDevicesAndLogsRequests() {
        QTemporaryDir dir;
        const QString log = dir.filePath("requests.jsonl");
        QProcess p;
        const QList<Started> devices = Launch(
            p, {"--log", log, "--device", "camera,ip=127.0.0.31,tcp=0,pass=x1", "--device",
                "nvr4,ip=127.0.0.32,tcp=0,user=installer", "--fault", "refuse=NetWork.PMS:107"});
        QCOMPARE(devices.size(), 2);
        QCOMPARE(devices[1].kind, QString("nvr4"));

        SimClient cam, nvr;
        QVERIFY(cam.connectTo(QHostAddress(devices[0].address), devices[0].port));
        QVERIFY(nvr.connectTo(QHostAddress(devices[1].address), devices[1].port));
        QCOMPARE(SimClient::Ret(cam.login("admin", "x1")), QString("100"));
        QCOMPARE(SimClient::Ret(cam.get("NetWork.PMS")), QString("100"));
        // With user=installer the recorder refuses admin (106) and accepts installer with an empty
        // password.
        QCOMPARE(SimClient::Ret(nvr.login("admin", "")), QString("106"));
        QCOMPARE(SimClient::Ret(nvr.login("installer", "")), QString("100"));
        QCOMPARE(SimClient::Ret(nvr.get("NetWork.PMS")), QString("107")); // its own fault only

        // The log file is read only after the process has ended, so every request it logged is
        // there to read.
        p.terminate();
        QVERIFY(p.waitForFinished(5000));
        const QList<QJsonObject> lines = devsim::RequestLog::ReadFile(log);
        // Each entry becomes "<id> <name> <ret>", in arrival order across both devices.
        QCOMPARE(Trail(lines),
                 QStringList({"E803 Login 100", "1204 NetWork.PMS 100", "E803 Login 106",
                              "E803 Login 100", "1204 NetWork.PMS 107"}));
        const QJsonObject first = lines.first();
        QCOMPARE(first.value("device").toString(), QString("127.0.0.31"));
        QCOMPARE(first.value("transport").toString(), QString("tcp"));
        QCOMPARE(first.value("id").toInt(), 1000);
        // The logged login carries PasswordHash("x1"), not the plain password from the
        // description.
        QVERIFY(first.value("json").toString().contains("\"PassWord\" : \"" + PasswordHash("x1")));
        // "bytes" is the size of the logged JSON text in UTF-8 bytes.
        QCOMPARE(first.value("bytes").toInt(), first.value("json").toString().toUtf8().size());
        QVERIFY(QDateTime::fromString(first.value("time").toString(), Qt::ISODateWithMs).isValid());
    }

    // count= stands for many devices at consecutive host addresses, with the faults after it.
    void manyDevicesFromOneDescription() {
        QProcess p;
        const QList<Started> devices =
            Launch(p, {"--device", "camera,ip=127.0.0.254,count=3,tcp=0,pass=p1", "--fault",
                       "refuse=NetWork.PMS:107", "--device", "nvr4,ip=127.0.1.9,tcp=0"});
        QCOMPARE(devices.size(), 4);
        QStringList addresses;
        for (const Started& d : devices)
            addresses << d.address;
        QCOMPARE(addresses, QStringList({"127.0.0.254", "127.0.1.1", "127.0.1.2", "127.0.1.9"}));
        for (int i = 0; i < devices.size(); ++i) {
            SimClient c;
            QVERIFY(c.connectTo(QHostAddress(devices[i].address), devices[i].port));
            const bool camera = i < 3;
            QCOMPARE(SimClient::Ret(c.login("admin", camera ? "p1" : "")), QString("100"));
            QCOMPARE(SimClient::Ret(c.get("NetWork.PMS")), QString(camera ? "107" : "100"));
            // Each takes its identity and gateway from its own address.
            const QString net = c.get("NetWork.NetCommon");
            const QStringList host = devices[i].address.split('.');
            QCOMPARE(JsonField(net, {}, {}, "MAC", {}),
                     QString("02:54:4c:00:%1:%2")
                         .arg(host[2].toInt(), 2, 16, QChar('0'))
                         .arg(host[3].toInt(), 2, 16, QChar('0')));
            // The gateway is the first three octets followed by .1. The device sends it in hex
            // form, and HexToIP turns it back into dotted text.
            QCOMPARE(HexToIP(JsonField(net, {}, {}, "GateWay", {})),
                     QStringList({host[0], host[1], host[2], "1"}).join('.'));
        }
        p.terminate();
        QVERIFY(p.waitForFinished(5000));
    }

    void commandLineErrors_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("message");
        // Each row gives bad arguments and a piece of text that stderr must contain.
        QTest::newRow("no device") << QStringList{"--log", "x"} << "no --device given";
        QTest::newRow("unknown kind") << QStringList{"--device", "dvr8"} << "unknown device kind";
        QTest::newRow("unknown key")
            << QStringList{"--device", "camera,colour=red"} << "unknown device key 'colour'";
        QTest::newRow("bad fault") << QStringList{"--device", "camera", "--fault", "refuse=X"}
                                   << "bad value for fault 'refuse'";
        QTest::newRow("no devices")
            << QStringList{"--device", "camera,count=0"} << "bad value for 'count'";
        QTest::newRow("one MAC for many")
            << QStringList{"--device", "camera,count=2,mac=02:54:4c:00:00:99"}
            << "mac= and sn= name one device";
        QTest::newRow("past the last loopback address")
            << QStringList{"--device", "camera,ip=127.255.255.250,count=6"}
            << "6 devices from 127.255.255.250 run past 127.255.255.254";
        // Checked before any socket is opened: nothing is sent anywhere.
        QTest::newRow("real network outside a namespace")
            << QStringList{"--device", "camera,ip=10.78.0.2"} << "scripts/netns-run";
    }
    void commandLineErrors() {
        QFETCH(QStringList, args);
        QFETCH(QString, message);
        // Inside a private network namespace the address is accepted, so that row has nothing to
        // check there.
        if (QTest::currentDataTag() == QLatin1String("real network outside a namespace") &&
            devsim::InPrivateNetworkNamespace())
            QSKIP("runs inside a private network namespace, where such addresses are allowed");
        QProcess p;
        p.start(QStringLiteral(DEVSIM_PROGRAM), args);
        // Every bad command line must end the program by itself, with exit code 2, before anything
        // is served.
        QVERIFY(p.waitForFinished(5000));
        QCOMPARE(p.exitCode(), 2);
        const QString err = QString::fromUtf8(p.readAllStandardError());
        // On failure the whole of stderr is printed, so the actual message can be seen.
        QVERIFY2(err.contains(message), qPrintable(err));
    }

    void help() {
        QProcess p;
        p.start(QStringLiteral(DEVSIM_PROGRAM), {"--help"});
        QVERIFY(p.waitForFinished(5000));
        QCOMPARE(p.exitCode(), 0);
        const QString out = QString::fromUtf8(p.readAllStandardOutput());
        // Help must name the three options and the fault kinds drop-after and wrong-version.
        for (const char* word : {"--device", "--fault", "--log", "drop-after", "wrong-version"})
            QVERIFY2(out.contains(word), word);
    }
};

// This builds a QCoreApplication without a GUI and runs each private slot as a test.
QTEST_GUILESS_MAIN(TestDevsimProgram)
#include "tst_devsim_program.moc"
