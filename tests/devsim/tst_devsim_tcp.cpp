// The simulated device's TCP side as the program meets it: login, keep-alive, abilities,
// identity and configuration sections, each request visible in the request log.
#include "DevsimTestSupport.h"
#include "SimClient.h"

#include <QRegularExpression>
#include <QTest>

using devsim::Simulator;

// Each test builds its own in-process Simulator and adds devices with AddDevice. It starts the
// Simulator with VERIFY_STARTS, then talks to it through SimClient, which connects to the device
// as its port is found.
class TestDevsimTcp : public QObject {
    Q_OBJECT

private slots:
    // Each row gives a device description, the credentials, and the expected Ret, ChannelNum and
    // "DeviceType " values. Rows for a refused login expect the last two to be empty.
    void login_data() {
        QTest::addColumn<QString>("device");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("ret");
        QTest::addColumn<QString>("channels");
        QTest::addColumn<QString>("type");
        // The three camera rows share one description. The password match is case-sensitive
        // ("Secret" is refused), and the user must be admin ("root" is refused).
        const QString cam = QStringLiteral("camera,ip=127.0.0.21,tcp=0,pass=secret");
        QTest::newRow("camera") << cam << "admin"
                                << "secret"
                                << "100"
                                << "1"
                                << "IPC";
        QTest::newRow("wrong password") << cam << "admin"
                                        << "Secret"
                                        << "106"
                                        << ""
                                        << "";
        QTest::newRow("wrong user") << cam << "root"
                                    << "secret"
                                    << "106"
                                    << ""
                                    << "";
        // A description without pass= accepts admin with an empty password. A 16-channel recorder
        // reports ChannelNum 16 and type NVR.
        QTest::newRow("nvr16, empty password") << "nvr16,ip=127.0.0.21,tcp=0"
                                               << "admin"
                                               << ""
                                               << "100"
                                               << "16"
                                               << "NVR";
    }
    void login() {
        QFETCH(QString, device);
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(QString, ret);
        QFETCH(QString, channels);
        QFETCH(QString, type);
        Simulator sim;
        // AddDevice returns the index that sim.device() takes.
        const int d = AddDevice(sim, device);
        VERIFY_STARTS(sim);
        SimClient c;
        QVERIFY(c.connectTo(sim.device(d)));

        const QString reply = c.login(user, password);
        auto field = [&](const char* key) { return JsonField(reply, {}, {}, key, {}); };
        QCOMPARE(field("Ret"), ret);
        QCOMPARE(field("ChannelNum"), channels);
        // The reply must hold only the spelling with a trailing space, so the same key without the
        // space reads empty.
        QCOMPARE(field("DeviceType "), type); // the key the devices spell with a space
        QCOMPARE(field("DeviceType"), QString());
        if (ret == QLatin1String("100")) {
            // A session id is "0x" followed by eight upper-case hex digits. It must never be all
            // zeros, because that value is what a refused login gets.
            QVERIFY(QRegularExpression("^0x[0-9A-F]{8}$").match(field("SessionID")).hasMatch());
            QVERIFY(field("SessionID") != QLatin1String("0x00000000"));
            QCOMPARE(field("AliveInterval"), QString("20"));
            // Both timing fields are fixed values, so they are compared as exact text.
            QCOMPARE(field("DeviceRunTime"), QString("0x00000095"));
            QCOMPARE(SimClient::Ret(c.keepAlive()), QString("100"));
        } else {
            QCOMPARE(field("SessionID"), QString("0x00000000"));
            // Without a session the device refuses everything else.
            QCOMPARE(SimClient::Ret(c.keepAlive()), QString("105"));
        }
        // The first logged request is this login, with the same Ret the client saw.
        QCOMPARE(Trail(sim.log().entries()).first(), "E803 Login " + ret);
    }

    // Log in, keep alive, read abilities and identity, change one section and read it back.
    void sessionRoundTrip_data() {
        QTest::addColumn<QString>("device");
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("sibling"); // a section the change must not reach
        // The camera row has no sibling to check. The recorder row changes channel 2 and expects
        // channel 1 to keep its value.
        QTest::newRow("camera") << "camera,ip=127.0.0.22,tcp=0,sn=a1b2c3d4e5f60718"
                                << "General.Location"
                                << "VideoFormat"
                                << "NTSC"
                                << "";
        QTest::newRow("4-channel recorder") << "nvr4,ip=127.0.0.22,tcp=0,sn=a1b2c3d4e5f60718"
                                            << "Camera.Param.[2]"
                                            << "ElecLevel"
                                            << "70"
                                            << "Camera.Param.[1]";
    }
    void sessionRoundTrip() {
        QFETCH(QString, device);
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QString, value);
        QFETCH(QString, sibling);
        Simulator sim;
        const int d = AddDevice(sim, device);
        // Devices of one kind share the texts they were loaded from: a change stays with one.
        const int twin = AddDevice(sim, QString(device).replace("127.0.0.22", "127.0.0.23"));
        VERIFY_STARTS(sim);
        SimClient c;
        QVERIFY(c.connectTo(sim.device(d)));

        QCOMPARE(SimClient::Ret(c.login("admin", "")), QString("100"));
        QCOMPARE(SimClient::Ret(c.keepAlive()), QString("100"));
        // named() sends a request by message id and name. The ability and identity replies are
        // read from those answers.
        const QString abilities = c.named("5005", "SystemFunction");
        QCOMPARE(JsonField(abilities, {}, {}, "NetRTSP", {}), QString("true"));
        const QString info = c.named("FC03", "SystemInfo");
        // The serial number comes from sn= in the description.
        QCOMPARE(JsonField(info, {}, {}, "SerialNo", {}), QString("a1b2c3d4e5f60718"));

        const QString first = c.get(section);
        QCOMPARE(SimClient::Ret(first), QString("100"));
        QString kept = JsonField(first, section, {}, {}, {});
        QVERIFY(kept.startsWith('"' + section + "\" : "));
        // The value must differ before the change, or reading it back would prove nothing.
        QVERIFY(JsonField(kept, {}, {}, key, {}) != value);
        JsonFieldSet(kept, {}, {}, key, value);
        QCOMPARE(SimClient::Ret(c.set(section, kept)), QString("100"));
        const QString again = c.get(section);
        // The device writes back exactly what it was sent, in its own spacing.
        QCOMPARE(JsonField(again, section, {}, {}, {}), kept);
        // Reads log as 1204 and the set logs as 1004, each with its Ret. The sibling read is added
        // only for the recorder row.
        QStringList expected = {"E803 Login 100",           "EE03 KeepAlive 100",
                                "5005 SystemFunction 100",  "FC03 SystemInfo 100",
                                "1204 " + section + " 100", "1004 " + section + " 100",
                                "1204 " + section + " 100"};
        if (!sibling.isEmpty()) {
            QVERIFY(JsonField(c.get(sibling), {}, {}, key, {}) != value);
            expected << "1204 " + sibling + " 100";
        }
        // Entries are filtered by this device's address, so nothing from the twin enters the
        // trail.
        const QList<QJsonObject> log = sim.log().entries(sim.device(d).setup().ip.toString());
        QCOMPARE(Trail(log), expected);
        // The sixth entry is the set. Its logged JSON is exactly the request text: Name,
        // SessionID, then the edited section member.
        QCOMPARE(log[5].value("json").toString(), "{ \"Name\" : \"" + section +
                                                      "\", \"SessionID\" : \"" + c.session +
                                                      "\", " + kept + " }");

        SimClient other;
        QVERIFY(other.connectTo(sim.device(twin)));
        QCOMPARE(SimClient::Ret(other.login("admin", "")), QString("100"));
        // The twin still holds the value that the first read showed before the change.
        QCOMPARE(JsonField(other.get(section), section, {}, key, {}),
                 JsonField(first, section, {}, key, {}));
    }

    // What the device answers to requests it cannot or will not serve.
    void answers_data() {
        QTest::addColumn<QString>("idText");
        QTest::addColumn<QString>("json"); // %1 is the session id
        QTest::addColumn<QString>("ret");
        // QString::arg with two strings replaces %1 and %2 in one pass. %1 therefore stays as
        // literal "%1" and is replaced by the real session id in answers() after login.
        const QString named = "{ \"Name\" : \"%2\", \"SessionID\" : \"%1\" }";
        QTest::newRow("unknown section") << "1204" << named.arg("%1", "No.Such") << "607";
        // The nvr4 has channels [0] to [3], so [4] gives 607 while [3] is served.
        QTest::newRow("channel beyond the count")
            << "1204" << named.arg("%1", "Camera.Param.[4]") << "607";
        QTest::newRow("last channel") << "1204" << named.arg("%1", "Camera.Param.[3]") << "100";
        QTest::newRow("channel without a camera")
            << "1204" << named.arg("%1", "NetUse.DigitalEncode.[3]") << "121";
        // 5205 reads one ability per channel, and answers() checks the list it returns.
        QTest::newRow("per-channel ability")
            << "5205" << named.arg("%1", "ChannelSystemFunction@SmartH264V2") << "100";
        // An ability name asked for as a section under 1204 is an unknown section, so the answer
        // is 607.
        QTest::newRow("ability asked as a section")
            << "1204" << named.arg("%1", "SystemFunction") << "607";
        // The AA05 time request is stored on the device, and answers() reads it back through
        // lastTimeSetting().
        QTest::newRow("time setting")
            << "AA05"
            << "{ \"Name\" : \"OPTimeSetting\", \"OPTimeSetting\" : \"2024-03-01 12:30:00\", "
               "\"SessionID\" : \"%1\" }"
            << "100";
        QTest::newRow("unknown operation") << "AA05" << named.arg("%1", "OPNothing") << "605";
        QTest::newRow("unknown message") << "0E06" << named.arg("%1", "Anything") << "102";
        // Both malformed sets give 117: a body that is not JSON, and an array where the section is
        // an object.
        QTest::newRow("set of a section never read") // the trailing separator is not JSON
            << "1004"
            << "{ \"Name\" : \"General.Location\", \"SessionID\" : \"%1\",  }"
            << "117";
        QTest::newRow("set with an array for an object")
            << "1004"
            << "{ \"Name\" : \"Camera.Param.[0]\", \"SessionID\" : \"%1\", "
               "\"Camera.Param.[0]\" : [ 1 ] }"
            << "117";
        QTest::newRow("set of a read-only name")
            << "1004"
            << "{ \"Name\" : \"NetLocalSearch\", \"SessionID\" : \"%1\", "
               "\"NetLocalSearch\" : [ ] }"
            << "107";
        // This session id was never issued, so the request gives 105 even though this connection
        // logged in.
        QTest::newRow("session id that is not open")
            << "1204"
            << "{ \"Name\" : \"General.Location\", \"SessionID\" : \"0x7FFFFFFF\" }"
            << "105";
    }
    void answers() {
        QFETCH(QString, idText);
        QFETCH(QString, json);
        QFETCH(QString, ret);
        Simulator sim;
        const int d = AddDevice(sim, "nvr4,ip=127.0.0.23,tcp=0");
        VERIFY_STARTS(sim);
        SimClient c;
        QVERIFY(c.connectTo(sim.device(d)));
        QCOMPARE(SimClient::Ret(c.login("admin", "")), QString("100"));
        // After the login, the session id replaces %1 in the row's JSON.
        const QString reply = c.call(idText, json.replace("%1", c.session));
        QCOMPARE(SimClient::Ret(reply), ret);
        // Only two rows carry more than a Ret to check, and they are picked by their data tag.
        if (QTest::currentDataTag() == QLatin1String("per-channel ability"))
            QCOMPARE(JsonListToStrings(
                         JsonField(reply, {}, {}, "ChannelSystemFunction@SmartH264V2", {})),
                     QStringList({"1", "1", "0", "0"}));
        if (QTest::currentDataTag() == QLatin1String("time setting"))
            QCOMPARE(sim.device(d).lastTimeSetting(), QString("2024-03-01 12:30:00"));
    }

    // A fleet larger than one thread's share: every device answers, at its own address,
    // whichever thread serves it.
    void fleetOverSeveralThreads() {
        QList<devsim::DeviceSetup> setups;
        QString error;
        // This makes enough devices to fill two threads' shares and start a third.
        const int count = 2 * int(Simulator::DevicesPerThread) + 5;
        // ParseDeviceSetups expands count= into one setup per device, at consecutive addresses.
        QVERIFY2(
            devsim::ParseDeviceSetups(
                QString("camera,ip=127.0.60.1,count=%1,tcp=0,pass=f1").arg(count), setups, &error),
            qPrintable(error));
        Simulator sim;
        for (const devsim::DeviceSetup& s : std::as_const(setups))
            QVERIFY2(sim.addDevice(s, &error) >= 0, qPrintable(error));
        VERIFY_STARTS(sim);
        QCOMPARE(sim.deviceCount(), count);
        // The probes are the first device, the last and first at the edge between the first two
        // shares, and the very last device.
        for (const int i : {0, int(Simulator::DevicesPerThread) - 1,
                            int(Simulator::DevicesPerThread), count - 1}) {
            SimClient c;
            QVERIFY2(c.connectTo(sim.device(i)), qPrintable(sim.device(i).label()));
            QCOMPARE(SimClient::Ret(c.login("admin", "f1")), QString("100"));
            // Filtering by label leaves only this device's single login, so each request reached
            // the device it was sent to.
            QCOMPARE(Trail(sim.log().entries(sim.device(i).label())),
                     QStringList{"E803 Login 100"});
        }
    }

    // A set of the network section moves the device; what it cannot change stays.
    void networkSetMovesDevice() {
        Simulator sim;
        const int d = AddDevice(sim, "camera,ip=127.0.0.24,tcp=0,mac=02:00:00:aa:bb:cc");
        VERIFY_STARTS(sim);
        // The port is read before the move. The moved device is reached on the same port at its
        // new address.
        const quint16 port = sim.device(d).tcpPort();
        SimClient c;
        QVERIFY(c.connectTo(sim.device(d).address(), port));
        QCOMPARE(SimClient::Ret(c.login("admin", "")), QString("100"));
        QString kept = JsonField(c.get("NetWork.NetCommon"), "NetWork.NetCommon", {}, {}, {});
        QCOMPARE(JsonField(kept, {}, {}, "TCPPort", {}), QString::number(port));
        // HostIP is written in the device's hex form, which IPToHex produces.
        JsonFieldSet(kept, {}, {}, "HostIP", IPToHex("127.0.0.124"));
        JsonFieldSet(kept, {}, {}, "HostName", "Porch");
        JsonFieldSet(kept, {}, {}, "MAC", "02:00:00:00:00:01");
        QCOMPARE(SimClient::Ret(c.set("NetWork.NetCommon", kept)), QString("100"));

        SimClient moved;
        QVERIFY(moved.connectTo(QHostAddress("127.0.0.124"), port));
        QCOMPARE(SimClient::Ret(moved.login("admin", "")), QString("100"));
        const QString now = moved.get("NetWork.NetCommon");
        QCOMPARE(JsonField(now, {}, {}, "HostName", {}), QString("Porch"));
        QCOMPARE(JsonField(now, {}, {}, "MAC", {}), QString("02:00:00:aa:bb:cc"));
        // The simulator's own record of the address follows the set.
        QCOMPARE(sim.device(d).address(), QHostAddress("127.0.0.124"));
    }
};

QTEST_GUILESS_MAIN(TestDevsimTcp)
#include "tst_devsim_tcp.moc"
