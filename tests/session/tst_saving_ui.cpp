/*
 * Checks what a settings save sends to a simulated device and how the form reacts. Each slot adds
 * one device to a devsim::Simulator, opens a session on a chosen page with OpenSession, edits
 * widgets, clicks save, and reads the simulator's request log from a count taken just before the
 * click. FakePrompts records every message box, so slots can check its texts and buttons and queue
 * answers to questions. Expected bodies start from the section text kept after loading, with only
 * the edited value replaced, so untouched sections must go back exactly as they came.
 */
#include "SessionFixture.h"
#include "discovery/DeviceListModel.h"

#include "protocol/Clock.h"
#include "session/DeviceSession.h"

#include <QGroupBox>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

namespace {

// The kept text with one value replaced, the way a save must send it.
QString WithValue(QString text, const QString& key, const QString& value) {
    // The text is taken by value and the result of JsonField is returned, so the caller's loaded
    // snapshot stays unchanged for later comparisons.
    return JsonField(text, "", "", key, value);
}

} // namespace

// Every slot builds its own simulator, prompts and form; only the temporary home directory is
// shared across slots.
class TestSavingUi : public QObject {
    Q_OBJECT
    QTemporaryDir home;

private slots:
    // Points TORVIN_LQ_HOME at a fresh temporary directory before any form exists; the directory
    // is removed together with the test object.
    void initTestCase() { qputenv("TORVIN_LQ_HOME", home.path().toLocal8Bit()); }

    void systemPageSendsOnlyTheChange() {
        devsim::Simulator sim;
        const int d = AddDevice(sim, "camera,ip=127.0.0.71,tcp=0");
        VERIFY_STARTS(sim);
        FakePrompts fake;
        TForm1 f;
        OpenSession(f, sim, d, f.TabSheet1);
        const QString dev = "127.0.0.71";
        // The loaded section texts are kept before any edit, so expected bodies derive from
        // exactly what the device sent.
        const QString location = f.SessionDevice().General_Location;
        const QString maintain = f.SessionDevice().General_AutoMaintain;
        const QString zone = f.SessionDevice().System_TimeZone;
        f.DateFormat->setEditText("DDMMYY");
        // The time zone entry of 3 h 30 min is expected to travel as timeMin "210" (3 × 60 + 30).
        f.TimeZone->setEditText("-03:30");
        // Requests(sim, dev, seen) later returns only what was logged after this count, that is,
        // what the save sent.
        const int seen = RequestCount(sim, dev);
        ClickSave(f);
        // AutoMaintain is sent even though nothing on it was edited, and it goes back unchanged.
        QCOMPARE(Requests(sim, dev, seen),
                 QStringList({"1004 General.Location", "1004 General.AutoMaintain",
                              "1004 System.TimeZone"}));
        // Panel 1's text is the value SetRequestText puts into every expected set request.
        const QString sid = f.PanelText(1);
        QCOMPARE(
            LastJson(sim, dev, "General.Location"),
            SetRequestText("General.Location", sid, WithValue(location, "DateFormat", "DDMMYY")));
        QCOMPARE(LastJson(sim, dev, "General.AutoMaintain"),
                 SetRequestText("General.AutoMaintain", sid, maintain));
        QCOMPARE(LastJson(sim, dev, "System.TimeZone"),
                 SetRequestText("System.TimeZone", sid, WithValue(zone, "timeMin", "210")));
        QCOMPARE(f.PanelText(3), QString("Настройки успешно сохранены"));
        // A save that the device fully accepts raises no prompt.
        QVERIFY(fake.Texts().isEmpty());

        // With the time sync on, the time goes between the two sections.
        f.CheckSyncTimeOnSaveParam->setChecked(true);
        // A fixed local time makes the time pushed to the device comparable exactly; the override
        // is cleared right after the click so later slots see the real clock.
        SetLocalNowOverride([] { return QDateTime(QDate(2021, 3, 3), QTime(19, 5, 9)); });
        const int again = RequestCount(sim, dev);
        ClickSave(f);
        SetLocalNowOverride({});
        // The AA05 time setting sits after General.Location and before the remaining System
        // sections.
        QCOMPARE(Requests(sim, dev, again),
                 QStringList({"1004 General.Location", "AA05 OPTimeSetting",
                              "1004 General.AutoMaintain", "1004 System.TimeZone"}));
        QCOMPARE(sim.device(d).lastTimeSetting(), QString("2021-03-03 19:05:09"));
    }

    void refusalsAndRestart() {
        devsim::Simulator sim;
        const int d = AddDevice(sim, "camera,ip=127.0.0.72,tcp=0");
        VERIFY_STARTS(sim);
        FakePrompts fake;
        TForm1 f;
        OpenSession(f, sim, d, f.TabSheet4);
        // A refusal in the middle: every section is still sent, the first refusal reported.
        sim.device(d).setFaults(FaultsOf("refuse=Detect.BlindDetect.[0]:607"));
        const int seen = RequestCount(sim, "127.0.0.72");
        ClickSave(f);
        // 11 is the full alarm page of this camera, so the refusal did not stop the remaining
        // sends.
        QCOMPARE(Requests(sim, "127.0.0.72", seen).size(), 11);
        QCOMPARE(fake.Texts(),
                 QStringList({"Конфигурация не существует\r\nDetect.BlindDetect.[0]"}));
        QCOMPARE(fake.All()[0].buttons, QStringList({"Yes"}));

        // 603 before a 107: the restart question, nothing about the 107.
        fake.shown.clear();
        // MotionDetect is sent before LossDetect, so the 603 comes first and only the restart
        // question is asked.
        sim.device(d).setFaults(
            FaultsOf("refuse=Detect.MotionDetect.[0]:603,refuse=Detect.LossDetect.[0]:107"));
        // questionAnswers feeds the next question; answer 1 declines the restart, and the session
        // must stay open.
        fake.questionAnswers << 1; // Cancel
        ClickSave(f);
        QCOMPARE(fake.Texts(), QStringList({"Требуется перезагрузить устройство"}));
        QVERIFY(f.SessionOpen());

        fake.shown.clear();
        sim.device(d).setFaults({});
        // Answer 0 accepts the reboot confirmation.
        fake.questionAnswers << 0; // OK: reboot
        f.RebootButtonClick();
        // Only the confirmation is shown; a successful reboot closes the session, writes its
        // result to panel 3 and counts one reboot on the device.
        QCOMPARE(fake.Texts().join('|'), QString("Перезагрузить устройство?"));
        QVERIFY(!f.SessionOpen());
        QCOMPARE(f.PanelText(3), QString("Устройство перезагружено"));
        QCOMPARE(sim.device(d).reboots(), 1);
    }

    void alarmPageSkipsWhatDidNotLoad() {
        devsim::Simulator sim;
        const int d = AddDevice(sim, "nvr4,ip=127.0.0.73,tcp=0"); // no video analysis
        VERIFY_STARTS(sim);
        FakePrompts fake;
        TForm1 f;
        OpenSession(f, sim, d, f.TabSheet4);
        const QString motion = f.SessionDevice().Detect_MotionDetect;
        // Flipping the box guarantees the Enable value sent differs from the loaded one, whatever
        // the device started with.
        f.MotionDetect->setChecked(!f.MotionDetect->isChecked());
        const int seen = RequestCount(sim, "127.0.0.73");
        ClickSave(f);
        const QStringList sent = Requests(sim, "127.0.0.73", seen);
        // The save sends the ten alarm sections this recorder loaded; Detect.Analyze.[0] was never
        // loaded, so it is not sent.
        QCOMPARE(sent.size(), 10);
        QVERIFY(!sent.contains("1004 Detect.Analyze.[0]"));
        QCOMPARE(LastJson(sim, "127.0.0.73", "Detect.MotionDetect.[0]"),
                 SetRequestText(
                     "Detect.MotionDetect.[0]", f.PanelText(1),
                     WithValue(motion, "Enable", f.MotionDetect->isChecked() ? "true" : "false")));
    }

    void networkNameChangeKeepsSession() {
        devsim::Simulator sim;
        const int d = AddDevice(sim, "camera,ip=127.0.0.74,tcp=0,name=Двор");
        VERIFY_STARTS(sim);
        FakePrompts fake;
        TForm1 f;
        OpenSession(f, sim, d, f.TabSheet3);
        QCOMPARE(f.HostName->text(), QString("Двор"));
        // The name from the device spec shows both in the HostName field and in column 6 of list
        // row 1.
        QCOMPARE(f.CellText(6, 1), QString("Двор"));
        const QString common = f.SessionDevice().NetWork_NetCommon_tcp;
        const QString dns = f.SessionDevice().NetWork_NetDNS;
        const int seen = RequestCount(sim, "127.0.0.74");
        ClickSave(f);
        // Unchanged values go back as they came, Cyrillic name included.
        QCOMPARE(LastJson(sim, "127.0.0.74", "NetWork.NetCommon"),
                 SetRequestText("NetWork.NetCommon", f.PanelText(1), common));
        QCOMPARE(LastJson(sim, "127.0.0.74", "NetWork.NetDNS"),
                 SetRequestText("NetWork.NetDNS", f.PanelText(1), dns));
        // NetCommon is the last section a network save sends.
        QCOMPARE(Requests(sim, "127.0.0.74", seen).last(), QString("1004 NetWork.NetCommon"));

        // A new host name keeps the session open and updates the list row, the request body and
        // the device's stored section.
        f.HostName->setText("Склад");
        ClickSave(f);
        QVERIFY(f.SessionOpen());
        QCOMPARE(f.CellText(6, 1), QString("Склад"));
        QCOMPARE(LastJson(sim, "127.0.0.74", "NetWork.NetCommon"),
                 SetRequestText("NetWork.NetCommon", f.PanelText(1),
                                WithValue(common, "HostName", "Склад")));
        QVERIFY(sim.device(d).section("NetWork.NetCommon").contains("Склад"));
        QCOMPARE(f.PanelText(3), QString("Настройки успешно сохранены"));
    }

    void lanAddressChangeEndsSession() {
        devsim::Simulator sim;
        const int d = AddDevice(sim, "camera,ip=127.0.0.75,tcp=0");
        VERIFY_STARTS(sim);
        FakePrompts fake;
        TForm1 f;
        OpenSession(f, sim, d, f.TabSheet3);
        // Changing the LAN address ends the session without a prompt; the list row and the IP
        // field show the new address.
        f.IP->setText("127.0.0.76");
        ClickSave(f);
        QVERIFY(!f.SessionOpen());
        QCOMPARE(f.PanelText(3), QString("Lan IP адрес изменен"));
        QCOMPARE(f.CellText(2, 1), QString("127.0.0.76"));
        QCOMPARE(f.IP->text(), QString("127.0.0.76")); // the entry is shown again, new address
        QVERIFY(fake.Texts().isEmpty());
        // Polled, because the device's move to the new address may land after the click returns.
        QTRY_COMPARE(sim.device(d).address().toString(), QString("127.0.0.76"));
    }

    void wifiAddressChangeEndsSession() {
        devsim::Simulator sim;
        const int d = AddDevice(sim, "camera,ip=127.0.0.77,tcp=0");
        // The Wi-Fi section is set before the simulator starts, so the session sees an enabled
        // Wi-Fi link and marks the connection as Wi-Fi.
        QVERIFY(sim.device(d).setSection("NetWork.Wifi",
                                         "{ \"Auth\" : \"WPA2PSK\", \"Channel\" : 0, \"Enable\" : "
                                         "true, \"EncrypType\" : \"AES\", "
                                         "\"GateWay\" : \"0x0100007F\", \"HostIP\" : "
                                         "\"0x4D00007F\", \"KeyType\" : 1, \"Keys\" : "
                                         "\"pw\", \"NetType\" : \"Infra\", \"SSID\" : \"yard\", "
                                         "\"Submask\" : \"0x00FFFFFF\" }"));
        VERIFY_STARTS(sim);
        FakePrompts fake;
        TForm1 f;
        OpenSession(f, sim, d, f.TabSheet3);
        QVERIFY(f.ConnectedViaWifi);
        QCOMPARE(f.WifiGroupBox->title(), QString(" WiFi connected "));
        // Editing the Wi-Fi address sends NetWork.Wifi but not NetCommon, then closes the session
        // and clears the Wi-Fi connected state.
        f.Wifi_IP->setText("127.0.0.78");
        const int seen = RequestCount(sim, "127.0.0.77");
        ClickSave(f);
        QVERIFY(!f.SessionOpen());
        QCOMPARE(f.PanelText(3), QString("WiFi IP адрес изменен"));
        const QStringList sent = Requests(sim, "127.0.0.77", seen);
        QVERIFY(sent.contains("1004 NetWork.Wifi"));
        QVERIFY(!sent.contains("1004 NetWork.NetCommon"));
        QCOMPARE(f.CellText(2, 1), QString("127.0.0.78"));
        QCOMPARE(f.WifiGroupBox->title(), QString(" WiFi "));
        QVERIFY(!f.ConnectedViaWifi);
    }

    // An address that is not one (set here past the editor's rule) is refused before
    // anything is sent; the session and the page stay.
    void badAddressRefusesSave() {
        devsim::Simulator sim;
        const int d = AddDevice(sim, "camera,ip=127.0.0.79,tcp=0");
        VERIFY_STARTS(sim);
        FakePrompts fake;
        TForm1 f;
        OpenSession(f, sim, d, f.TabSheet3);
        // A value with an empty part between dots is written straight into the field.
        f.DNS1->setText("8.8..8");
        const int seen = RequestCount(sim, "127.0.0.79");
        ClickSave(f);
        QCOMPARE(fake.Texts(), QStringList({"Ошибка обмена\r\nНеверный IP адрес: «8.8..8»"}));
        QVERIFY(f.SessionOpen());
        // The unchanged request count shows the address check runs before any send; the bad text
        // stays in the field.
        QCOMPARE(RequestCount(sim, "127.0.0.79"), seen);
        QCOMPARE(f.DNS1->text(), QString("8.8..8"));
    }

    void otherPagesSaveNothing() {
        devsim::Simulator sim;
        const int d = AddDevice(sim, "camera,ip=127.0.0.80,tcp=0");
        VERIFY_STARTS(sim);
        FakePrompts fake;
        TForm1 f;
        // TabSheet6 has nothing to save, so the click sends nothing and shows nothing.
        OpenSession(f, sim, d, f.TabSheet6);
        const int seen = RequestCount(sim, "127.0.0.80");
        ClickSave(f);
        QCOMPARE(Requests(sim, "127.0.0.80", seen), QStringList());
        QVERIFY(fake.Texts().isEmpty());
    }
};

QTEST_MAIN(TestSavingUi)
#include "tst_saving_ui.moc"
