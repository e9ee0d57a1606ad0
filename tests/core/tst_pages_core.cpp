// Session start, page loading and page saving through the core, against the simulator's
// request log, without a window.
#include "CoreFixture.h"
#include "pages/AlarmPage.h"
#include "pages/CameraPage.h"
#include "pages/NetworkPage.h"
#include "pages/Sections.h"
#include "pages/SystemPage.h"
#include "protocol/Clock.h"
#include "protocol/Errors.h"
#include "protocol/RetCode.h"

#include <QElapsedTimer>
#include <QTest>
#include <QThread>

namespace {

// These are the first requests of every session start, in order, as "idText name". Later steps add
// NetWork.RTSP, and a recorder that already keeps its LAN section leaves out the last one.
const QStringList StartRequests = {"E803 Login", "5005 SystemFunction", "FC03 SystemInfo",
                                   "1204 General.Location", "1204 NetWork.NetCommon"};

// Records what the loader reports.
struct Recorder : PageLoadHooks {
    // Records the section ids in the order the loader reports them.
    QList<SectionId> loaded;
    QStringList languages;
    void SectionLoaded(SectionId id) override { loaded << id; }
    void LanguagesLoaded(const QStringList& l) override { languages = l; }
};

// Builds the expected set text: the kept section text with one key given a new value.
QString WithValue(QString text, const QString& key, const QString& value) {
    return JsonField(text, "", "", key, value);
}

} // namespace

class TestPagesCore : public QObject {
    Q_OBJECT

private slots:
    void sessionStartReadsTheIdentity() {
        devsim::Simulator sim;
        // This runtime value is expected to read "2 часов" below.
        const int cam = AddDevice(sim, "camera,ip=127.0.0.91,tcp=0,pass=pw,runtime=149");
        const int nvr = AddDevice(sim, "nvr4,ip=127.0.0.92,tcp=0");
        VERIFY_STARTS(sim);

        DeviceSession s;
        TableString camera = Listed(sim, cam);
        QVERIFY_THROWS_NO_EXCEPTION(s.Connect("127.0.0.91", sim.device(cam).tcpPort(), 3000, 3000));
        int loggedInAt = -1;
        const DeviceIdentity id =
            StartSession(s, "admin", "pw", camera, [&](const DeviceIdentity&) {
                // The callback records how many requests had been made when it ran; 1 means only
                // the login.
                loggedInAt = AskedCount(sim, "127.0.0.91");
            });
        QVERIFY(id.loggedIn);
        QCOMPARE(loggedInAt, 1); // the window's part runs right after the login
        QCOMPARE(Asked(sim, "127.0.0.91"), StartRequests + QStringList{"1204 NetWork.RTSP"});
        // The simulator gives the first session id 1.
        QCOMPARE(s.SessionId(), QString("0x00000001"));
        QCOMPARE(id.keepAliveSeconds, 20);
        QCOMPARE(id.channels, 1);
        // StartSession writes the channel count into the listed entry as well.
        QCOMPARE(camera.Channel, 1);
        QCOMPARE(id.login.deviceType, QString("IPC"));
        QCOMPARE(id.runTime, QString("2 часов"));
        QVERIFY(id.infoRead && !id.hardware.isEmpty() && !id.serialNo.isEmpty());
        QVERIFY(id.videoFormat.has_value());
        QVERIFY(id.netCommonRead && !camera.NetWork_NetCommon_tcp.isEmpty());
        QVERIFY(id.rtspRead && !camera.NetWork_RTSP.isEmpty());
        QVERIFY(SupportedAbilities(camera).contains("NetRTSP"));

        // A recorder; the LAN section it keeps already is not asked again.
        DeviceSession r;
        TableString recorder = Listed(sim, nvr);
        // Copying the search's LAN section into the TCP slot counts as already kept, so the start
        // skips "1204 NetWork.NetCommon".
        recorder.NetWork_NetCommon_tcp = recorder.NetWork_NetCommon_udp;
        QVERIFY(Start(r, sim, nvr, recorder));
        QCOMPARE(Asked(sim, "127.0.0.92"),
                 StartRequests.mid(0, 4) + QStringList{"1204 NetWork.RTSP"});
        // The nvr4 device reports four channels.
        QCOMPARE(recorder.Channel, 4);

        // A refused login stops at once.
        DeviceSession refused;
        TableString again = Listed(sim, cam);
        QVERIFY_THROWS_NO_EXCEPTION(
            refused.Connect("127.0.0.91", sim.device(cam).tcpPort(), 3000, 3000));
        const int before = AskedCount(sim, "127.0.0.91");
        const DeviceIdentity no = StartSession(refused, "admin", "wrong", again);
        QVERIFY(!no.loggedIn);
        QVERIFY(IsRet(no.login.ret, Ret::BadLogin));
        // After a refused login, nothing follows the Login request.
        QCOMPARE(Asked(sim, "127.0.0.91", before), QStringList({"E803 Login"}));
        // A refused session keeps the zero id.
        QCOMPARE(refused.SessionId(), QString("0x00000000"));
    }

    // Values the devices send in forms of their own do not end the session: a short
    // running time ("0x3B") and a time zone without "timeMin" (read as -1, "+00:01").
    void shortRunTimeAndMissingTimeZone() {
        devsim::Simulator sim;
        const int d = AddDevice(sim, "camera,ip=127.0.0.90,tcp=0,runtime=59,runtime-short");
        // setSection returns false when the section cannot be set, so the fault is checked before
        // the start.
        QVERIFY(sim.device(d).setSection("System.TimeZone", "{ \"FirstUserTimeZone\" : 0 }"));
        VERIFY_STARTS(sim);
        DeviceSession s;
        TableString e = Listed(sim, d);
        QVERIFY_THROWS_NO_EXCEPTION(s.Connect("127.0.0.90", sim.device(d).tcpPort(), 3000, 3000));
        const DeviceIdentity id = StartSession(s, "admin", QString(), e);
        QVERIFY(id.loggedIn);
        // The runtime-short form of 59 is read as minutes.
        QCOMPARE(id.runTime, QString("59 минут"));
        Recorder hooks;
        LoadPageSections(PageKind::System, s, e, 0, hooks);
        QVERIFY(hooks.loaded.contains(SectionId::SystemTimeZone));
        QCOMPARE(*ReadSystemSection(SectionId::SystemTimeZone, e).timeZone, QString("+00:01"));
        // A value the device sent in an odd form must not drop the connection.
        QVERIFY(s.IsConnected());
    }

    void loadPlans_data() {
        QTest::addColumn<QString>("device");
        QTest::addColumn<int>("page");
        QTest::addColumn<QStringList>("asked");
        // This counts SectionLoaded calls, which need not equal the number of requests: the
        // camera's system page sends five requests and reports four.
        QTest::addColumn<int>("loaded");
        QTest::newRow("camera system")
            << "camera" << int(PageKind::System)
            << QStringList{"5005 MultiLanguage", "1204 General.Location",
                           "1204 General.AutoMaintain", "1204 System.TimeZone",
                           "1204 NetWork.OnlineUpgrade"}
            << 4;
        QTest::newRow("camera network")
            << "camera" << int(PageKind::Network)
            << QStringList{"1204 NetWork.Wifi",         "1204 NetWork.NetDHCP.[2]",
                           "1204 NetWork.Nat",          "1204 NetWork.IPAdaptive",
                           "1204 NetWork.NetDNS",       "1204 NetWork.NetDHCP.[0]",
                           "1204 NetWork.NetNTP",       "1204 NetWork.PMS",
                           "1204 NetWork.OnlineUpgrade"}
            << 9;
        QTest::newRow("recorder alarm, channel 2")
            << "nvr4" << int(PageKind::Alarm)
            << QStringList{"1204 Detect.MotionDetect.[2]", "1204 Detect.LossDetect.[2]",
                           "1204 Detect.BlindDetect.[2]",  "1204 Detect.HumanDetection.[2]",
                           "1204 Alarm.LocalAlarm.[0]",    "1204 Alarm.NetIPConflict",
                           "1204 Alarm.NetAbort",          "1204 Storage.StorageFailure",
                           "1204 Storage.StorageLowSpace", "1204 Storage.StorageNotExist"}
            << 10;
    }

    void loadPlans() {
        QFETCH(QString, device);
        QFETCH(int, page);
        QFETCH(QStringList, asked);
        QFETCH(int, loaded);
        devsim::Simulator sim;
        const int d = AddDevice(sim, device + ",ip=127.0.0.93,tcp=0");
        VERIFY_STARTS(sim);
        DeviceSession s;
        TableString entry = Listed(sim, d);
        QVERIFY(Start(s, sim, d, entry));
        const int seen = AskedCount(sim, "127.0.0.93");
        Recorder hooks;
        // The loader gets channel 2 for every row.
        LoadPageSections(PageKind(page), s, entry, 2, hooks);
        QCOMPARE(Asked(sim, "127.0.0.93", seen), asked);
        QCOMPARE(hooks.loaded.size(), loaded);
        // Every section reported as loaded must leave text in the entry.
        for (const SectionId id : hooks.loaded)
            QVERIFY(!Kept(entry, id).isEmpty());

        // Once kept, nothing is asked again.
        const int again = AskedCount(sim, "127.0.0.93");
        // The same hooks are reused; the check is only that the request count does not move.
        LoadPageSections(PageKind(page), s, entry, 2, hooks);
        QCOMPARE(AskedCount(sim, "127.0.0.93"), again);
    }

    void recorderPlanLeavesOutCameraSections() {
        // The channel count alone decides the plan: 1 is treated as a camera, 8 as a recorder.
        TableString camera;
        camera.Channel = 1;
        TableString recorder;
        recorder.Channel = 8;
        const QList<SectionId> cameraOnly = {
            SectionId::AVEncEncode, SectionId::AVEncEncodeStaticParam, SectionId::CameraParamEx,
            SectionId::CameraClearFog, SectionId::AVEncVideoWidget};
        for (const SectionId id : cameraOnly) {
            QVERIFY(LoadPlan(PageKind::Camera, camera).contains(id));
            QVERIFY(!LoadPlan(PageKind::Camera, recorder).contains(id));
        }
        // After the camera-only sections are removed, the recorder's camera page has five sections
        // left.
        QCOMPARE(LoadPlan(PageKind::Camera, recorder).size(), 5);
    }

    void systemSave() {
        devsim::Simulator sim;
        const int d = AddDevice(sim, "camera,ip=127.0.0.94,tcp=0");
        VERIFY_STARTS(sim);
        DeviceSession s;
        TableString e = Listed(sim, d);
        QVERIFY(Start(s, sim, d, e));
        Recorder hooks;
        LoadPageSections(PageKind::System, s, e, 0, hooks);
        SystemValues shown;
        // Each section fills only its own values, so a set value is copied and an unset one never
        // overwrites.
        for (const SectionId id : hooks.loaded) {
            const SystemValues v = ReadSystemSection(id, e);
            for (auto [to, from] : {std::pair{&shown.dateFormat, &v.dateFormat},
                                    {&shown.timeZone, &v.timeZone},
                                    {&shown.autoRebootDay, &v.autoRebootDay}})
                if (*from)
                    *to = *from;
        }
        QVERIFY(shown.dateFormat && shown.timeZone && shown.autoRebootDay);
        const QString location = e.General_Location;
        const QString maintain = e.General_AutoMaintain;
        const QString zone = e.System_TimeZone;
        shown.dateFormat = "DDMMYY";
        // -03:30 is 3 × 60 + 30 = 210 minutes, the timeMin expected in the TimeZone write.
        shown.timeZone = "-03:30";

        // A fixed time makes the OPTimeSetting request checkable against "2021-03-03 19:05:09".
        const QDateTime now(QDate(2021, 3, 3), QTime(19, 5, 9));
        const int seen = AskedCount(sim, "127.0.0.94");
        const SaveResult result = SendWrites(s, SaveSystemPage(e, shown, true, now));
        QVERIFY(IsSuccess(result.outcome.R));
        // The writes go in this order, with the time setting between Location and AutoMaintain.
        QCOMPARE(Asked(sim, "127.0.0.94", seen),
                 QStringList({"1004 General.Location", "AA05 OPTimeSetting",
                              "1004 General.AutoMaintain", "1004 System.TimeZone"}));
        QCOMPARE(LastSent(sim, "127.0.0.94", "General.Location"),
                 SetRequestText("General.Location", s.SessionId(),
                                WithValue(location, "DateFormat", "DDMMYY")));
        // AutoMaintain was not changed, so its text goes back exactly as it was kept.
        QCOMPARE(LastSent(sim, "127.0.0.94", "General.AutoMaintain"),
                 SetRequestText("General.AutoMaintain", s.SessionId(), maintain));
        QCOMPARE(
            LastSent(sim, "127.0.0.94", "System.TimeZone"),
            SetRequestText("System.TimeZone", s.SessionId(), WithValue(zone, "timeMin", "210")));
        QCOMPARE(sim.device(d).lastTimeSetting(), QString("2021-03-03 19:05:09"));

        // A time zone that is not one stops the save before anything changes.
        const QString kept = e.General_Location;
        shown.dateFormat = "YYMMDD";
        // 75 minutes is not a valid offset, so the conversion throws.
        shown.timeZone = "+3:75";
        QVERIFY_THROWS_EXCEPTION(ConversionError, SaveSystemPage(e, shown, false, now));
        // The date format change was not applied either: nothing is kept from the failed save.
        QCOMPARE(e.General_Location, kept);
    }

    void alarmSaveSendsWhatLoaded() {
        devsim::Simulator sim;
        const int d = AddDevice(sim, "nvr4,ip=127.0.0.95,tcp=0");
        VERIFY_STARTS(sim);
        DeviceSession s;
        TableString e = Listed(sim, d);
        QVERIFY(Start(s, sim, d, e));
        Recorder hooks;
        // Channel 1 this time, so the names end in ".[1]".
        LoadPageSections(PageKind::Alarm, s, e, 1, hooks);
        AlarmValues shown;
        for (const SectionId id : hooks.loaded)
            shown.insert(ReadAlarmSection(id, e));
        QCOMPARE(shown.size(), 10);
        const QString motion = e.Detect_MotionDetect;
        // Toggles the motion box, so its Enable value must be the only change in that write.
        shown[SectionId::MotionDetect] = !shown[SectionId::MotionDetect];
        shown.remove(SectionId::NetAbort); // a box that shows nothing is not written

        const int seen = AskedCount(sim, "127.0.0.95");
        const QList<SectionWrite> writes = SaveAlarmPage(e, shown, 1);
        // Ten loaded sections minus the removed NetAbort leaves nine writes.
        QCOMPARE(writes.size(), 9);
        QCOMPARE(writes.first().name, QString("Detect.MotionDetect.[1]"));
        // The refusal is set after the writes are built, so it affects only the sending.
        sim.device(d).setFaults(FaultsOf("refuse=Detect.BlindDetect.[1]:607"));
        const SaveResult result = SendWrites(s, writes);
        // A refusal in the middle: every section still goes, the first refusal is kept.
        QCOMPARE(Asked(sim, "127.0.0.95", seen).size(), 9);
        QVERIFY(IsRet(result.outcome.R, Ret::ConfigMissing));
        // F names the section that was refused.
        QCOMPARE(result.outcome.F, QString("Detect.BlindDetect.[1]"));
        QCOMPARE(LastSent(sim, "127.0.0.95", "Detect.MotionDetect.[1]"),
                 SetRequestText("Detect.MotionDetect.[1]", s.SessionId(),
                                WithValue(motion, "Enable",
                                          shown[SectionId::MotionDetect] ? "true" : "false")));
    }

    void networkSave() {
        devsim::Simulator sim;
        const int d = AddDevice(sim, "camera,ip=127.0.0.96,tcp=0,name=Двор");
        VERIFY_STARTS(sim);
        DeviceSession s;
        TableString e = Listed(sim, d);
        QVERIFY(Start(s, sim, d, e));
        Recorder hooks;
        LoadPageSections(PageKind::Network, s, e, 0, hooks);
        // NetCommon supplies the base values; the DNS and NTP fields come from their own sections.
        NetworkValues shown = ReadNetworkSection(SectionId::NetCommon, e);
        shown.dns1 = ReadNetworkSection(SectionId::NetDNS, e).dns1;
        shown.dns2 = ReadNetworkSection(SectionId::NetDNS, e).dns2;
        shown.ntp = ReadNetworkSection(SectionId::NetNTP, e).ntp;
        QCOMPARE(*shown.hostName, QString("Двор"));
        const QString common = e.NetWork_NetCommon_tcp;

        // Unchanged values go back as they came, Cyrillic name included; the LAN section last.
        NetworkSave save = SaveNetworkPage(e, shown);
        // The LAN section is written last, and its text is unchanged when nothing was edited.
        QCOMPARE(save.writes.last().name, QString("NetWork.NetCommon"));
        QCOMPARE(save.writes.last().text, common);
        QCOMPARE(save.listedIp, shown.ip);
        QVERIFY(IsSuccess(SendWrites(s, save.writes).outcome.R));

        // A new name keeps the session; the listed entry gets it too.
        shown.hostName = "Склад";
        save = SaveNetworkPage(e, shown);
        QVERIFY(!SendWrites(s, save.writes).sessionEnded);
        // The search entry's UDP copy of the LAN section is updated with the new name as well.
        QCOMPARE(KeyValue(e.NetWork_NetCommon_udp, "HostName"), QString("Склад"));
        QVERIFY(sim.device(d).section("NetWork.NetCommon").contains("Склад"));

        // A bad address stops the save before anything is changed or sent.
        const QString kept = e.NetWork_NetDNS;
        const int seen = AskedCount(sim, "127.0.0.96");
        NetworkValues bad = shown;
        // An empty octet is rejected before any text or request is touched.
        bad.dns1 = "8.8..8";
        QVERIFY_THROWS_EXCEPTION(ConversionError, SaveNetworkPage(e, bad));
        QCOMPARE(e.NetWork_NetDNS, kept);
        QCOMPARE(AskedCount(sim, "127.0.0.96"), seen);

        // A new address is the last write, sent without waiting, and ends the session.
        shown.ip = "127.0.0.97";
        save = SaveNetworkPage(e, shown);
        QCOMPARE(save.writes.last().kind, SectionWrite::Kind::AddressChange);
        QCOMPARE(save.notice, QString("Lan IP адрес изменен"));
        const SaveResult ended = SendWrites(s, save.writes);
        QVERIFY(ended.sessionEnded);
        // An address change leaves the session Idle instead of connected.
        QCOMPARE(s.State(), SessionState::Idle);
        // HostIP is kept in hex, and it converts back to the new address.
        QCOMPARE(HexToIP(KeyValue(e.NetWork_NetCommon_udp, "HostIP")), QString("127.0.0.97"));
        // The write is sent without waiting, so the test polls until the device has moved.
        QTRY_COMPARE(sim.device(d).address().toString(), QString("127.0.0.97"));
    }

    // What the user typed reaches the device's text only when it keeps the rule; a value
    // that breaks it stops the save before anything changes (field by field).
    void typedValuesAreRefused_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("value");
        // The quote closes the JSON string and would add an "Injected" member if it were copied as
        // is.
        const QString injected = QStringLiteral("WPA2PSK\", \"Injected\" : \"1");
        for (const char* field : {"hostName", "ssid", "keys", "encrypt", "auth", "channelTitle"})
            QTest::newRow(field) << field << injected;
        QTest::newRow("name with a backslash") << "hostName"
                                               << "a\\b";
        QTest::newRow("name with a line break") << "hostName"
                                                << "a\r\nb";
        // A number followed by a JSON fragment must be refused by each port field.
        for (const char* field : {"tcpPort", "udpPort", "httpPort"})
            QTest::newRow(field) << field << "80, \"X\" : 1";
        // 70000 is above the largest port, 65535.
        QTest::newRow("port out of range") << "tcpPort"
                                           << "70000";
        QTest::newRow("bit rate") << "bitRate"
                                  << "2048, \"X\" : 1";
        QTest::newRow("partial address") << "ip"
                                         << "192.168.1";
        QTest::newRow("octet above 255") << "gateway"
                                         << "999.1.1.1";
        QTest::newRow("empty address part") << "dns1"
                                            << "10.78..2";
        QTest::newRow("Wi-Fi address") << "wifiIp"
                                       << "10.1.1";
    }

    void typedValuesAreRefused() {
        QFETCH(QString, field);
        QFETCH(QString, value);
        // The entry is built by hand; the addresses are in the hex form the devices use.
        TableString d;
        d.Channel = 1;
        d.NetWork_NetCommon_tcp = QStringLiteral(
            "\"NetWork.NetCommon\" : { \"GateWay\" : \"0x0101A8C0\", \"HostIP\" : \"0x0A01A8C0\", "
            "\"HostName\" : \"IPC\", \"HttpPort\" : 80, \"TCPPort\" : 34567, \"UDPPort\" : 34568 "
            "}");
        d.NetWork_Wifi = QStringLiteral("\"NetWork.Wifi\" : { \"Auth\" : \"WPA2PSK\", \"Enable\" : "
                                        "true, \"HostIP\" : \"0x0B01A8C0\", \"SSID\" : \"yard\" }");
        d.NetWork_NetDNS = QStringLiteral("\"NetWork.NetDNS\" : { \"Address\" : \"0x08080808\" }");
        d.AVEnc_VideoWidget = QStringLiteral(
            "\"AVEnc.VideoWidget\" : { \"ChannelTitle\" : { \"Name\" : \"CAM01\" } }");
        d.Simplify_Encode = QStringLiteral(
            "\"Simplify.Encode\" : { \"MainFormat\" : { \"Video\" : { \"BitRate\" : 2048 } } }");
        // A copy is taken so every text field can be compared after the refusal.
        const TableString before = d;

        NetworkValues net;
        net.ip = "192.168.1.10";
        net.wifi = true;
        net.wifiIp = "192.168.1.11";
        CameraValues camera;
        // Each row names one field, and this table maps the name to the optional it sets.
        const QHash<QString, std::optional<QString>*> fields = {
            {"hostName", &net.hostName},
            {"ssid", &net.ssid},
            {"keys", &net.keys},
            {"encrypt", &net.encrypt},
            {"auth", &net.auth},
            {"tcpPort", &net.tcpPort},
            {"udpPort", &net.udpPort},
            {"httpPort", &net.httpPort},
            {"ip", &net.ip},
            {"gateway", &net.gateway},
            {"dns1", &net.dns1},
            {"wifiIp", &net.wifiIp},
            {"channelTitle", &camera.channelTitleName},
            {"bitRate", &camera.main.bitRate}};
        QVERIFY(fields.contains(field));
        *fields.value(field) = value;
        // The camera fields go through the camera save; all others go through the network save.
        if (field == "channelTitle" || field == "bitRate")
            QVERIFY_THROWS_EXCEPTION(InputError, SaveCameraPage(d, camera, 0));
        else
            QVERIFY_THROWS_EXCEPTION(InputError, SaveNetworkPage(d, net));
        // Loops over every text member through a member pointer, so no field can change unnoticed.
        for (QString TableString::*text : TableString::TextFields())
            QCOMPARE(d.*text, before.*text);
        // The save without a session keeps the same rule.
        if (!QStringList{"channelTitle", "bitRate", "dns1", "wifiIp"}.contains(field))
            QVERIFY_THROWS_EXCEPTION(InputError, SaveNetworkOverUdp(d.NetWork_NetCommon_tcp, net,
                                                                    {}, "admin", {}, {}, {}));
    }

    // A device that keeps the line busy without answering fails the exchange after three
    // read time-outs, however it spreads its bytes.
    void replyDeadline_data() {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<bool>("stray");
        // Packets with another id keep the line busy; the stray column says whether the error must
        // count them.
        QTest::newRow("packets with another id every 100 ms") << "flood=General.Location" << true;
        QTest::newRow("invalid headers every 50 ms")
            << "garbage=General.Location,flood-ms=50" << true;
        // A trickle of single bytes forms no packet, so no stray packets are expected.
        QTest::newRow("one byte every 200 ms")
            << "trickle=General.Location,trickle-ms=200" << false;
    }

    void replyDeadline() {
        QFETCH(QString, fault);
        QFETCH(bool, stray);
        devsim::Simulator sim;
        const int d = AddDevice(sim, "camera,ip=127.0.0.98,tcp=0");
        VERIFY_STARTS(sim);
        DeviceSession s;
        TableString e = Listed(sim, d);
        // A short read timeout keeps the deadline, and so the test, short.
        const int readTimeout = 300;
        QVERIFY(Start(s, sim, d, e, QString(), readTimeout));
        // Faults are set after the start, so only the GetSection below is affected.
        sim.device(d).setFaults(FaultsOf(fault));
        QElapsedTimer clock;
        clock.start();
        try {
            s.GetSection("General.Location");
            QFAIL("the exchange did not fail");
        } catch (const ExchangeDeadlineError& error) {
            QCOMPARE(error.strayPackets() > 0, stray);
        }
        const qint64 took = clock.elapsed();
        // The exchange must fail near the deadline: no more than 20 ms early and less than 2 s
        // late.
        const qint64 deadline = readTimeout * ReplyDeadlineFactor;
        QVERIFY2(took >= deadline - 20 && took < deadline + 2000,
                 qPrintable(QString::number(took)));
    }

    // A session opened, a page loaded and saved on a worker thread, with no window at all.
    void workerThreadSession() {
        devsim::Simulator sim;
        const int d = AddDevice(sim, "camera,ip=127.0.0.99,tcp=0");
        VERIFY_STARTS(sim);
        // Copied before the thread starts; the worker works on its own entry.
        const TableString listed = Listed(sim, d);
        const quint16 port = sim.device(d).tcpPort();
        bool started = false;
        QString outcome;
        QThread* worker = QThread::create([&] {
            DeviceSession s;
            TableString e = listed;
            try {
                s.Connect("127.0.0.99", port, 3000, 3000);
            } catch (const SocketError&) {
                // Leaving here keeps started false, so the check after the join fails.
                return;
            }
            started = StartSession(s, "admin", QString(), e).loggedIn;
            Recorder hooks;
            LoadPageSections(PageKind::Alarm, s, e, 0, hooks);
            AlarmValues shown;
            for (const SectionId id : hooks.loaded)
                shown.insert(ReadAlarmSection(id, e));
            outcome = SendWrites(s, SaveAlarmPage(e, shown, 0)).outcome.R;
            s.Disconnect();
        });
        worker->start();
        // The 30 s wait covers the whole start, load and save on the worker.
        QVERIFY(worker->wait(30000));
        // The thread object is deleted only after wait has returned true.
        delete worker;
        QVERIFY(started);
        QVERIFY(IsSuccess(outcome));
        const QStringList asked = Asked(sim, "127.0.0.99");
        QCOMPARE(asked.mid(0, 5), StartRequests);
        QVERIFY(asked.contains("1204 Storage.StorageNotExist"));
        // The last request is the save's write of the last alarm section loaded.
        QCOMPARE(asked.last(), QString("1004 Storage.StorageNotExist"));
    }
};

QTEST_GUILESS_MAIN(TestPagesCore)
#include "tst_pages_core.moc"
