// A recorder's channel table and its LAN search against simulated recorders, without a window.
#include "DevsimTestSupport.h"
#include "channels/ChannelTable.h"
#include "channels/NetLocalSearch.h"
#include "discovery/TableString.h"
#include "protocol/Errors.h"
#include "protocol/JsonText.h"
#include "protocol/RetCode.h"
#include "session/DeviceSession.h"

#include <QTcpSocket>
#include <QTest>

// Runs against one simulated eight-channel recorder started once for all cases; each case opens
// its own DeviceSession, and init clears the faults so one case's faults never reach the next.
class TestChannelsCore : public QObject {
    Q_OBJECT
    devsim::Simulator sim;
    // Index of the recorder inside sim, set in initTestCase; -1 until then.
    int nvr = -1;

    // Connects with 3000 ms connect and read time-outs and logs in as admin with an empty
    // password. A failed QVERIFY here returns only from this helper, so the calling case goes on
    // after it.
    void Open(DeviceSession& s, int d) {
        QVERIFY_THROWS_NO_EXCEPTION(
            s.Connect(sim.device(d).address().toString(), sim.device(d).tcpPort(), 3000, 3000));
        QVERIFY(IsSuccess(OpenLogin(s, "admin", "").ret));
    }

private slots:
    // The recorder gets a fixed loopback address; its TCP port is read back through tcpPort() when
    // connecting, not taken from this text.
    void initTestCase() {
        nvr = AddDevice(sim, "nvr8,ip=127.0.0.71,tcp=0");
        VERIFY_STARTS(sim);
    }
    // Faults are set per case, so they are cleared before each one.
    void init() { sim.device(nvr).setFaults({}); }

    // The recorder's three cameras read back with their passwords, the recorder's
    // inverted resolution flag and their time and delay settings; the rest stay empty.
    void readsTheTable() {
        DeviceSession s;
        Open(s, nvr);
        // Reading 8 channels gives 8 rows although only three cameras are configured.
        const ChannelTable t = ReadChannelTable(s, 8);
        QCOMPARE(t.decodeDelays, QStringList({"0", "150", "300", "500", "1000"}));
        QCOMPARE(t.rows.size(), 8);
        // Cells run address, port, user, password, resolution flag, time sync, delay, channel; the
        // channel is shown one-based.
        QCOMPARE(t.rows[0].Cells(), QStringList({"192.168.0.11", "34567", "admin", "cam1-secret",
                                                 "Yes", "T&Z", "150", "1"}));
        // The device's SynchResolution true shows as "No": the flag is inverted for display.
        QCOMPARE(t.rows[1].synchRes, QString("No")); // "SynchResolution" true
        QCOMPARE(t.rows[1].synchTime, QString("UTC"));
        QCOMPARE(t.rows[1].delay, QString("300"));
        QCOMPARE(t.rows[2].synchTime, QString("OFF"));
        for (int r = 3; r < 8; ++r)
            QCOMPARE(t.rows[r], ChannelRow());
        // mid(1) drops the first recorded request, leaving the reads in order: the delay list by
        // code 5005, then the three configs by 1204.
        QCOMPARE(Requests(sim, sim.device(nvr).label()).mid(1),
                 QStringList({"5005 DecodeDeleyTimePrame", "1204 NetWork.RemoteDeviceV3",
                              "1204 NetWork.DigTimeSyn", "1204 Media.DecodeParam"}));
    }

    // Writing the table back unchanged sends 3 configured and 5 empty elements, and
    // reading it again gives the same table.
    void unchangedTableRoundTrips() {
        DeviceSession s;
        Open(s, nvr);
        const ChannelTable before = ReadChannelTable(s, 8);
        // "0" and "OFF" are the values used for empty delay and time cells.
        const ChannelWrite w = BuildChannelWrite(before.rows, "0", "OFF");
        // Rows holding a camera become configured elements; the five others become empty elements
        // counted as removed.
        QCOMPARE(w.configured, 3);
        QCOMPARE(w.removed, 5);
        // WriteChannelTable returns the refused sets, so empty means each set was accepted.
        QVERIFY(WriteChannelTable(s, w).isEmpty());
        const QString dev = sim.device(nvr).label();
        const QString sent = LastJson(sim, dev, "NetWork.RemoteDeviceV3");
        // All three configured elements carry ConfName Torvin_LQ and each empty one a null
        // Decoder; passwords go back as read.
        QCOMPARE(sent.count("\"ConfName\" : \"Torvin_LQ\""), 3);
        QCOMPARE(sent.count("\"Decoder\" : null"), 5);
        QVERIFY(sent.contains("\"PassWord\" : \"cam1-secret\""));
        // The last three requests are the writes, code 1004, in the same order as the reads.
        QCOMPARE(Requests(sim, dev).mid(Requests(sim, dev).size() - 3),
                 QStringList({"1004 NetWork.RemoteDeviceV3", "1004 NetWork.DigTimeSyn",
                              "1004 Media.DecodeParam"}));
        const ChannelTable after = ReadChannelTable(s, 8);
        QCOMPARE(after.rows, before.rows);
    }

    // Worked example from the first row: channel cell "2" is written as Channel 1, "Yes" as
    // SynchResolution false, "OFF" as EnCheckTime false, with Enable true and SingleConnId
    // 0x00000001. The second row shows the opposite flags, and channel "1" gives 0.
    void rowsAreWritten_data() {
        QTest::addColumn<QStringList>("cells");
        QTest::addColumn<QString>("element");
        const QString empty = "{ \"ConnType\" : \"SINGLE\", \"Decoder\" : null, \"EnCheckTime\" : "
                              "true, \"Enable\" : false, \"SingleConnId\" : \"0x00000000\", "
                              "\"SynchResolution\" : false, \"TourIntv\" : 10 }";
        QTest::newRow("configured, own resolution, no time sync")
            << QStringList{"10.0.0.5", "34567", "admin", "pw", "Yes", "OFF", "150", "2"}
            << "{ \"ConnType\" : \"SINGLE\", \"Decoder\" : [ { \"Channel\" : 1, \"ConfName\" : "
               "\"Torvin_LQ\", \"DevType\" : \"IPC\", \"Enable\" : true, \"IPAddress\" : "
               "\"10.0.0.5\", \"Interval\" : 0, \"MainRtspUrl\" : \"\", \"PassWord\" : \"pw\", "
               "\"Port\" : 34567, \"Protocol\" : \"TCP\", \"StreamType\" : \"MAIN\", "
               "\"SubRtspUrl\" : \"\", \"UserName\" : \"admin\" } ], \"EnCheckTime\" : false, "
               "\"Enable\" : true, \"SingleConnId\" : \"0x00000001\", \"SynchResolution\" : false, "
               "\"TourIntv\" : 10 }";
        QTest::newRow("empty password is still configured")
            << QStringList{"10.0.0.6", "80", "op", "", "No", "UTC", "0", "1"}
            << "{ \"ConnType\" : \"SINGLE\", \"Decoder\" : [ { \"Channel\" : 0, \"ConfName\" : "
               "\"Torvin_LQ\", \"DevType\" : \"IPC\", \"Enable\" : true, \"IPAddress\" : "
               "\"10.0.0.6\", \"Interval\" : 0, \"MainRtspUrl\" : \"\", \"PassWord\" : \"\", "
               "\"Port\" : 80, \"Protocol\" : \"TCP\", \"StreamType\" : \"MAIN\", \"SubRtspUrl\" : "
               "\"\", \"UserName\" : \"op\" } ], \"EnCheckTime\" : true, \"Enable\" : true, "
               "\"SingleConnId\" : \"0x00000001\", \"SynchResolution\" : true, \"TourIntv\" : 10 }";
        // A row with an address but no further cells, or with its channel cell empty, writes the
        // same empty element as an unused row.
        QTest::newRow("only an address") << QStringList{"10.0.0.7"} << empty;
        QTest::newRow("no camera channel")
            << QStringList{"10.0.0.8", "80", "op", "", "No", "UTC", "0", ""} << empty;
    }
    void rowsAreWritten() {
        QFETCH(QStringList, cells);
        QFETCH(QString, element);
        // The defaults "150" and "OFF" feed only the delay and time lists, so remoteDevices
        // depends on the cells alone.
        const ChannelWrite w = BuildChannelWrite({ChannelRow::FromCells(cells)}, "150", "OFF");
        QCOMPARE(w.remoteDevices, "\"NetWork.RemoteDeviceV3\" : [ " + element + " ]");
    }

    void emptyDelayAndTimeTakeTheFirstItems() {
        // The empty row takes the defaults "0" and "OFF"; the second row's seven cells give time
        // UTC and delay 300.
        const ChannelWrite w = BuildChannelWrite(
            {ChannelRow(), ChannelRow::FromCells({"", "", "", "", "", "UTC", "300"})}, "0", "OFF");
        QCOMPARE(
            w.decodeParams,
            QString(
                "\"Media.DecodeParam\" : [ { \"deleyTimeMs\" : 0 }, { \"deleyTimeMs\" : 300 } ]"));
        QCOMPARE(w.timeSync, QString("\"NetWork.DigTimeSyn\" : [ { \"TimeSyn\" : \"OFF\" }, { "
                                     "\"TimeSyn\" : \"UTC\" } ]"));
        // ChannelSummaryText puts the configured and removed counts into the status text.
        QCOMPARE(ChannelSummaryText(3, 5), QString("Настроено цифровых каналов: 3, удалено: 5"));
    }

    // Every reply is judged: each refused set is returned with its "Ret".
    void everyReplyIsJudged_data() {
        QTest::addColumn<QString>("faults");
        QTest::addColumn<QList<ChannelRefusal>>("refused");
        QTest::newRow("none") << "" << QList<ChannelRefusal>{};
        // A fault "refuse=Name:code" makes the simulator answer that set with that Ret. Writing
        // goes on after a refusal, so both refusals of the last row come back in write order while
        // the middle set succeeds.
        QTest::newRow("first refused") << "refuse=NetWork.RemoteDeviceV3:107"
                                       << QList<ChannelRefusal>{{"NetWork.RemoteDeviceV3", "107"}};
        QTest::newRow("first and last refused")
            << "refuse=NetWork.RemoteDeviceV3:107,refuse=Media.DecodeParam:102"
            << QList<ChannelRefusal>{{"NetWork.RemoteDeviceV3", "107"},
                                     {"Media.DecodeParam", "102"}};
    }
    void everyReplyIsJudged() {
        QFETCH(QString, faults);
        QFETCH(QList<ChannelRefusal>, refused);
        DeviceSession s;
        Open(s, nvr);
        sim.device(nvr).setFaults(FaultsOf(faults));
        const ChannelTable t = ReadChannelTable(s, 8);
        QCOMPARE(WriteChannelTable(s, BuildChannelWrite(t.rows, "0", "OFF")), refused);
    }

    // Values the recorder garbled: the rest of the table is kept and each bad value is
    // named with its place; no number overflows.
    void badValuesAreNamedAndTheRestKept_data() {
        QTest::addColumn<QString>("channel");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("problem");
        // Only the second camera's Channel varies; 2147483647, a string and -5 are each named with
        // the element's place "channel 2" and its key, and that row's channel stays empty. "0x10"
        // reads as 16 and shows as 17, one-based.
        QTest::newRow("largest 32-bit")
            << "2147483647"
            << ""
            << "channel 2, Channel: '2147483647' is not a camera channel";
        QTest::newRow("not a number") << "\"x\""
                                      << ""
                                      << "channel 2, Channel: 'x' is not a camera channel";
        QTest::newRow("negative") << "-5"
                                  << ""
                                  << "channel 2, Channel: '-5' is not a camera channel";
        QTest::newRow("hexadecimal") << "\"0x10\""
                                     << "17"
                                     << "";
    }
    void badValuesAreNamedAndTheRestKept() {
        QFETCH(QString, channel);
        QFETCH(QString, shown);
        QFETCH(QString, problem);
        const QString camera = "{ \"ConnType\" : \"SINGLE\", \"Decoder\" : [ { \"Channel\" : %1, "
                               "\"IPAddress\" : \"10.0.0.%2\", \"Port\" : 34567, \"UserName\" : "
                               "\"admin\" } ], \"SynchResolution\" : true }";
        // Three rows for three elements; rows 0 and 2 fill whatever happens to row 1.
        QList<ChannelRow> rows(3);
        QStringList problems;
        FillRemoteDevices(rows,
                          "\"NetWork.RemoteDeviceV3\" : [ " + camera.arg("0").arg(1) + ", " +
                              camera.arg(channel).arg(2) + ", " + camera.arg("2").arg(3) + " ]",
                          &problems);
        QCOMPARE(problems, problem.isEmpty() ? QStringList() : QStringList{problem});
        // Channel 0 shows as "1" and Channel 2 as "3".
        QCOMPARE(rows[0].channel, QString("1"));
        QCOMPARE(rows[1].ip, QString("10.0.0.2"));
        QCOMPARE(rows[1].channel, shown);
        QCOMPARE(rows[2].channel, QString("3"));

        problems.clear();
        // A delay that is not a number is dropped and reported by its one-based position, item 2;
        // the other delays keep their order.
        QCOMPARE(DecodeDelaysFrom("{ \"DecodeDeleyTime\" : [ 0, \"abc\", 300 ] }", &problems),
                 QStringList({"0", "300"}));
        QCOMPARE(problems, QStringList{"DecodeDeleyTime, item 2: 'abc' is not a delay"});
    }

    // The channel count as the recorder gives it: hexadecimal read as such, and a count no
    // recorder has refused before anything is allocated for it.
    void channelCount_data() {
        // ChannelCount reads decimal or 0x-prefixed hex; empty text is 0, while a count too large
        // or non-numeric throws ConversionError.
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("count");
        QTest::newRow("decimal") << "8" << 8;
        QTest::newRow("hexadecimal") << "0x10" << 16;
        QTest::newRow("none") << "" << 0;
        QTest::newRow("two billion") << "2000000000" << -1;
        QTest::newRow("garbage") << "eight" << -1;
    }
    void channelCount() {
        QFETCH(QString, text);
        QFETCH(int, count);
        if (count >= 0)
            QCOMPARE(ChannelCount(text), count);
        else
            QVERIFY_THROWS_EXCEPTION(ConversionError, ChannelCount(text));
        DeviceSession s;
        Open(s, nvr);
        // The oversized count is refused with ConversionError even on a live, logged-in session.
        QVERIFY_THROWS_EXCEPTION(ConversionError, ReadChannelTable(s, 2000000000));
    }

    void foundDevicesAreParsed_data() {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<QStringList>("rows");
        // HostIP is hex with the first octet in the lowest byte: 0x1F00A8C0 gives C0, A8, 00, 1F,
        // that is 192.168.0.31. The entry without TCPPort is left out. Cells run address, port,
        // MAC, serial, host name, channel count.
        QTest::newRow("two, one without a port")
            << "{ \"Name\" : \"NetLocalSearch\", \"NetLocalSearch\" : [ { \"ChannelNum\" : 1, "
               "\"HostIP\" : \"0x1F00A8C0\", \"HostName\" : \"IPC\", \"MAC\" : "
               "\"02:54:4c:00:00:1f\", \"SN\" : \"abc\", \"TCPPort\" : 34567 }, { \"HostIP\" : "
               "\"0x2000A8C0\", \"HostName\" : \"NoPort\" } ], \"Ret\" : 100 }"
            << QStringList{"192.168.0.31 34567 02:54:4c:00:00:1f abc IPC 1"};
        // An empty search array gives no devices and no error.
        QTest::newRow("empty")
            << "{ \"Name\" : \"NetLocalSearch\", \"NetLocalSearch\" : [ ], \"Ret\" : 100 }"
            << QStringList{};
    }
    void foundDevicesAreParsed() {
        QFETCH(QString, reply);
        QFETCH(QStringList, rows);
        QStringList got;
        for (const FoundDevice& d : FoundDevicesFrom(reply))
            got << d.Cells().join(' ');
        QCOMPARE(got, rows);
    }

    void searchAbility() {
        TableString e;
        // A default TableString has no System_Function text, so the search counts as unsupported;
        // only SupportNetLocalSearch true enables it.
        QVERIFY(!SupportsNetLocalSearch(e));
        e.System_Function =
            "\"SystemFunction\" : { \"OtherFunction\" : { \"SupportNetLocalSearch\" : false } }";
        QVERIFY(!SupportsNetLocalSearch(e));
        e.System_Function.replace("false", "true");
        QVERIFY(SupportsNetLocalSearch(e));
    }

    // The search waits with its own time-out and puts the session's back however it ends.
    void searchRestoresTheReadTimeout() {
        DeviceSession s;
        Open(s, nvr);
        // 5000 is the search's own wait; 1234 is the read time-out the socket has afterwards,
        // whatever it was before.
        const QList<FoundDevice> found = NetLocalSearch(s, 5000, 1234);
        QVERIFY(!found.isEmpty());
        QCOMPARE(ReadTimeout(s.Socket()), 1234);

        // With "silent" the recorder never answers the search, so it ends with ExchangeError after
        // 100 ms, and the read time-out still becomes 2500.
        sim.device(nvr).setFaults(FaultsOf("silent=NetLocalSearch"));
        s.SetReadTimeoutMs(3000);
        QVERIFY_THROWS_EXCEPTION(ExchangeError, NetLocalSearch(s, 100, 2500));
        QCOMPARE(ReadTimeout(s.Socket()), 2500);
    }

    // A slow recorder that answers within the search time-out but after the read time-out.
    void searchWaitsLongerThanAReply() {
        DeviceSession s;
        Open(s, nvr);
        // Each reply comes 400 ms late, which the 100 ms read time-out alone would not wait for;
        // the search waits up to 3000 ms, then sets 100 again.
        sim.device(nvr).setFaults(FaultsOf("delay=400"));
        s.SetReadTimeoutMs(100);
        QVERIFY(!NetLocalSearch(s, 3000, 100).isEmpty());
        QCOMPARE(ReadTimeout(s.Socket()), 100);
    }
};

// No window is shown, so the test runs without a GUI application.
QTEST_GUILESS_MAIN(TestChannelsCore)
#include "tst_channels_core.moc"
