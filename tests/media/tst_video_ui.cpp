// The live video in the window, on a real X display (run under xvfb-run), where SDL draws
// into the panel, and on Wayland (run under scripts/wayland-run), where the panel paints
// the images the thread drew: the status line follows the stream, stream and channel changes open
// new sessions, an H.265 stream is found, and a dropped connection ends the thread.
#include "../session/SessionFixture.h"
#include "MediaSource.h"
#include "events/AlarmEvents.h"
#include "media/MediaLibraryUse.h"
#include "media/VideoTSyncThread.h"
#include "ui/StopWorker.h"
#include "ui/VideoWidgets.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QLabel>
#include <QPointer>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>

namespace {

// Every "Set OPMonitor" claim the device got, as its JSON text.
QStringList Claims(devsim::Simulator& sim, const QString& device) {
    QStringList out;
    for (const QJsonObject& e : sim.log().entries(device))
        if (e.value("idText").toString() == "8505")
            out << e.value("json").toString();
    return out;
}

// The connections a device's logins came on.
QSet<int> LoginConnections(devsim::Simulator& sim, const QString& device) {
    QSet<int> out;
    for (const QJsonObject& e : sim.log().entries(device))
        if (e.value("name").toString() == "Login")
            out << e.value("conn").toInt();
    return out;
}

// What the panel shows: the X server's pixels of its window, or on Wayland (where no
// client reads the screen) the panel's own rendering.
QImage PanelPixels(TForm1& f) {
    if (f.VideoPanel->UsesImages())
        return f.VideoPanel->grab().toImage();
    return f.VideoPanel->screen()->grabWindow(f.VideoPanel->winId()).toImage();
}

bool Uniform(const QImage& img) {
    const QRgb first = img.pixel(0, 0);
    for (int y = 0; y < img.height(); y += 7)
        for (int x = 0; x < img.width(); x += 7)
            if (img.pixel(x, y) != first)
                return false;
    return true;
}

// A window with an open session to one simulated device.
struct Rig {
    devsim::Simulator sim;
    FakePrompts fake;
    TForm1 f;
};

void Open(Rig& r, const QString& device, const QString& faults = QString()) {
    const int d = AddDevice(r.sim, device);
    r.sim.device(d).setFaults(FaultsOf(faults));
    VERIFY_STARTS(r.sim);
    OpenSession(r.f, r.sim, d, r.f.TabSheet1);
}

#define OPEN_RIG(r, ...)                                                                           \
    Rig r;                                                                                         \
    Open(r, __VA_ARGS__);                                                                          \
    if (QTest::currentTestFailed())                                                                \
        return;                                                                                    \
    TForm1& f = r.f;                                                                               \
    devsim::Simulator& sim = r.sim;                                                                \
    Q_UNUSED(sim)

void StartVideo(TForm1& f) {
    QTest::mouseClick(f.VideoButton, Qt::LeftButton);
    QVERIFY(f.VideoThread);
    QTRY_COMPARE_WITH_TIMEOUT(f.VideoButton->text(), QString("Stop Video"), 10000);
    QVERIFY(f.PhotoButton->isEnabled());
}

void PickStreamType(TForm1& f, int index) {
    f.StreamType->setCurrentIndex(index);
    f.StreamTypeChange(index);
}

void PickChannel(TForm1& f, int index) {
    f.Channel->setCurrentIndex(index);
    f.ChannelChange(index);
}

} // namespace

class TestVideoUi : public QObject {
    Q_OBJECT
    QTemporaryDir home;

private slots:
    void initTestCase() {
        qputenv("TORVIN_LQ_HOME", home.path().toLocal8Bit());
        // The platform the run asked for, not a fallback.
        QCOMPARE(QGuiApplication::platformName(),
                 QString::fromLocal8Bit(qgetenv("QT_QPA_PLATFORM")));
        QVERIFY(QGuiApplication::platformName() == "xcb" ||
                QGuiApplication::platformName() == "wayland");
        // Encoded once per process: done here, so no first claim waits for the encoder.
        for (const char* codec : {"h264", "h265"})
            for (const QSize size : {QSize(devsim::MainWidth, devsim::MainHeight),
                                     QSize(devsim::SubWidth, devsim::SubHeight)})
                QVERIFY(devsim::SyntheticStream(codec, size.width(), size.height(), nullptr));
    }

    void cameraStreamsDrawsSwitchesAndTakesAPhoto() {
        OPEN_RIG(r, "camera,ip=127.0.0.71,tcp=0");
        StartVideo(f);
        QVERIFY(f.VideoPanel && f.VideoStatusPanel);
        const bool x11 = QGuiApplication::platformName() == "xcb";
        QCOMPARE(f.VideoPanel->testAttribute(Qt::WA_NativeWindow), x11);
        QCOMPARE(f.VideoPanel->UsesImages(), !x11);

        // The status line: decoder, size, and once the timer ticked the rate.
        QTRY_VERIFY_WITH_TIMEOUT(f.VideoStatusPanel->text().startsWith("h264, 1280 x 720, "),
                                 10000);
        QTRY_VERIFY_WITH_TIMEOUT(!f.VideoStatusPanel->text().contains("FPS: 0,"), 5000);
        QVERIFY2(f.VideoStatusPanel->text().contains(", Zoom: x1"),
                 qPrintable(f.VideoStatusPanel->text()));
        // The panel keeps the picture's aspect.
        QTRY_COMPARE(f.VideoPanel->height(), qRound(f.VideoPanel->width() * 720.0 / 1280.0));

        // Pictures are drawn: the panel shows something, and it moves.
        QTest::qWait(300);
        const QImage a = PanelPixels(f);
        QVERIFY(!Uniform(a));
        QTRY_VERIFY_WITH_TIMEOUT(PanelPixels(f) != a, 3000);

        // The focus mode: the bar appears with the label's bracketed value.
        f.Sobel->setChecked(true);
        QTRY_VERIFY_WITH_TIMEOUT(f.SobelPanel->isVisible(), 5000);
        QVERIFY2(f.SobelLabel->text().contains('['), qPrintable(f.SobelLabel->text()));
        QVERIFY(f.Video.SobelMax > 0);
        f.Sobel->setChecked(false);
        QTRY_VERIFY_WITH_TIMEOUT(!f.SobelPanel->isVisible(), 5000);

        // Zoom with the wheel once the panel has the focus; the inset appears.
        if (x11) {
            f.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&f));
        } else {
            // A headless compositor has no seat that could give the window the keyboard.
            QApplication::setActiveWindow(&f);
        }
        QTest::mouseClick(f.VideoPanel, Qt::LeftButton, {}, QPoint(10, 10));
        QTRY_VERIFY(f.VideoPanel->hasFocus());
        QWheelEvent wheel(QPointF(20, 20), f.VideoPanel->mapToGlobal(QPointF(20, 20)), QPoint(),
                          QPoint(0, 120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(f.VideoPanel, &wheel);
        QTRY_VERIFY_WITH_TIMEOUT(f.VideoStatusPanel->text().endsWith("Zoom: x2"), 5000);

        // Another stream type: a new session on a new connection, the sub-stream's size.
        const int logins = int(LoginConnections(sim, "127.0.0.71").size());
        PickStreamType(f, 1);
        QTRY_VERIFY_WITH_TIMEOUT(f.VideoStatusPanel->text().startsWith("h264, 640 x 360, "), 10000);
        QCOMPARE(LoginConnections(sim, "127.0.0.71").size(), logins + 1);
        QVERIFY(Claims(sim, "127.0.0.71").last().contains("\"StreamType\" : \"Extra1\""));
        QVERIFY(f.VideoStatusPanel->text().endsWith("Zoom: x1")); // reset with the session

        // A photo of the next picture, at the stream's size, named by date.
        QTest::mouseClick(f.PhotoButton, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(f.PanelText(f.PanelCount() - 1).startsWith("Фото: "), 5000);
        const QString name = f.PanelText(f.PanelCount() - 1).mid(6);
        QVERIFY2(QRegularExpression(R"(^.*__\[.*\]__\d\d-\d\d-\d{4}__\d\d-\d\d-\d\d\.jpg$)")
                     .match(name)
                     .hasMatch(),
                 qPrintable(name));
        const QImage photo(QDir(home.path()).filePath(name), "JPEG");
        QCOMPARE(photo.size(), QSize(640, 360));
        QVERIFY(!f.Video.PhotoRequested);

        QTest::mouseClick(f.VideoButton, Qt::LeftButton);
        QVERIFY(!f.VideoThread && !f.VideoPanel && !f.VideoStatusPanel);
        QCOMPARE(f.VideoButton->text(), QString("Start Video"));
        QVERIFY(!f.PhotoButton->isEnabled());
        // The decoder and drawing libraries were closed with the video.
        QVERIFY(!MediaLibrariesOpen());
    }

    void recorderChannelChangeOpensANewSession() {
        OPEN_RIG(r, "nvr4,ip=127.0.0.72,tcp=0");
        PickChannel(f, 1);
        StartVideo(f);
        QTRY_VERIFY_WITH_TIMEOUT(f.VideoStatusPanel->text().startsWith("h264, 1280 x 720"), 10000);
        QVERIFY(Claims(sim, "127.0.0.72").last().contains("\"Channel\" : 1,"));
        PickChannel(f, 3);
        QTRY_VERIFY_WITH_TIMEOUT(Claims(sim, "127.0.0.72").size() == 2, 10000);
        QVERIFY(Claims(sim, "127.0.0.72").last().contains("\"Channel\" : 3,"));
        QTRY_VERIFY_WITH_TIMEOUT(!f.VideoStatusPanel->text().contains("FPS: 0,"), 5000);
        // Closing the session stops the video.
        DoubleClick(f);
        QVERIFY(!f.SessionOpen());
        QVERIFY(!f.VideoThread && !f.VideoPanel);
    }

    // Closing the session stops the alarm listener first, then the video.
    void disconnectStopsTheAlarmListenerBeforeTheVideo() {
        OPEN_RIG(r, "camera,ip=127.0.0.74,tcp=0");
        StartVideo(f);
        f.EventEnButtonClick();
        QVERIFY(f.AlarmThread);
        QStringList ended;
        connect(f.AlarmThread, &QObject::destroyed, this, [&ended] { ended << "alarm"; });
        connect(f.VideoThread, &QObject::destroyed, this, [&ended] { ended << "video"; });
        DoubleClick(f);
        QVERIFY(!f.SessionOpen());
        QTRY_COMPARE_WITH_TIMEOUT(ended.size(), 2, 5000);
        QCOMPARE(ended, QStringList({"alarm", "video"}));
    }

    void h265StreamIsFoundAfterTheFirstFailure() {
        OPEN_RIG(r, "camera,ip=127.0.0.73,tcp=0,video=h265");
        StartVideo(f);
        QTRY_VERIFY_WITH_TIMEOUT(f.VideoStatusPanel &&
                                     f.VideoStatusPanel->text().startsWith("hevc, 1280 x 720, "),
                                 10000);
        QTest::qWait(300);
        QVERIFY(!Uniform(PanelPixels(f)));
    }

    // "Stop Video" while the video's login waits on a device that no longer answers one:
    // the window is back in its event loop within the stop bound, and the thread, asked to
    // stop, ends soon after by itself instead of waiting out its time-outs.
    void stopDuringAnUnansweredLoginReturnsAtOnce() {
        OPEN_RIG(r, "camera,ip=127.0.0.75,tcp=0");
        f.EditTCP_ReadTimeout->setText("5000"); // the login alone would wait three of these
        sim.device(0).setFaults(FaultsOf("silent=Login"));
        const qsizetype logins = LoginConnections(sim, "127.0.0.75").size();
        QTest::mouseClick(f.VideoButton, Qt::LeftButton);
        QPointer<QThread> thread = f.VideoThread;
        QVERIFY(thread);
        QTRY_COMPARE(LoginConnections(sim, "127.0.0.75").size(), logins + 1);
        QTest::qWait(200);
        QVERIFY(thread->isRunning());

        QElapsedTimer clock;
        clock.start();
        QTest::mouseClick(f.VideoButton, Qt::LeftButton);
        const qint64 took = clock.elapsed();
        QVERIFY2(took <= WorkerStopMs + 500, qPrintable(QString::number(took)));
        QVERIFY(!f.VideoThread && !f.VideoPanel && !f.VideoStatusPanel);
        QCOMPARE(f.VideoButton->text(), QString("Start Video"));
        QTRY_VERIFY_WITH_TIMEOUT(!thread, 2000);
        QVERIFY(f.SessionOpen());
    }

    void droppedConnectionEndsTheThread() {
        OPEN_RIG(r, "camera,ip=127.0.0.74,tcp=0", "stream-drop=20");
        StartVideo(f);
        QTRY_VERIFY_WITH_TIMEOUT(!f.VideoThread, 10000);
        QCOMPARE(f.VideoButton->text(), QString("Start Video"));
        QVERIFY(!f.VideoPanel && !f.PhotoButton->isEnabled());
        QVERIFY(f.SessionOpen()); // the main session is not the video's
        // The next click starts a new thread.
        StartVideo(f);
        QTest::mouseClick(f.VideoButton, Qt::LeftButton);
        QVERIFY(!f.VideoThread);
    }
};

int main(int argc, char** argv) {
    QApplication::setAttribute(Qt::AA_DontCreateNativeWidgetSiblings);
    QApplication app(argc, argv);
    TestVideoUi t;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&t, argc, argv);
}

#include "tst_video_ui.moc"
