// The device log, the settings files, the Wi-Fi scan and the address helpers.
#include "MaintenanceFixture.h"
#include "maintenance/AddressHelpers.h"
#include "maintenance/DeviceTransfer.h"
#include "maintenance/WifiScan.h"
#include "protocol/Errors.h"
#include "protocol/JsonText.h"
#include "protocol/RetText.h"

#include <QTemporaryDir>

// One simulator with a camera and a recorder is shared by every test. init clears faults before
// each test, so a fault set in one test does not reach the next.
class TestTransfer : public QObject {
    Q_OBJECT
    devsim::Simulator sim;
    // Stays -1 until initTestCase adds the devices.
    int camera = -1;
    int recorder = -1;
    QTemporaryDir dir;

private slots:
    void initTestCase() {
        camera = AddDevice(sim, "camera,ip=127.0.0.135,tcp=0");
        recorder = AddDevice(sim, "nvr4,ip=127.0.0.136,tcp=0");
        VERIFY_STARTS(sim);
    }
    void init() {
        for (int d : {camera, recorder})
            sim.device(d).setFaults({});
    }

    void reformatLog() {
        // Line breaks are added around brackets and braces and between members. The commas between
        // members are dropped, and an empty object is still written as a pair of braces on
        // separate lines.
        QCOMPARE(ReformatLog(R"("L" : [ { "a" : 1, "b" : "x" }, { } ])"),
                 QString("\"L\" : \r\n[ \r\n{\r\n \"a\" : 1\r\n \"b\" : \"x\" \r\n}\r\n \r\n{\r\n "
                         "\r\n} \r\n]"));
    }

    void logIsQueriedOnceFromTheStart() {
        DeviceSession s;
        QVERIFY(OpenDeviceSession(s, sim, camera));
        // The log is set after login, so the query below must read it fresh from the device.
        QVERIFY(sim.device(camera).setSection(
            "OPLogQuery", R"([ { "Data" : "Склад", "Time" : "2024-05-17 08:30:00" } ])",
            devsim::Store::Info));
        const DeviceLog log = QueryDeviceLog(s);
        QCOMPARE(log.ret, QString("100"));
        // The request sent carries the session's id. Its begin and end times are fixed, as the
        // literal below shows.
        QCOMPARE(LastJson(sim, "127.0.0.135", "OPLogQuery"), LogQueryText(s.SessionId()));
        QCOMPARE(
            LogQueryText("0x00000001"),
            QString(R"({ "Name" : "OPLogQuery", "OPLogQuery" : { "BeginTime" : )"
                    R"("2000-00-00 00:00:00", "EndTime" : "2120-07-29 18:08:53", )"
                    R"("LogPosition" : 0, "Type" : "LogAll" }, "SessionID" : "0x00000001" })"));
        // The file holds the device's bytes; only line ends are added.
        QCOMPARE(log.FileBytes(),
                 QString("\"OPLogQuery\" : \r\n[ \r\n{\r\n \"Data\" : \"Склад\"\r\n \"Time\" : "
                         "\"2024-05-17 08:30:00\" \r\n} \r\n]")
                     .toUtf8());

        const OpResult deleted = DeleteDeviceLog(s);
        QVERIFY(deleted.ok());
        QCOMPARE(deleted.text, QString("Журнал удален"));
        const DeviceLog empty = QueryDeviceLog(s);
        QCOMPARE(empty.ret, QString("100"));
        // After deletion the log query still succeeds but returns no entries.
        QVERIFY(empty.member.isEmpty());

        // The two refusals surface differently: the delete gives RetText(107) as its text, while
        // the query gives the bare code 605 as ret.
        sim.device(camera).setFaults(FaultsOf("refuse=OPLogManager:107,refuse=OPLogQuery:605"));
        QCOMPARE(DeleteDeviceLog(s).text, RetText(107));
        QCOMPARE(QueryDeviceLog(s).ret, QString("605"));
    }

    void settingsComeAndGoByteForByte_data() {
        QTest::addColumn<QByteArray>("image");
        QTest::newRow("every byte value") << devsim::DefaultSettingsImage("x");
        QTest::newRow("20 bytes") << QByteArray(20, 'A');
        // Text that looks like a reply with a code is still returned as settings bytes.
        QTest::newRow("a long text") << QByteArray("{ \"Ret\" : 107 }") + QByteArray(300, ' ');
    }
    void settingsComeAndGoByteForByte() {
        QFETCH(QByteArray, image);
        // The image is downloaded, written to a file, read back and uploaded. The upload counter
        // must rise by exactly one, and the device must hold the same bytes.
        sim.device(camera).setSettingsImage(image);
        DeviceSession s;
        QVERIFY(OpenDeviceSession(s, sim, camera));
        const SettingsDownload got = DownloadSettings(s);
        QVERIFY(got.refusal.isEmpty());
        QCOMPARE(got.bytes, image);

        const QString path = dir.filePath("settings.cfg");
        QVERIFY_THROWS_NO_EXCEPTION(WriteFileAtomically(path, got.bytes));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const int uploads = sim.device(camera).transfer().settingsUploads;
        const OpResult sent = UploadSettings(s, file.readAll());
        QVERIFY(sent.ok());
        QCOMPARE(sent.text, QString("Настройки успешно загружены"));
        QCOMPARE(sim.device(camera).transfer().settingsUploads, uploads + 1);
        QCOMPARE(sim.device(camera).transfer().uploadedSettings, image);
    }

    void settingsRefusedOrMissing() {
        DeviceSession s;
        QVERIFY(OpenDeviceSession(s, sim, camera));
        sim.device(camera).setFaults(
            FaultsOf("refuse=UploadSettings:603,refuse=DownloadSettings:107"));
        // The refused upload still reached the device, which stored "abc" before answering 603.
        QCOMPARE(UploadSettings(s, "abc").ret, QString("603"));
        QCOMPARE(sim.device(camera).transfer().uploadedSettings, QByteArray("abc"));
        // A refusal is no settings file.
        const SettingsDownload refused = DownloadSettings(s);
        QCOMPARE(refused.refusal, QString("107"));
        QVERIFY(refused.bytes.isEmpty());

        // A reply without payload: nothing to save (the bare header is no settings file).
        sim.device(camera).setFaults({});
        sim.device(camera).setSettingsImage(QByteArray());
        // An empty image comes back as empty bytes with no refusal, which is different from the
        // refused case above.
        const SettingsDownload none = DownloadSettings(s);
        QVERIFY(none.bytes.isEmpty());
        QVERIFY(none.refusal.isEmpty());
    }

    void failedWriteLeavesNoFile() {
        // A plain file takes the name the folder would need, so the write must fail. FileError
        // carries the path and a reason, and no file may remain at the path.
        QFile blocker(dir.filePath("not-a-folder"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        const QString path = dir.filePath("not-a-folder/settings.cfg");
        QString error;
        try {
            WriteFileAtomically(path, "bytes");
        } catch (const FileError& e) {
            error = e.reason();
            QCOMPARE(e.path(), path);
        }
        QVERIFY(!error.isEmpty());
        QVERIFY(!QFile::exists(path));
    }

    void wifiScanReply_data() {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<bool>("found");
        QTest::addColumn<QStringList>("ssids"); // "SSID/Auth/EncrypType" per row
        const QString two =
            R"("WifiAP" : [ { "Auth" : "WPA2PSK", "EncrypType" : "AES", "SSID" : "A" }, )"
            R"({ "Auth" : "OPEN", "EncrypType" : "NONE", "SSID" : "B" } ])";
        // A reply without a WifiAP object counts as nothing found, even though its Ret is 100.
        QTest::newRow("no number")
            << R"({ "Name" : "WifiAP", "Ret" : 100 })" << false << QStringList();
        QTest::newRow("as many as counted")
            << R"({ "Ret" : 100, "WifiAP" : { "Numbers" : 2, )" + two + " } }" << true
            << QStringList{"A/WPA2PSK/AES", "B/OPEN/NONE"};
        // Numbers decides the row count. The two missing rows come back with empty fields, shown
        // as "//".
        QTest::newRow("counted more")
            << R"({ "Ret" : 100, "WifiAP" : { "Numbers" : 4, )" + two + " } }" << true
            << QStringList{"A/WPA2PSK/AES", "B/OPEN/NONE", "//", "//"};
        // A smaller count cuts the table, so the second access point is dropped.
        QTest::newRow("counted fewer")
            << R"({ "Ret" : 100, "WifiAP" : { "Numbers" : 1, )" + two + " } }" << true
            << QStringList{"A/WPA2PSK/AES"};
    }
    void wifiScanReply() {
        QFETCH(QString, reply);
        QFETCH(bool, found);
        QFETCH(QStringList, ssids);
        const WifiScan scan = ReadWifiScan(reply);
        QCOMPARE(scan.found, found);
        QStringList rows;
        for (const QStringList& r : scan.rows)
            rows << r[0] + '/' + r[3] + '/' + r[4];
        QCOMPARE(rows, ssids);
    }

    void wifiScanOfDevices() {
        DeviceSession s;
        QVERIFY(OpenDeviceSession(s, sim, camera));
        const WifiScan scan = ScanWifi(s);
        QVERIFY(scan.found);
        QCOMPARE(scan.rows.size(), 3);
        QCOMPARE(scan.rows[1], QStringList({"Warehouse 2", "-67", "11", "WPAPSK", "TKIP"}));
        // The scan request carries only the name and the session id.
        QCOMPARE(LastJson(sim, "127.0.0.135", "WifiAP"),
                 "{ \"Name\" : \"WifiAP\", \"SessionID\" : \"" + s.SessionId() + "\" }");
        // A device claiming more access points than a table takes.
        QVERIFY(sim.device(camera).setSection(
            "WifiAP", R"({ "Numbers" : 2000000000, "WifiAP" : [ ] })", devsim::Store::Info));
        // A count of 2000000000 is capped at MaxWifiRows rows.
        QCOMPARE(ScanWifi(s).rows.size(), MaxWifiRows);

        DeviceSession nvr; // no Wi-Fi: the device has no such name
        QVERIFY(OpenDeviceSession(nvr, sim, recorder));
        QVERIFY(!ScanWifi(nvr).found);
    }

    void pcAddressPlusOne_data() {
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("pc");
        QTest::addColumn<int>("outcome");
        QTest::addColumn<QString>("ip");
        using O = PcNextAddress::Outcome;
        QTest::newRow("next") << "192.168.1.10"
                              << "192.168.1.20" << int(O::Address) << "192.168.1.21";
        QTest::newRow("last octet 255") << "10.0.0.7"
                                        << "10.0.0.255" << int(O::OutOfRange) << "";
        QTest::newRow("no device shown") << "0.0.0.0"
                                         << "192.168.1.20" << int(O::Nothing) << "";
        QTest::newRow("blank device") << ""
                                      << "192.168.1.20" << int(O::Nothing) << "";
        QTest::newRow("no PC address") << "192.168.1.10"
                                       << "" << int(O::Nothing) << "";
    }
    void pcAddressPlusOne() {
        QFETCH(QString, shown);
        QFETCH(QString, pc);
        QFETCH(int, outcome);
        QFETCH(QString, ip);
        const PcNextAddress next = PcAddressPlusOne(shown, pc, "255.255.255.0", "192.168.1.1");
        QCOMPARE(int(next.outcome), outcome);
        QCOMPARE(next.ip, ip);
        // The mask and gateway are passed through only when an address came out.
        if (next.outcome == PcNextAddress::Outcome::Address) {
            QCOMPARE(next.submask, QString("255.255.255.0"));
            QCOMPARE(next.gateway, QString("192.168.1.1"));
        }
    }

    void lanDefaults() {
        // The fields are ip, submask, gateway, dns1 and dns2, in that order.
        const LanAddresses page{"10.1.1.5", "255.0.0.0", "10.1.1.1", "10.1.1.2", "10.1.1.3"};
        const LanAddresses shown =
            WithLanDefaults(page, {"192.168.1.10", "255.255.255.0", "0.0.0.0", "0.0.0.0", ""});
        QCOMPARE(shown.ip, QString("192.168.1.10"));
        QCOMPARE(shown.submask, QString("255.255.255.0"));
        QCOMPARE(shown.gateway, QString("10.1.1.1"));
        QCOMPARE(shown.dns1, QString("10.1.1.2"));
        QCOMPARE(shown.dns2, QString("10.1.1.3"));
    }
};

QTEST_GUILESS_MAIN(TestTransfer)
#include "tst_transfer.moc"
