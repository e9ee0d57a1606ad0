// Firmware upgrade over a session: chunks, refusals and the device's reports.
#include "LoopbackPeer.h"
#include "MaintenanceFixture.h"
#include "maintenance/Firmware.h"
#include "protocol/Packet.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QTemporaryDir>

namespace {

// Records every progress callback for later comparison. Progress returns callbacks that capture
// this, so the Seen must outlive the UpgradeProgress it hands out. pump stays unset unless asked
// for, so pumped counts calls only in tests that request it.
struct Seen {
    QList<int> uploaded, upgrading;
    int waiting = 0;
    int pumped = 0;
    UpgradeProgress Progress(bool pump = false) {
        UpgradeProgress p;
        p.uploaded = [this](int v) { uploaded << v; };
        p.upgrading = [this](int v) { upgrading << v; };
        p.waiting = [this] { ++waiting; };
        if (pump)
            p.pump = [this] { ++pumped; };
        return p;
    }
};

QByteArray Report(quint16 code, const QByteArray& payload, quint8 version = 0x01) {
    // Splits the 16-bit code into its low and high byte. For example, 1524 = 0x05F4 gives 0xF4 and
    // 0x05.
    return LoopbackPeer::Reply(quint8(code & 0xFF), quint8(code >> 8), payload, version);
}

} // namespace

class TestFirmware : public QObject {
    Q_OBJECT
    QTemporaryDir dir;

private slots:
    void uploadPercent_data() {
        QTest::addColumn<qint64>("sent");
        QTest::addColumn<qint64>("size");
        QTest::addColumn<int>("percent");
        // 32768 of 70000 is 46.8 per cent and rounds to 47; 65536 of 70000 is 93.6 and rounds to
        // 94.
        QTest::newRow("70000 first") << qint64(32768) << qint64(70000) << 47;
        QTest::newRow("70000 second") << qint64(65536) << qint64(70000) << 94;
        QTest::newRow("70000 last") << qint64(70000) << qint64(70000) << 100;
        // 0.5, 1.5 and 2.5 per cent: halves go to the even number.
        QTest::newRow("half to 0") << qint64(5) << qint64(1000) << 0;
        QTest::newRow("half to 2") << qint64(15) << qint64(1000) << 2;
        QTest::newRow("half stays 2") << qint64(25) << qint64(1000) << 2;
        // A file shorter than one chunk reaches 100 in a single step.
        QTest::newRow("small file") << qint64(7) << qint64(7) << 100;
    }
    void uploadPercent() {
        QFETCH(qint64, sent);
        QFETCH(qint64, size);
        QFETCH(int, percent);
        QCOMPARE(UploadPercent(sent, size), percent);
    }

    void fileGoesInChunksThenReportsFollow() {
        devsim::Simulator sim;
        const int d = AddDevice(sim, "camera,ip=127.0.0.131,tcp=0");
        // The device reports 10, 55 and 100, which arrive as progress, then 515, which
        // AwaitUpgradeEnd returns below. There are 20 ms between reports.
        sim.device(d).setFaults(FaultsOf("upgrade-reports=10:55:100:515,upgrade-interval=20"));
        VERIFY_STARTS(sim);
        const QString path = dir.filePath("fw70000.bin");
        const QByteArray firmware = WriteRandomFile(path, 70000);
        DeviceSession s;
        QVERIFY(OpenDeviceSession(s, sim, d));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));

        Seen seen;
        // An empty string means the device accepted the start and every chunk.
        QCOMPARE(UploadFirmware(s, file, seen.Progress()), QString());
        QCOMPARE(seen.uploaded, QList<int>({47, 94, 100}));
        // 70000 = 32768 + 32768 + 4464: three data chunks numbered 0 to 2, then an end packet with
        // sequence 3, no bytes and end flag 1.
        QCOMPARE(Chunks(sim, "127.0.0.131"),
                 QStringList({"0 32768 0", "1 32768 0", "2 4464 0", "3 0 1"}));
        QCOMPARE(Trail(sim.log().entries("127.0.0.131")).at(1),
                 QString("F005 OPSystemUpgrade 100"));
        // The device reassembled exactly the bytes written to the file.
        QCOMPARE(sim.device(d).transfer().firmware, firmware);

        QCOMPARE(AwaitUpgradeEnd(s, seen.Progress()), 515);
        // waiting is called once per wait, not once per report.
        QCOMPARE(seen.waiting, 1);
        QCOMPARE(seen.upgrading, QList<int>({10, 55, 100}));
    }

    // A refused start or chunk comes back as the device's "Ret"; nothing more goes.
    void refusalsStopTheUpload_data() {
        QTest::addColumn<QString>("faults");
        QTest::addColumn<QStringList>("chunks");
        QTest::addColumn<QString>("ret");
        // A refused start sends no chunk at all, and its code comes back as the result.
        QTest::newRow("start") << "refuse=OPSystemUpgrade:512" << QStringList() << "512";
        // A refusal of chunk 1 comes after chunks 0 and 1 went out. Chunk 2 and the end packet
        // never go.
        QTest::newRow("second chunk")
            << "refuse-chunk=1:513" << QStringList{"0 32768 0", "1 32768 0"} << "513";
    }
    void refusalsStopTheUpload() {
        QFETCH(QString, faults);
        QFETCH(QStringList, chunks);
        QFETCH(QString, ret);
        devsim::Simulator sim;
        const int d = AddDevice(sim, "camera,ip=127.0.0.132,tcp=0");
        sim.device(d).setFaults(FaultsOf(faults));
        VERIFY_STARTS(sim);
        QByteArray bytes(70000, 'x');
        // A QBuffer stands where fileGoesInChunksThenReportsFollow passes a QFile.
        QBuffer file(&bytes);
        QVERIFY(file.open(QIODevice::ReadOnly));
        DeviceSession s;
        QVERIFY(OpenDeviceSession(s, sim, d));
        // {} is an UpgradeProgress with no callbacks set.
        QCOMPARE(UploadFirmware(s, file, {}), ret);
        QCOMPARE(Chunks(sim, "127.0.0.132"), chunks);
    }

    // An empty file is no firmware: the device is not told to start.
    void emptyFileIsRefusedBeforeAnythingGoes() {
        devsim::Simulator sim;
        const int d = AddDevice(sim, "camera,ip=127.0.0.135,tcp=0");
        VERIFY_STARTS(sim);
        QByteArray bytes;
        QBuffer file(&bytes);
        QVERIFY(file.open(QIODevice::ReadOnly));
        DeviceSession s;
        QVERIFY(OpenDeviceSession(s, sim, d));
        // Counted after login, so only requests made by UploadFirmware could change the number.
        const int before = RequestCount(sim, "127.0.0.135");
        QVERIFY_THROWS_EXCEPTION(FileError, UploadFirmware(s, file, {}));
        QCOMPARE(RequestCount(sim, "127.0.0.135"), before);
    }

    void deviceThatStopsReportingTimesOut() {
        devsim::Simulator sim;
        const int d = AddDevice(sim, "camera,ip=127.0.0.133,tcp=0");
        // The device gives two reports and then stalls, so 30 never arrives (see the check at the
        // end).
        sim.device(d).setFaults(FaultsOf("upgrade-reports=10:20:30,upgrade-interval=10,"
                                         "upgrade-stall=2"));
        VERIFY_STARTS(sim);
        QByteArray bytes(100, 'x');
        QBuffer file(&bytes);
        QVERIFY(file.open(QIODevice::ReadOnly));
        DeviceSession s;
        // A 500 ms read time-out: the expected message names 500 ms, so the wait's silence limit
        // follows the session's read time-out.
        QVERIFY(OpenDeviceSession(s, sim, d, 500));
        Seen seen;
        QCOMPARE(UploadFirmware(s, file, {}), QString());
        try {
            // Progress(true) sets pump, so the check at the end can see that the wait handed
            // control back to the caller.
            AwaitUpgradeEnd(s, seen.Progress(true));
            QFAIL("a silent device ended the wait");
        } catch (const UpgradeReportsStopped& e) {
            QCOMPARE(e.message(),
                     QString("the device stopped reporting the upgrade: no report in 500 ms"));
            QCOMPARE(e.UserDetail(), QString("Устройство перестало сообщать о ходе обновления"));
        }
        QCOMPARE(seen.upgrading, QList<int>({10, 20}));
        QVERIFY(seen.pumped > 2); // the caller's events ran while it waited
    }

    // Packets that are not reports keep coming after the last report: they do not keep the
    // wait alive, which ends one time-out after that report.
    void strayPacketsDoNotExtendTheWait() {
        // One report of 10, then 40 non-report packets 100 ms apart, about 4 s of traffic in all,
        // against a 500 ms read time-out.
        QList<LoopbackPeer::Step> steps{LoopbackPeer::Send(Report(1524, R"({ "Ret" : 10 })"))};
        for (int i = 0; i < 40; ++i) {
            steps << LoopbackPeer::Pause(100)
                  << LoopbackPeer::Send(Report(1504, R"({ "Name" : "AlarmInfo", "Ret" : 100 })"));
        }
        LoopbackPeer peer(steps);
        DeviceSession s;
        QVERIFY_THROWS_NO_EXCEPTION(s.Connect("127.0.0.1", peer.port(), 3000, 500));
        Seen seen;
        QElapsedTimer took;
        took.start();
        int strays = 0;
        try {
            AwaitUpgradeEnd(s, seen.Progress(true));
            QFAIL("stray packets ended the wait");
        } catch (const UpgradeReportsStopped& e) {
            strays = e.strayPackets();
        }
        // Had each stray packet restarted the time-out, the wait would have lasted about 4 s, so
        // ending in under 2 s shows that the strays did not extend it.
        QVERIFY2(took.elapsed() < 2000, qPrintable(QString::number(took.elapsed())));
        // At 100 ms apart, a few strays arrive inside the 500 ms after the report. At least two
        // must be counted on the exception.
        QVERIFY2(strays >= 2, qPrintable(QString::number(strays)));
        QCOMPARE(seen.upgrading, QList<int>({10}));
    }

    // Only 1524 reports count and a result code stays once it came. A report that was in
    // before the wait began counts too: throwing away what is waiting would lose the reports
    // of a quick device, and with the end report the whole upgrade.
    void reportStream() {
        // Counted as progress: 77, the named 30 and the later 100. Skipped: the 1504 packet, the
        // 0x00-version header, the empty payload and the 1527 packet. 514 becomes the result, and
        // the 100 after it does not replace it.
        LoopbackPeer peer({
            LoopbackPeer::Send(Report(1524, R"({ "Ret" : 77 })")),
            LoopbackPeer::Pause(400),
            LoopbackPeer::Send(Report(1504, R"({ "Name" : "AlarmInfo", "Ret" : 40 })")),
            LoopbackPeer::Send(Report(1524, QByteArray(), 0x00)), // not a valid header
            LoopbackPeer::Send(Report(1524, R"({ "Name" : "OPSystemUpgrade", "Ret" : 30 })")),
            LoopbackPeer::Send(Report(1524, QByteArray())),
            LoopbackPeer::Send(Report(1524, R"({ "Ret" : 514 })")),
            LoopbackPeer::Send(Report(1524, R"({ "Ret" : 100 })")),
            LoopbackPeer::Send(Report(1527, R"({ "Ret" : 100 })")),
        });
        DeviceSession s;
        QVERIFY_THROWS_NO_EXCEPTION(s.Connect("127.0.0.1", peer.port(), 3000, 3000));
        // The first report is already buffered when the wait begins. It is still counted, as 77
        // shows below.
        QVERIFY(s.Socket()->waitForReadyRead(3000)); // the first report is in
        Seen seen;
        QCOMPARE(AwaitUpgradeEnd(s, seen.Progress()), 514);
        QCOMPARE(seen.upgrading, QList<int>({77, 30, 100}));
    }

    void onlineOfferAndOrder() {
        devsim::Simulator sim;
        const int d = AddDevice(sim, "camera,ip=127.0.0.134,tcp=0");
        sim.device(d).setFaults(FaultsOf("upgrade-reports=50:511:515,upgrade-interval=10"));
        VERIFY_STARTS(sim);
        DeviceSession s;
        QVERIFY(OpenDeviceSession(s, sim, d));
        const FirmwareOffer offer = QueryFirmwareOffer(s);
        QCOMPARE(offer.ret, QString("100"));
        QVERIFY(offer.available());
        QCOMPARE(offer.versionName, QString("V5.2.0.240301 IPC-B2M"));
        QCOMPARE(offer.versionDate, QString("2024-03-01"));
        // The length comes back as text even though the device's list holds a number.
        QCOMPARE(offer.length, QString("8945332"));
        QCOMPARE(OnlineUpgradeQuestion(offer),
                 QString("Обновить устройство из сети?\r\n\r\nПрошивка: V5.2.0.240301 IPC-B2M\r\n"
                         "Дата: 2024-03-01\r\nРазмер: 8945332 байт"));

        OrderFirmware(s, offer);
        // The device got the offer's three fields back, with Length sent as a number rather than
        // the string held in offer.length.
        QCOMPARE(sim.device(d).transfer().orderedVersion,
                 QString(R"({ "Length" : 8945332, "VersionDate" : "2024-03-01", )"
                         R"("VersionName" : "V5.2.0.240301 IPC-B2M" })"));
        Seen seen;
        QCOMPARE(AwaitUpgradeEnd(s, seen.Progress()), 515);
        // Of 50, 511 and 515, only 50 arrives as progress, and 515 is the returned code.
        QCOMPARE(seen.upgrading, QList<int>({50}));

        // Nothing offered: an empty list, and no name.
        QVERIFY(sim.device(d).setSection("OPVersionList", "[ ]", devsim::Store::Info));
        QVERIFY(!QueryFirmwareOffer(s).available());
        // A listed entry with an empty name keeps ret at 100 but is not available, so availability
        // rests on the name and not on the reply code.
        QVERIFY(sim.device(d).setSection(
            "OPVersionList",
            R"([ { "Length" : 5, "VersionDate" : "2024-03-01", "VersionName" : "" } ])",
            devsim::Store::Info));
        const FirmwareOffer unnamed = QueryFirmwareOffer(s);
        QCOMPARE(unnamed.ret, QString("100"));
        QVERIFY(!unnamed.available());
    }
};

QTEST_GUILESS_MAIN(TestFirmware)
#include "tst_firmware.moc"
