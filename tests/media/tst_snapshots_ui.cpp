// The window's snapshot buttons and the focus controls, against simulated devices.
#include "../session/SessionFixture.h"
#include "MediaSource.h"
#include "protocol/Clock.h"
#include "protocol/PasswordHash.h"
#include "protocol/RetText.h"
#include "ui/VideoWidgets.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include <QTemporaryDir>

// Drives the window's snapshot, web-snapshot, RTSP and focus controls against simulated devices.
// home, set as TORVIN_LQ_HOME, receives saved snapshots; FakePrompts records the files, addresses
// and programs the window would open or start, and the messages it would show.
class TestSnapshotsUi : public QObject {
    Q_OBJECT
    QTemporaryDir home;

private slots:
    void initTestCase() {
        // Set before any TForm1 exists, so every window the tests create saves its snapshots under
        // home.
        qputenv("TORVIN_LQ_HOME", home.path().toLocal8Bit());
        // Fixes the local clock, so the date and time part of a snapshot's file name is known in
        // advance.
        SetLocalNowOverride([] { return QDateTime(QDate(2020, 11, 21), QTime(15, 4, 9)); });
    }
    // An empty function removes the override, so later code sees the real clock.
    void cleanupTestCase() { SetLocalNowOverride({}); }

    void jpegSnapSavesTheDevicesPictureAfterTheSizeStep() {
        devsim::Simulator sim;
        const int d = AddDevice(sim, "camera,ip=127.0.0.101,tcp=0");
        VERIFY_STARTS(sim);
        FakePrompts fake;
        TForm1 f;
        OpenSession(f, sim, d, f.TabSheet2);
        // More than one size must exist for the second half of the test to choose another.
        QVERIFY(f.SnapSize->count() > 1);

        // The size the device has: no size change is sent, the snapshot follows at once.
        int seen = RequestCount(sim, "127.0.0.101");
        QTest::mouseClick(f.GetSnapButton, Qt::LeftButton);
        QCOMPARE(Requests(sim, "127.0.0.101", seen), QStringList{"1806 OPSNAP"});
        QVERIFY(
            LastJson(sim, "127.0.0.101", "OPSNAP").contains("\"OPSNAP\" : { \"Channel\" : 0 }"));
        // The name is the HardWare text, the CloudID in brackets, then the fixed day-month-year
        // and hour-minute-second.
        const QString name =
            f.HardWare->text() + "__[" + f.CloudID->text() + "]__21-11-2020__15-04-09.jpg";
        QCOMPARE(f.PanelText(f.PanelCount() - 1), "Файл снимка: " + name);
        const QString path = QDir(home.path()).filePath(name);
        QCOMPARE(fake.opened, QStringList{path});
        QFile saved(path);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        QCOMPARE(saved.readAll(), devsim::SnapshotJpeg(devsim::MainWidth, devsim::MainHeight,
                                                       devsim::SnapshotPicture(0), nullptr));

        // Another size: it goes to the device first.
        const QString other = f.SnapSize->itemText(f.SnapSize->currentIndex() == 0 ? 1 : 0);
        f.SnapSize->setCurrentText(other);
        seen = RequestCount(sim, "127.0.0.101");
        QTest::mouseClick(f.GetSnapButton, Qt::LeftButton);
        // A size change is sent as AVEnc.Encode before OPSNAP, so the snapshot comes at the new
        // size.
        QCOMPARE(Requests(sim, "127.0.0.101", seen),
                 (QStringList{"1004 AVEnc.Encode", "1806 OPSNAP"}));
        QVERIFY(LastJson(sim, "127.0.0.101", "AVEnc.Encode")
                    .contains("\"Resolution\" : \"" + other + "\" }, \"VideoEnable\""));
        QVERIFY(sim.device(d).section("AVEnc.Encode").contains("\"" + other + "\""));
        // Neither click may show a message.
        QVERIFY2(fake.Texts().isEmpty(), qPrintable(fake.Texts().join('|')));
    }

    void refusedSnapshotShowsTheDevicesReason() {
        devsim::Simulator sim;
        const int d = AddDevice(sim, "camera,ip=127.0.0.102,tcp=0");
        VERIFY_STARTS(sim);
        sim.device(d).setFaults(FaultsOf("refuse=OPSNAP:607"));
        FakePrompts fake;
        TForm1 f;
        OpenSession(f, sim, d, f.TabSheet1);
        // Counting the .jpg files first shows that the refused click adds none.
        const int files = int(QDir(home.path()).entryList({"*.jpg"}).size());
        QTest::mouseClick(f.GetSnapButton, Qt::LeftButton);
        QCOMPARE(fake.Texts(), QStringList{RetText(607)});
        QCOMPARE(QDir(home.path()).entryList({"*.jpg"}).size(), files);
        QVERIFY(fake.opened.isEmpty());
    }

    // Replies that hold no picture: nothing is saved or opened, and the user is told. A
    // refusal whose "Ret" is no number is a garbled reply: the window goes on.
    void snapshotWithoutAPicture_data() {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<bool>("sessionStays");
        QTest::newRow("no payload") << "empty-reply=OPSNAP"
                                    << "Устройство не прислало снимок" << true;
        QTest::newRow("Ret no number") << "ret-text=OPSNAP:abc"
                                       << "Ошибка обмена" << false;
    }
    void snapshotWithoutAPicture() {
        QFETCH(QString, fault);
        QFETCH(QString, shown);
        QFETCH(bool, sessionStays);
        devsim::Simulator sim;
        const int d = AddDevice(sim, "camera,ip=127.0.0.103,tcp=0");
        VERIFY_STARTS(sim);
        sim.device(d).setFaults(FaultsOf(fault));
        FakePrompts fake;
        TForm1 f;
        OpenSession(f, sim, d, f.TabSheet1);
        const int files = int(QDir(home.path()).entryList({"*.jpg"}).size());
        QTest::mouseClick(f.GetSnapButton, Qt::LeftButton);
        QCOMPARE(fake.Texts(), QStringList{shown});
        QCOMPARE(QDir(home.path()).entryList({"*.jpg"}).size(), files);
        QVERIFY(fake.opened.isEmpty());
        // Only the empty reply leaves the session open; the garbled Ret closes it.
        QCOMPARE(f.SessionOpen(), sessionStays);
    }

    void webSnapAndRtspAddresses() {
        devsim::Simulator sim;
        const int d = AddDevice(sim, "nvr4,ip=127.0.0.103,tcp=0");
        VERIFY_STARTS(sim);
        FakePrompts fake;
        TForm1 f;
        OpenSession(f, sim, d, f.TabSheet1);
        // Index 2 is channel 3. OPSNAP sends the index, while the web and RTSP addresses below use
        // the number.
        f.Channel->setCurrentIndex(2);
        f.StreamType->setCurrentIndex(1);

        // Channel 3: the snapshot asks for channel index 2. The recorder's encoding was never
        // read, so there is no snapshot size to put right first.
        const int seen = RequestCount(sim, "127.0.0.103");
        QTest::mouseClick(f.GetSnapButton, Qt::LeftButton);
        QCOMPARE(Requests(sim, "127.0.0.103", seen), QStringList{"1806 OPSNAP"});
        QVERIFY(
            LastJson(sim, "127.0.0.103", "OPSNAP").contains("\"OPSNAP\" : { \"Channel\" : 2 }"));
        QVERIFY(QFile::exists(fake.opened.value(0)));
        fake.opened.clear();

        f.IP->setText("192.168.1.10");
        f.HttpPort->setText("80");
        f.RtspPort->setText("554");
        // PasswordHash of an empty password is still an 8-character string that goes into both
        // addresses.
        const QString hash = PasswordHash(""); // an empty password still has a hash
        QCOMPARE(hash.size(), 8);
        QTest::mouseClick(f.WebSnapButton, Qt::LeftButton);
        QCOMPARE(fake.opened, QStringList{"http://192.168.1.10:80/webcapture.jpg?command=snap&"
                                          "channel=3&user=admin&password=" +
                                          hash});
        // Enabled by hand, so the click goes through and must start vlc with the RTSP address.
        f.RtspPlayButton->setEnabled(true);
        QTest::mouseClick(f.RtspPlayButton, Qt::LeftButton);
        QCOMPARE(fake.started.size(), 1);
        QCOMPARE(fake.started[0].first, QString("vlc"));
        QCOMPARE(fake.started[0].second,
                 QStringList{"rtsp://192.168.1.10:554/user=admin_password=" + hash +
                             "_channel=3_stream=1.sdp?real_stream"});
    }

    void focusControls() {
        FakePrompts fake;
        TForm1 f;
        QCOMPARE(f.FocusLabel->text(), QString("Precision: 50%"));
        f.FocusTrack->setValue(9);
        // The label shows the track value times ten as a percentage: 9 gives 90%.
        QCOMPARE(f.FocusLabel->text(), QString("Точность: 90%"));
        QCOMPARE(f.Video.FocusTrack.load(), 9);
        f.Video.SobelMax = 50;
        f.Video.SobelValue = 40;
        f.Video.SobelMin = 45;
        QTest::mouseDClick(f.SobelLabel, Qt::LeftButton);
        // The double-click must reset SobelMax, SobelValue and SobelMin, and a sum of 0 checks
        // that.
        QCOMPARE(f.Video.SobelMax + f.Video.SobelValue + f.Video.SobelMin, 0);
        f.show();
        QVERIFY(!f.SobelPanel->isVisible());
        // No session: the video buttons do nothing.
        QTest::mouseClick(f.VideoButton, Qt::LeftButton);
        // Without a session, the click creates no video thread.
        QVERIFY(!f.VideoThread);
    }
};

QTEST_MAIN(TestSnapshotsUi)
#include "tst_snapshots_ui.moc"
