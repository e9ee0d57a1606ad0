// Each fault switch of the simulated device does what it says, seen from the wire and
// from the program's own exchange.
#include "DevsimTestSupport.h"
#include "SimClient.h"
#include "protocol/Packet.h"

#include <QElapsedTimer>
#include <QTest>
#include <QtEndian>

using devsim::Simulator;

namespace {

// The single device every test here adds, always at index 0 of a fresh simulator; the tests never
// hard-code its port and read it back with tcpPort() instead.
const char* const Device = "camera,ip=127.0.0.26,tcp=0";

// Faults are set before start(), so the very first connection already meets them. On failure the
// simulator's error goes to the log and false is returned, so the calling QVERIFY fails with the
// reason visible.
bool Start(Simulator& sim, const QString& faults) {
    const int d = AddDevice(sim, Device);
    sim.device(d).setFaults(FaultsOf(faults));
    QString error;
    if (sim.start(&error))
        return true;
    qWarning("%s", qPrintable(error));
    return false;
}

// Reads until n bytes are in hand or a two-second wait brings nothing more, so the result can be
// shorter than n. Each read asks only for what is still missing (n=20, 12 received, next read asks
// for 8), so bytes past n stay in the socket.
QByteArray ReadRaw(QTcpSocket& s, qint64 n) {
    QByteArray out;
    while (out.size() < n && (s.bytesAvailable() || s.waitForReadyRead(2000)))
        out += s.read(n - out.size());
    return out;
}

} // namespace

class TestDevsimFaults : public QObject {
    Q_OBJECT

private slots:
    // A "refuse=Name:Ret" switch makes the device answer that one section with the given Ret;
    // every other section, like Camera.ClearFog here, is still answered with 100.
    void refuse() {
        Simulator sim;
        QVERIFY(Start(sim, "refuse=Camera.Param.[0]:107,refuse=General.Location:603"));
        SimClient c;
        QVERIFY(c.connectTo(sim.device(0)));
        QCOMPARE(SimClient::Ret(c.login("admin", "")), QString("100"));
        QCOMPARE(SimClient::Ret(c.get("Camera.Param.[0]")), QString("107"));
        QCOMPARE(SimClient::Ret(c.get("Camera.ClearFog")), QString("100"));
        // 603 is "stored, restart me": the device keeps the value all the same.
        QString kept = "\"General.Location\" : " + sim.device(0).section("General.Location");
        JsonFieldSet(kept, {}, {}, "VideoFormat", "NTSC");
        QCOMPARE(SimClient::Ret(c.set("General.Location", kept)), QString("603"));
        QCOMPARE(JsonField(sim.device(0).section("General.Location"), {}, {}, "VideoFormat", {}),
                 QString("NTSC"));
        // Switches change while the device runs.
        sim.device(0).setFaults({});
        QCOMPARE(SimClient::Ret(c.get("Camera.Param.[0]")), QString("100"));
    }

    // With drop-after=2 the login and the keep-alive are served; the third request closes the
    // connection, which the exchange reports as ExchangeError. QTRY_COMPARE then waits for the
    // socket to notice the close.
    void dropAfter() {
        Simulator sim;
        QVERIFY(Start(sim, "drop-after=2"));
        SimClient c;
        QVERIFY(c.connectTo(sim.device(0)));
        QCOMPARE(SimClient::Ret(c.login("admin", "")), QString("100"));
        QCOMPARE(SimClient::Ret(c.keepAlive()), QString("100"));
        QVERIFY_THROWS_EXCEPTION(ExchangeError, c.get("Camera.ClearFog"));
        QTRY_COMPARE(c.socket.state(), QAbstractSocket::UnconnectedState);
        QCOMPARE(Trail(sim.log().entries()).last(), QString("1204 Camera.ClearFog fault:drop"));
        // The count is per connection: a new one is served again.
        SimClient again;
        QVERIFY(again.connectTo(sim.device(0)));
        QCOMPARE(SimClient::Ret(again.login("admin", "")), QString("100"));
    }

    // delay=400 holds every reply back about 400 ms: a client whose read time-out is 3000 ms gets
    // it and measures at least that long, while one with 150 ms gives up first.
    void delay() {
        Simulator sim;
        QVERIFY(Start(sim, "delay=400"));
        SimClient patient;
        QVERIFY(patient.connectTo(sim.device(0), 3000));
        QElapsedTimer clock;
        clock.start();
        QCOMPARE(SimClient::Ret(patient.login("admin", "")), QString("100"));
        QVERIFY2(clock.elapsed() >= 400, qPrintable(QString::number(clock.elapsed())));
        SimClient hasty;
        QVERIFY(hasty.connectTo(sim.device(0), 150));
        QVERIFY_THROWS_EXCEPTION(ExchangeError, hasty.login("admin", ""));
    }

    // Requests that get no usable answer end in the exchange's time-out.
    void unanswered_data() {
        // loginAnswered tells whether the fault also hits the login: only "silent=KeepAlive" names
        // a single request, so only that row gets past login.
        QTest::addColumn<QString>("faults");
        QTest::addColumn<bool>("loginAnswered");
        QTest::newRow("silent") << "silent" << false;
        QTest::newRow("silent to one name") << "silent=KeepAlive" << true;
        QTest::newRow("reply with wrong version bytes") << "wrong-version=reply" << false;
    }
    void unanswered() {
        QFETCH(QString, faults);
        QFETCH(bool, loginAnswered);
        Simulator sim;
        QVERIFY(Start(sim, faults));
        SimClient c;
        // A 300 ms read time-out keeps each expected time-out short.
        QVERIFY(c.connectTo(sim.device(0), 300));
        if (!loginAnswered) {
            QVERIFY_THROWS_EXCEPTION(ExchangeError, c.login("admin", ""));
            return;
        }
        QCOMPARE(SimClient::Ret(c.login("admin", "")), QString("100"));
        QVERIFY_THROWS_EXCEPTION(ExchangeError, c.keepAlive());
        // The log shows the device did receive the keep-alive and chose not to answer it.
        QCOMPARE(Trail(sim.log().entries()).last(), QString("EE03 KeepAlive fault:silent"));
        // Nothing of the unanswered request is left on the wire for the next exchange.
        QCOMPARE(SimClient::Ret(c.get("Camera.ClearFog")), QString("100"));
    }

    // Packets that arrive before the reply: the exchange must skip them.
    void strayPackets_data() {
        QTest::addColumn<QString>("faults");
        // The first packet's header is checked at three places: bytes 0-1, the little-endian
        // 16-bit id at offset 14 and the 32-bit length at offset 16; a length of -1 only asks for
        // a non-zero one.
        QTest::addColumn<QByteArray>("firstHeaderStart"); // bytes 0-1
        QTest::addColumn<int>("firstId");
        QTest::addColumn<int>("firstLength");
        QTest::newRow("unrelated packet") << "unrelated" << QByteArray("\xFF\x01", 2) << 1504 << -1;
        QTest::newRow("header with wrong version bytes")
            << "wrong-version=extra" << QByteArray("\xFF\x00", 2) << 1001 << 8;
    }
    void strayPackets() {
        QFETCH(QString, faults);
        QFETCH(QByteArray, firstHeaderStart);
        QFETCH(int, firstId);
        QFETCH(int, firstLength);
        Simulator sim;
        QVERIFY(Start(sim, faults));

        QTcpSocket raw;
        raw.connectToHost(sim.device(0).address(), sim.device(0).tcpPort());
        QVERIFY(raw.waitForConnected(2000));
        // A bare socket bypasses the exchange so the test sees the device's first 20 bytes as they
        // are, before any skipping.
        raw.write(BuildPacket("0x00000000", "E803", 0, 0, {}, "{ \"UserName\" : \"x\" }"));
        const QByteArray first = ReadRaw(raw, 20);
        QCOMPARE(first.left(2), firstHeaderStart);
        QCOMPARE(int(qFromLittleEndian<quint16>(first.constData() + 14)), firstId);
        const quint32 length = qFromLittleEndian<quint32>(first.constData() + 16);
        if (firstLength >= 0)
            QCOMPARE(int(length), firstLength);
        else
            QVERIFY(length > 0);

        // A second connection through the program's exchange must skip the same stray packet and
        // still get the login's Ret and the SystemInfo answer.
        SimClient c;
        QVERIFY(c.connectTo(sim.device(0)));
        QCOMPARE(SimClient::Ret(c.login("admin", "")), QString("100"));
        QCOMPARE(JsonField(c.named("FC03", "SystemInfo"), "SystemInfo", {}, "HardWare", {}),
                 QString("CAM-X2M-A"));
    }

    void badRequestHeaderDropsConnection() {
        Simulator sim;
        QVERIFY(Start(sim, ""));
        QTcpSocket raw;
        raw.connectToHost(sim.device(0).address(), sim.device(0).tcpPort());
        QVERIFY(raw.waitForConnected(2000));
        QByteArray packet = BuildPacket("0x00000000", "E803", 0, 0, {}, "{ }");
        // Byte 1 of the header is the version byte; the device closes the connection instead of
        // answering and logs the fault.
        packet[1] = char(0x01); // a reply's version byte in a request
        raw.write(packet);
        QTRY_COMPARE(raw.state(), QAbstractSocket::UnconnectedState);
        QCOMPARE(sim.log().entries().last().value("fault").toString(),
                 QString("bad request header"));
    }
};

QTEST_GUILESS_MAIN(TestDevsimFaults)
#include "tst_devsim_faults.moc"
