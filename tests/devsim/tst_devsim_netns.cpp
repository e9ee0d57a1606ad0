// The simulated devices on a network of their own: the UDP search and the address change
// by broadcast, as the program sends them from 10.78.0.1. Runs only inside the private
// network namespace of scripts/netns-run.
#include "DevsimTestSupport.h"
#include "SimClient.h"
#include "protocol/Packet.h"

#include <QElapsedTimer>
#include <QNetworkDatagram>
#include <QNetworkInterface>
#include <QTest>
#include <QUdpSocket>

using devsim::Simulator;

namespace {

const QHostAddress Program("10.78.0.1");
const char* const ProgramMac = "02:00:00:10:78:01";

struct Heard {
    QHostAddress from;
    QByteArray datagram;
    QString text() const { return BytesToText(datagram, Packet::HeaderSize); }
};

// The program's side: a listener on port 34569 of every local address and a sender on
// 10.78.0.1. The simulated devices hold port 34569 in the same namespace, so the listener
// shares the port (a listener bound in Qt's default mode would be refused).
class ProgramSide {
public:
    bool open() {
        return listener.bind(QHostAddress::AnyIPv4, Packet::UdpPort,
                             QUdpSocket::ShareAddress | QUdpSocket::ReuseAddressHint) &&
               sender.bind(Program, 0);
    }
    void broadcast(const QByteArray& datagram) {
        sender.writeDatagram(datagram, QHostAddress::Broadcast, Packet::UdpPort);
    }
    // Datagrams longer than a header, with an id only those that carry it (the program's
    // own broadcast comes back to the listener too). Waits up to `ms`, or until nothing
    // more came for half a second after the last one, so late duplicates are still seen.
    QList<Heard> listen(int ms, int id = -1) {
        QList<Heard> out;
        QElapsedTimer clock, quiet;
        clock.start();
        quiet.start();
        while (clock.elapsed() < ms && (out.isEmpty() || quiet.elapsed() < 500)) {
            listener.waitForReadyRead(50);
            while (listener.hasPendingDatagrams()) {
                const QNetworkDatagram d = listener.receiveDatagram();
                if (d.data().size() > Packet::HeaderSize &&
                    (id < 0 || ReadHeader(d.data()).code == id)) {
                    out << Heard{d.senderAddress(), d.data()};
                    quiet.restart();
                }
            }
        }
        return out;
    }

    QUdpSocket listener, sender;
};

QByteArray AddressChange(const QString& members, const QString& password) {
    const QString text =
        QStringLiteral("{ \"DvrMac\" : \"%1\", \"EncryptType\" : 1, \"Username\" : "
                       "\"admin\", \"Password\" : \"%2\", %3}")
            .arg(ProgramMac, PasswordHash(password), members);
    return PacketWithText(UdpHeader(MsgCode::AddressChange, quint32(text.toUtf8().size())), text);
}

// The object's members as the program sends them back: braces cut off, spacing kept.
QString Members(const QString& object) {
    const QString body = object.mid(object.indexOf('{') + 1);
    return body.left(body.indexOf('}'));
}

} // namespace

class TestDevsimNetns : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        if (!devsim::InPrivateNetworkNamespace() ||
            !QNetworkInterface::allAddresses().contains(Program))
            QFAIL("run this test through scripts/netns-run: it broadcasts");
    }

    void searchIsAnsweredOnceByEachDevice() {
        Simulator sim;
        AddDevice(sim, "camera,ip=10.78.0.2");
        AddDevice(sim, "nvr4,ip=10.78.0.3");
        AddDevice(sim, "nvr16,ip=10.78.0.4,mac=02:00:00:00:00:44,sn=0a1b2c3d4e5f6071");
        VERIFY_STARTS(sim);
        ProgramSide program;
        QVERIFY(program.open());

        program.broadcast(UdpHeader(MsgCode::Search)); // the 20-byte search request
        const QList<Heard> replies = program.listen(1500);

        QCOMPARE(replies.size(), 3);
        QSet<QString> macs;
        QStringList seen;
        for (const Heard& h : replies) {
            const QString text = h.text();
            const QString nc = JsonField(text, "NetWork.NetCommon", {}, {}, {});
            QVERIFY(!nc.isEmpty());
            QCOMPARE(HexToIP(JsonField(text, {}, {}, "HostIP", {})), h.from.toString());
            macs << JsonField(text, {}, {}, "MAC", {});
            seen << h.from.toString() + ' ' + JsonField(nc, {}, {}, "ChannelNum", {});
            if (h.from == QHostAddress("10.78.0.4")) {
                QCOMPARE(JsonField(nc, {}, {}, "SN", {}), QString("0a1b2c3d4e5f6071"));
                QCOMPARE(JsonField(nc, {}, {}, "MAC", {}), QString("02:00:00:00:00:44"));
                QCOMPARE(JsonField(nc, {}, {}, "GateWay", {}), IPToHex("10.78.0.1"));
                QCOMPARE(JsonField(nc, {}, {}, "TCPPort", {}), QString("34567"));
            }
        }
        seen.sort();
        QCOMPARE(seen, QStringList({"10.78.0.2 1", "10.78.0.3 4", "10.78.0.4 16"}));
        QCOMPARE(macs.size(), 3);
        QCOMPARE(Trail(sim.log().entries("10.78.0.3")), QStringList({"FA05 Search"}));
    }

    void addressChange_data() {
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("forThisDevice");
        QTest::addColumn<QString>("ret"); // empty: no reply at all
        QTest::newRow("accepted") << "pw" << true << "100";
        QTest::newRow("wrong password") << "PW" << true << "106";
        QTest::newRow("another device's MAC") << "pw" << false << "";
    }
    void addressChange() {
        QFETCH(QString, password);
        QFETCH(bool, forThisDevice);
        QFETCH(QString, ret);
        Simulator sim;
        AddDevice(sim, "camera,ip=10.78.0.5,pass=pw,mac=02:00:00:00:00:55");
        VERIFY_STARTS(sim);
        ProgramSide program;
        QVERIFY(program.open());
        program.broadcast(UdpHeader(MsgCode::Search));
        const QList<Heard> found = program.listen(800);
        QCOMPARE(found.size(), 1);

        QString object = JsonField(found[0].text(), "NetWork.NetCommon", {}, {}, {});
        JsonFieldSet(object, {}, {}, "HostIP", IPToHex("10.78.0.15"));
        JsonFieldSet(object, {}, {}, "HostName", "Yard");
        if (!forThisDevice)
            JsonFieldSet(object, {}, {}, "MAC", "02:00:00:00:00:99");
        program.broadcast(AddressChange(Members(object), password));
        const QList<Heard> replies = program.listen(1000, MsgCode::AddressChangeReply);

        const QList<QJsonObject> log = sim.log().entries("10.78.0.5");
        QCOMPARE(log.last().value("name").toString(), QString("AddressChange"));
        if (ret.isEmpty()) {
            QCOMPARE(replies.size(), 0);
            QCOMPARE(log.last().value("note").toString(), QString("addressed to another device"));
            return;
        }
        QCOMPARE(replies.size(), 1);
        QCOMPARE(replies[0].from, QHostAddress("10.78.0.5"));
        QCOMPARE(JsonField(replies[0].text(), {}, {}, "DvrMac", {}), QString(ProgramMac));
        QCOMPARE(JsonField(replies[0].text(), {}, {}, "Ret", {}), ret);

        // A new search tells where the device is now; it is reachable there.
        program.broadcast(UdpHeader(MsgCode::Search));
        const QList<Heard> after = program.listen(800);
        QCOMPARE(after.size(), 1);
        const QString where = ret == "100" ? "10.78.0.15" : "10.78.0.5";
        QCOMPARE(after[0].from.toString(), where);
        QCOMPARE(JsonField(after[0].text(), {}, {}, "HostName", {}),
                 QString(ret == "100" ? "Yard" : "IPC"));
        SimClient c;
        QVERIFY(c.connectTo(QHostAddress(where), 34567));
        QCOMPARE(SimClient::Ret(c.login("admin", "pw")), QString("100"));
    }

    void silentDeviceIsNotHeard() {
        Simulator sim;
        AddDevice(sim, "camera,ip=10.78.0.6");
        sim.device(AddDevice(sim, "camera,ip=10.78.0.7")).setFaults(FaultsOf("silent=Search"));
        VERIFY_STARTS(sim);
        ProgramSide program;
        QVERIFY(program.open());
        program.broadcast(UdpHeader(MsgCode::Search));
        const QList<Heard> replies = program.listen(1000);
        QCOMPARE(replies.size(), 1);
        QCOMPARE(replies[0].from, QHostAddress("10.78.0.6"));
        QCOMPARE(Trail(sim.log().entries("10.78.0.7")), QStringList({"FA05 Search fault:silent"}));
    }
};

QTEST_GUILESS_MAIN(TestDevsimNetns)
#include "tst_devsim_netns.moc"
