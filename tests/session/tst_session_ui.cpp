/*
 * Checks what the form asks a simulated device for when a session opens and when each settings
 * page is first shown, and how a session ends: by a second double-click, a dropped or vanished
 * connection, a refused login, a flood of non-reply packets or a refused keep-alive. Each slot
 * lists a device with ListDevice, opens it by double-clicking its row, and compares the
 * simulator's request log, read from a recorded count, against fixed sequences. Pages load once
 * and keep what they loaded, so showing a page again sends nothing, while a section the device
 * refused is asked again. FakePrompts records every message box.
 */
#include "SessionFixture.h"
#include "discovery/DeviceListModel.h"

#include <QTableWidget>

#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTimer>

namespace {

// Every session opens with this sequence; slots append the requests of the page shown when it
// opens.
const QStringList SessionStart = {"E803 Login", "5005 SystemFunction", "FC03 SystemInfo",
                                  "1204 General.Location", "1204 NetWork.NetCommon"};
// Loads of the System page; General.Location is asked again here although the session start
// already fetched it.
const QStringList SystemPage = {"5005 MultiLanguage", "1204 General.Location",
                                "1204 General.AutoMaintain", "1204 System.TimeZone",
                                "1204 NetWork.OnlineUpgrade"};

} // namespace

class TestSessionUi : public QObject {
    Q_OBJECT
    QTemporaryDir home;

private slots:
    // TORVIN_LQ_HOME points at a temporary directory that lives as long as the test object.
    void initTestCase() { qputenv("TORVIN_LQ_HOME", home.path().toLocal8Bit()); }

    void cameraWithEveryFlag() {
        devsim::Simulator sim;
        const int d = AddDevice(sim, "camera,ip=127.0.0.61,tcp=0,pass=secret,runtime=149");
        VERIFY_STARTS(sim);
        FakePrompts fake;
        TForm1 f;
        f.show();
        f.Password->setText("secret");
        ListDevice(f, sim, d);
        DoubleClick(f);
        const QString dev = "127.0.0.61";
        // On failure, the recorded prompt texts are printed joined with '|'.
        QVERIFY2(fake.Texts().isEmpty(), qPrintable(fake.Texts().join('|')));
        // The spec gave tcp=0, so the expected port is read back from the simulator rather than
        // written into the test.
        QCOMPARE(f.PanelText(0),
                 "Подключен 127.0.0.61:" + QString::number(sim.device(d).tcpPort()));
        QCOMPARE(f.PanelText(1), QString("0x00000001"));
        QVERIFY(f.RowConnected(1));
        // With no page chosen beforehand, RTSP and then the System page load right after the
        // start.
        QCOMPARE(Requests(sim, dev), SessionStart + QStringList{"1204 NetWork.RTSP"} + SystemPage);
        QCOMPARE(f.ChannelNum->text(), QString("1"));
        QCOMPARE(f.DeviceType->text(), QString("IPC"));
        QCOMPARE(f.Aging->text(), QString("2 часов"));
        QVERIFY(!f.HardWare->text().isEmpty() && f.HardWare->isEnabled());
        // A single-channel camera: the channel list has one entry and DVRChannel stays disabled.
        QCOMPARE(f.Channel->count(), 1);
        QVERIFY(!f.DVRChannel->isEnabled());
        QCOMPARE(f.StreamType->currentText(), QString("Main"));
        QVERIFY(f.SaveParamButton->isEnabled() && f.RebootButton->isEnabled());
        QVERIFY(f.TimeZone->isEnabled() && !f.TimeZone->currentText().isEmpty());
        QVERIFY(f.RTSP->isEnabled() && f.RtspPlayButton->isEnabled());
        // The camera spec sets no alive value and the interval comes out as 20; keepAlive checks
        // 10 for alive=none and 1 for alive=1.
        QCOMPARE(f.KeepAliveInterval, 20);

        int seen = RequestCount(sim, dev);
        // The first show of the Network page asks these eight sections in this order.
        ShowPage(f, f.TabSheet3);
        QCOMPARE(
            Requests(sim, dev, seen),
            QStringList({"1204 NetWork.Wifi", "1204 NetWork.NetDHCP.[2]", "1204 NetWork.Nat",
                         "1204 NetWork.IPAdaptive", "1204 NetWork.NetDNS",
                         "1204 NetWork.NetDHCP.[0]", "1204 NetWork.NetNTP", "1204 NetWork.PMS"}));
        seen = RequestCount(sim, dev);
        ShowPage(f, f.TabSheet4);
        QCOMPARE(Requests(sim, dev, seen),
                 QStringList({"1204 Detect.MotionDetect.[0]", "1204 Detect.LossDetect.[0]",
                              "1204 Detect.BlindDetect.[0]", "1204 Detect.Analyze.[0]",
                              "1204 Detect.HumanDetection.[0]", "1204 Alarm.LocalAlarm.[0]",
                              "1204 Alarm.NetIPConflict", "1204 Alarm.NetAbort",
                              "1204 Storage.StorageFailure", "1204 Storage.StorageLowSpace",
                              "1204 Storage.StorageNotExist"}));
        QVERIFY(f.EventTable->isEnabled() && f.MotionDetect->isEnabled());
        seen = RequestCount(sim, dev);
        // The video page mixes one 5005 capability query into its section loads.
        ShowPage(f, f.TabSheet2);
        QCOMPARE(
            Requests(sim, dev, seen),
            QStringList({"1204 AVEnc.Encode", "1204 AVEnc.EncodeStaticParam",
                         "1204 Camera.ParamEx.[0]", "1204 Camera.ClearFog",
                         "1204 AVEnc.VideoWidget", "1204 Simplify.Encode", "5005 EncodeCapability",
                         "1204 AVEnc.SmartH264V2.[0]", "1204 Camera.Param.[0]"}));
        // Every page again: nothing is asked twice.
        seen = RequestCount(sim, dev);
        // Revisiting all four pages sends nothing, because the loaded sections are kept for the
        // session.
        for (QWidget* page : {f.TabSheet1, f.TabSheet2, f.TabSheet3, f.TabSheet4})
            ShowPage(f, page);
        QCOMPARE(Requests(sim, dev, seen), QStringList());

        QVERIFY(!f.SessionDevice().General_Location.isEmpty());
        // A second double-click on the connected row closes the session.
        DoubleClick(f); // closes the session
        QCOMPARE(f.PanelText(0), QString("Отключен"));
        QCOMPARE(f.PanelText(1), QString("0x00000000"));
        // The kept section texts are cleared when the session closes, while the list row's own
        // text stays.
        QVERIFY(f.SessionDevice().General_Location.isEmpty()); // forgotten with the session
        QVERIFY(!f.TableStrings->Text(0).isEmpty());
        QCOMPARE(f.IP->text(), QString("127.0.0.61")); // the list entry is shown again
    }

    void recorderWithSomeFlagsOff() {
        devsim::Simulator sim;
        const int d = AddDevice(sim, "nvr4,ip=127.0.0.62,tcp=0");
        VERIFY_STARTS(sim);
        FakePrompts fake;
        TForm1 f;
        f.show();
        ListDevice(f, sim, d);
        // The Network page is shown before connecting, so its sections load right after the start
        // instead of the System page.
        ShowPage(f, f.TabSheet3);
        DoubleClick(f);
        const QString dev = "127.0.0.62";
        // Network page: no Wi-Fi (flag off: no DHCP [2] either), no address adaptation.
        QCOMPARE(Requests(sim, dev),
                 SessionStart +
                     QStringList({"1204 NetWork.RTSP", "1204 NetWork.Nat", "1204 NetWork.NetDNS",
                                  "1204 NetWork.NetDHCP.[0]", "1204 NetWork.NetNTP",
                                  "1204 NetWork.PMS", "1204 NetWork.OnlineUpgrade"}));
        // A four-channel recorder: four channel entries and DVRChannel enabled.
        QCOMPARE(f.Channel->count(), 4);
        QVERIFY(f.DVRChannel->isEnabled());
        QVERIFY(!f.Wifi->isEnabled() && !f.IPAdapt->isEnabled());

        int seen = RequestCount(sim, dev);
        ShowPage(f, f.TabSheet2);
        // Recorder video loads include 5205 queries whose names carry an @ suffix.
        QCOMPARE(Requests(sim, dev, seen),
                 QStringList({"1204 NetUse.DigitalEncode.[0]", "1204 NetUse.DigitalAbility.[0]",
                              "5205 ChannelSystemFunction@SmartH264V2",
                              "1204 AVEnc.SmartH264V2.[0]", "1204 Camera.Param.[0]",
                              "5205 ChannelSystemFunction@SoftPhotoSensitiveMask"}));
        seen = RequestCount(sim, dev);
        ShowPage(f, f.TabSheet4);
        const QStringList alarm = Requests(sim, dev, seen);
        QVERIFY(!alarm.contains("1204 Detect.Analyze.[0]"));
        // Ten alarm sections, against eleven on the camera, since Detect.Analyze.[0] is missing.
        QCOMPARE(alarm.size(), 10);

        // Channel 2 with the Network page shown: the camera texts go, nothing is asked yet.
        ShowPage(f, f.TabSheet3);
        seen = RequestCount(sim, dev);
        // The index is set and ChannelChange is called directly, as the test drives both.
        f.Channel->setCurrentIndex(1);
        f.ChannelChange(1);
        QCOMPARE(Requests(sim, dev, seen), QStringList());
        QVERIFY(f.SessionDevice().Simplify_Encode.isEmpty());
        QVERIFY(f.SessionDevice().Detect_MotionDetect.isEmpty());
        ShowPage(f, f.TabSheet4);
        // Showing the alarm page again asks channel index 1's motion section, while
        // channel-independent sections such as LocalAlarm [0] stay cached.
        QVERIFY(Requests(sim, dev, seen).contains("1204 Detect.MotionDetect.[1]"));
        QVERIFY(!Requests(sim, dev, seen).contains("1204 Alarm.LocalAlarm.[0]")); // still kept
    }

    void refusedSectionIsAskedAgain() {
        devsim::Simulator sim;
        const int d = AddDevice(sim, "camera,ip=127.0.0.63,tcp=0");
        VERIFY_STARTS(sim);
        // NetWork.Nat is refused with 107 from the start.
        sim.device(d).setFaults(FaultsOf("refuse=NetWork.Nat:107"));
        FakePrompts fake;
        TForm1 f;
        f.show();
        ListDevice(f, sim, d);
        DoubleClick(f);
        ShowPage(f, f.TabSheet3);
        // The refused section disables only its own control, with no prompt.
        QVERIFY(!f.NAT->isEnabled() && !f.NAT->isChecked());
        QVERIFY(f.DNS1->isEnabled());
        QVERIFY(fake.Texts().isEmpty());
        const int seen = RequestCount(sim, "127.0.0.63");
        ShowPage(f, f.TabSheet1);
        ShowPage(f, f.TabSheet3);
        // Leaving and returning asks the refused section again and nothing else.
        QCOMPARE(Requests(sim, "127.0.0.63", seen), QStringList({"1204 NetWork.Nat"}));
    }

    void droppedConnectionWhileLoading() {
        devsim::Simulator sim;
        const int d = AddDevice(sim, "camera,ip=127.0.0.64,tcp=0");
        VERIFY_STARTS(sim);
        // The start sends 5 requests and RTSP a 6th, so a drop after 8 falls inside the System
        // page's five loads.
        sim.device(d).setFaults(FaultsOf("drop-after=8")); // within the System page
        FakePrompts fake;
        TForm1 f;
        f.show();
        ListDevice(f, sim, d);
        DoubleClick(f);
        QCOMPARE(fake.Texts(), QStringList({"Ошибка обмена"}));
        // A single Yes button marks the loader's box.
        QCOMPARE(fake.All()[0].buttons, QStringList({"Yes"})); // the loader's box
        QVERIFY(!f.SessionOpen());
        QCOMPARE(f.PanelText(0), QString("Отключен"));
        // After the drop, page controls are disabled and any override cursor set during loading
        // has been restored.
        QVERIFY(!f.DateFormat->isEnabled() && !f.SaveParamButton->isEnabled());
        QVERIFY(!f.TimeZone->isEnabled() && !f.Channel->isEnabled());
        QCOMPARE(QApplication::overrideCursor(), nullptr);
    }

    // A device that keeps sending packets that are not the reply holds the window for at
    // most three read time-outs, and the message says what it did.
    void deviceThatNeverAnswers() {
        devsim::Simulator sim;
        const int d = AddDevice(sim, "camera,ip=127.0.0.68,tcp=0");
        VERIFY_STARTS(sim);
        FakePrompts fake;
        TForm1 f;
        // A 300 ms read timeout keeps the bound below short.
        f.EditTCP_ReadTimeout->setText("300");
        // The flood starts only after opening on TabSheet6, so the session start is unaffected and
        // the System page triggers it.
        OpenSession(f, sim, d, f.TabSheet6);
        sim.device(d).setFaults(FaultsOf("flood=General.Location"));
        QElapsedTimer clock;
        clock.start();
        ShowPage(f, f.TabSheet1);
        // The bound is the read timeout times ReplyDeadlineFactor plus 2 s of slack; the elapsed
        // time is printed on failure.
        QVERIFY2(clock.elapsed() < 300 * ReplyDeadlineFactor + 2000,
                 qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(fake.Texts(), QStringList({"Ошибка обмена\r\nУстройство присылает пакеты, "
                                            "которые не являются ответом"}));
        QVERIFY(!f.SessionOpen());
    }

    // A device that vanishes between exchanges (switched off, unplugged) ends the session
    // with the message, as one that stops answering does.
    void deviceThatVanishes() {
        devsim::Simulator sim;
        const int d = AddDevice(sim, "camera,ip=127.0.0.69,tcp=0");
        VERIFY_STARTS(sim);
        FakePrompts fake;
        TForm1 f;
        OpenSession(f, sim, d, f.TabSheet6);
        QVERIFY(fake.Texts().isEmpty());
        // Stopping the simulator cuts the device off between exchanges.
        sim.stop();
        // Polled for up to 5 s, since the loss is noticed asynchronously; this message differs
        // from the loader's one.
        QTRY_VERIFY_WITH_TIMEOUT(!f.SessionOpen(), 5000);
        QTRY_COMPARE(fake.Texts(), QStringList({"Ошибка обмена!"}));
        QCOMPARE(f.PanelText(0), QString("Отключен"));
        QVERIFY(!f.SaveParamButton->isEnabled());

        // Closing it ourselves says nothing.
        VERIFY_STARTS(sim);
        fake.shown.clear();
        DoubleClick(f);
        QVERIFY(f.SessionOpen());
        DoubleClick(f);
        QVERIFY(!f.SessionOpen());
        // Pending events are processed so that any queued prompt would appear before the check
        // that none did.
        QCoreApplication::processEvents();
        QVERIFY(fake.Texts().isEmpty());
    }

    void loginRefusedAndUnreachable() {
        devsim::Simulator sim;
        const int d = AddDevice(sim, "camera,ip=127.0.0.65,tcp=0,pass=right");
        VERIFY_STARTS(sim);
        FakePrompts fake;
        TForm1 f;
        f.show();
        // The spec's password differs, so login is refused and the session never opens.
        f.Password->setText("wrong");
        ListDevice(f, sim, d);
        DoubleClick(f);
        QCOMPARE(fake.Texts(), QStringList({"Ошибка имени пользователя и пароля"}));
        QCOMPARE(f.PanelText(0), QString("Отключен"));

        // Nothing listening there: no connection.
        fake.shown.clear();
        // The row's kept text gets TCPPort 1 and the visible row gets port 1 too, so the next
        // attempt targets a port where nothing listens.
        QString moved = f.TableStrings->Text(0);
        JsonFieldSet(moved, "", "", "TCPPort", "1");
        f.TableStrings->SetText(0, moved);
        f.SetTableRow(1, {f.IP->text(), "1", "", "", ""});
        DoubleClick(f);
        QCOMPARE(fake.Texts(), QStringList({"Нет подключения!"}));
        QCOMPARE(f.PanelText(0), QString("Отключен"));

        // Two rows with the same address and port: no attempt.
        fake.shown.clear();
        ListDevice(f, sim, d);
        // Row 2's address and port are copied into row 1, making two rows identical; the duplicate
        // is caught before any request.
        f.SetTableRow(1, {f.CellText(2, 2), f.CellText(3, 2), "", "", ""});
        const int before = RequestCount(sim, "127.0.0.65");
        DoubleClick(f);
        QCOMPARE(fake.Texts(), QStringList({"Подключение невозможно, адрес или порт повторяется"}));
        QCOMPARE(RequestCount(sim, "127.0.0.65"), before);
    }

    void keepAlive() {
        devsim::Simulator sim;
        const int d = AddDevice(sim, "camera,ip=127.0.0.66,tcp=0,alive=1");
        // alive=none leaves the default interval of 10 s, checked as a 10000 ms timer.
        const int quiet = AddDevice(sim, "camera,ip=127.0.0.67,tcp=0,alive=none");
        VERIFY_STARTS(sim);
        FakePrompts fake;
        TForm1 f;
        f.show();
        ListDevice(f, sim, quiet);
        DoubleClick(f);
        QCOMPARE(f.KeepAliveInterval, 10);
        QCOMPARE(f.TimerKeepAlive->interval(), 10000);
        QVERIFY(f.TimerKeepAlive->isActive());
        // A coarse timer may fire 5 % early: the keep-alive goes only after the full interval.
        QCOMPARE(f.TimerKeepAlive->timerType(), Qt::PreciseTimer);
        DoubleClick(f);

        // The list is cleared and the current cell moved before listing the second device.
        f.Table->setCurrentCell(0, 2);
        f.TableStrings->Clear();
        ListDevice(f, sim, d);
        DoubleClick(f);
        QCOMPARE(f.KeepAliveInterval, 1);
        // With a 1 s interval, a keep-alive must reach the device within 3 s.
        QTRY_VERIFY_WITH_TIMEOUT(Requests(sim, "127.0.0.66").contains("EE03 KeepAlive"), 3000);
        QVERIFY(f.SessionOpen());
        // Refusing the keep-alive with 105 ends the session with its own message.
        sim.device(d).setFaults(FaultsOf("refuse=KeepAlive:105"));
        QTRY_VERIFY_WITH_TIMEOUT(!f.SessionOpen(), 3000);
        QCOMPARE(fake.Texts(), QStringList({"Соединение отсутствует!"}));
        QCOMPARE(f.PanelText(0), QString("Отключен"));
    }

    // The row shown as connected is the one whose address and port are the session's, not
    // every row whose "address:port" text occurs in the session's text.
    void connectedRowIsTheSessionsOwn() {
        devsim::Simulator sim;
        const int d = AddDevice(sim, "camera,ip=127.0.0.69,tcp=0");
        VERIFY_STARTS(sim);
        FakePrompts fake;
        TForm1 f;
        f.show();
        const quint16 port = sim.device(d).tcpPort();
        // Builds a list entry from the device's real NetCommon text with HostIP and TCPPort
        // replaced in place by JsonFieldSet.
        const auto listAt = [&](const QString& ip, quint16 tcp) {
            TableString e;
            e.NetWork_NetCommon_udp = QStringLiteral("\"NetWork.NetCommon\" : ") +
                                      sim.device(d).section("NetWork.NetCommon");
            JsonFieldSet(e.NetWork_NetCommon_udp, "", "", "HostIP", IPToHex(ip));
            JsonFieldSet(e.NetWork_NetCommon_udp, "", "", "TCPPort", QString::number(tcp));
            f.TableStrings->Append(e);
        };
        listAt("27.0.0.69", port);       // its text is the end of the session's address
        listAt("127.0.0.69", port / 10); // its port is the start of the session's port
        // ListDevice returns the row of the real device, listed after the two decoys.
        const int row = ListDevice(f, sim, d);
        DoubleClick(f);
        QVERIFY(f.SessionOpen());
        QVERIFY(f.RowConnected(row));
        QVERIFY(!f.RowConnected(1));
        QVERIFY(!f.RowConnected(2));
        DoubleClick(f);
        // Closing the session clears the connected mark from the session's row.
        QVERIFY(!f.RowConnected(row));
    }

    void telnetProbe() {
        devsim::Simulator sim;
        const int d = AddDevice(sim, "camera,ip=127.0.0.68,tcp=0");
        VERIFY_STARTS(sim);
        FakePrompts fake;
        TForm1 f;
        f.show();
        ListDevice(f, sim, d);
        DoubleClick(f);
        // Nothing listens on port 23 there: refused at once.
        QTRY_COMPARE_WITH_TIMEOUT(f.PanelText(2), QString("Telnet: нет"), 2500);
        QCOMPARE(f.TelnetEnButton->text(), QString("Включить Telnet"));
        // Closing the session resets panel 2 to the bare Telnet label.
        DoubleClick(f);
        QCOMPARE(f.PanelText(2), QString("Telnet:"));

        QTcpServer telnet;
        // The test is skipped when port 23 on that address cannot be bound, which ports below 1024
        // often prevent.
        if (!telnet.listen(QHostAddress("127.0.0.68"), 23))
            QSKIP("port 23 cannot be taken here");
        // Reopening probes again and now finds the listener.
        DoubleClick(f);
        QTRY_COMPARE_WITH_TIMEOUT(f.PanelText(2), QString("Telnet: есть"), 2500);
        QCOMPARE(f.TelnetEnButton->text(), QString("Отключить Telnet"));
    }
};

// QTEST_MAIN runs the slots in order; the .moc include supplies the code for the Q_OBJECT class
// declared in this .cpp.
QTEST_MAIN(TestSessionUi)
#include "tst_session_ui.moc"
