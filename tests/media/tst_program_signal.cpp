// The program itself, ended by a signal while it shows live video and lists alarm events
// (run under xvfb-run): it closes its window as a normal close does, settings written, and
// exits with status 0 within two seconds.
#include "DevsimTestSupport.h"
#include "MediaSource.h"
#include "app/IniFile.h"
#include "discovery/ListFile.h"
#include "ui/DeviceGrid.h"
#include "ui/Unit1.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <sys/types.h>

namespace {

// Runs xdotool with `args`; its output.
QString XDoTool(const QStringList& args, int timeoutMs = 20000) {
    QProcess p;
    p.start(QStringLiteral("xdotool"), args);
    if (!p.waitForStarted(5000)) {
        qWarning("xdotool is not installed (scripts/setup)");
        return QString();
    }
    if (!p.waitForFinished(timeoutMs)) {
        p.kill();
        p.waitForFinished();
        return QString();
    }
    return QString::fromLocal8Bit(p.readAllStandardOutput()).trimmed();
}

// Whether the process maps the decoder or drawing libraries (the window opens them only
// when picture work starts).
bool MapsMediaLibraries(qint64 pid) {
    QFile maps(QStringLiteral("/proc/%1/maps").arg(pid));
    if (!maps.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", qPrintable(maps.fileName()));
    const QByteArray text = maps.readAll();
    return text.contains("/libavcodec.so") || text.contains("/libSDL2");
}

bool Logged(devsim::Simulator& sim, const QString& device, const QString& idText) {
    for (const QJsonObject& e : sim.log().entries(device))
        if (e.value(QStringLiteral("idText")).toString() == idText)
            return true;
    return false;
}

} // namespace

class TestProgramSignal : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        QCOMPARE(QGuiApplication::platformName(), QString("xcb"));
        // Encoded once here, so that the program's first claim does not wait for it.
        QVERIFY(devsim::SyntheticStream("h264", devsim::MainWidth, devsim::MainHeight, nullptr));
    }

    void signalEndsTheProgramCleanly_data() {
        QTest::addColumn<int>("signal");
        QTest::addColumn<bool>("live"); // a session with video and listener, or none
        QTest::newRow("SIGTERM, live video") << int(SIGTERM) << true;
        QTest::newRow("SIGINT, live video") << int(SIGINT) << true;
        QTest::newRow("SIGTERM, no session") << int(SIGTERM) << false;
    }
    void signalEndsTheProgramCleanly() {
        QFETCH(int, signal);
        QFETCH(bool, live);
        devsim::Simulator sim;
        const int d = AddDevice(sim, "camera,ip=127.0.0.77,tcp=0");
        VERIFY_STARTS(sim);
        const QString device = sim.device(d).label();

        // The device listed at start-up; its session starts the video and the listener.
        QTemporaryDir home;
        QVERIFY(home.isValid());
        const QString list = home.filePath("devices.csv");
        QVERIFY_THROWS_NO_EXCEPTION(ListFile::Write(
            list, {{device, QString::number(sim.device(d).tcpPort()), "", "", "signal"}}));
        const QString iniPath = home.filePath("Torvin_LQ.ini");
        {
            IniFile ini(iniPath);
            ini.WriteBool("General", "CheckUpdate", false);
            ini.WriteString("General", "TableFileName", list);
            ini.WriteBool("Connect", "StartVideoOnConnect", true);
            ini.WriteBool("Connect", "StartEventOnConnect", true);
            QVERIFY_THROWS_NO_EXCEPTION(ini.Save());
            QVERIFY(!ini.Contains("LAN", "DefaultIPAddress"));
        }

        // Where the first row lies in the window: a window of this process with the same
        // settings has the same layout.
        qputenv("TORVIN_LQ_HOME", home.path().toLocal8Bit());
        QPoint row;
        {
            TForm1 probe;
            probe.show();
            QVERIFY(QTest::qWaitForWindowExposed(&probe));
            QCOMPARE(probe.Table->model()->rowCount(), 1);
            const QRect cell = probe.Table->visualRect(probe.Table->model()->index(0, 2));
            row = probe.Table->viewport()->mapTo(&probe, cell.center());
        }
        qunsetenv("TORVIN_LQ_HOME");

        QProcess program;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("TORVIN_LQ_HOME", home.path());
        env.insert("TORVIN_LQ_NO_UPDATE_CHECK", "1");
        env.insert("QT_QPA_PLATFORM", "xcb");
        // The program unloads the GL driver's libraries, whose allocations LeakSanitizer then
        // reports from an unknown module at exit (the tests themselves keep them loaded): the
        // leak check would turn the clean exit this test is about into an abort.
        if (env.contains("ASAN_OPTIONS"))
            env.insert("ASAN_OPTIONS", env.value("ASAN_OPTIONS") + ":detect_leaks=0");
        program.setProcessEnvironment(env);
        program.setProcessChannelMode(QProcess::MergedChannels);
        program.start(QStringLiteral(PROGRAM), {});
        QVERIFY(program.waitForStarted(10000));
        auto output = [&program] { return QString::fromLocal8Bit(program.readAll()); };
        const QString window =
            XDoTool({"search", "--sync", "--onlyvisible", "--pid",
                     QString::number(program.processId()), "--name", "Torvin_LQ"})
                .section('\n', 0, 0);
        QVERIFY2(!window.isEmpty(), qPrintable(output()));
        QVERIFY(!MapsMediaLibraries(program.processId()));
        if (live) {
            XDoTool({"mousemove", "--window", window, QString::number(row.x()),
                     QString::number(row.y()), "click", "--repeat", "2", "--delay", "80", "1"});
            // Live video (the monitor started) and the listener subscribed.
            QTRY_VERIFY_WITH_TIMEOUT(Logged(sim, device, "8205") && Logged(sim, device, "DC05"),
                                     20000);
        }
        QTest::qWait(1000); // pictures flowing
        QCOMPARE(program.state(), QProcess::Running);
        QCOMPARE(MapsMediaLibraries(program.processId()), live);

        QElapsedTimer clock;
        clock.start();
        QCOMPARE(::kill(pid_t(program.processId()), signal), 0);
        QTRY_VERIFY_WITH_TIMEOUT(program.state() == QProcess::NotRunning, 10000);
        const qint64 took = clock.elapsed();
        const QString said = output();
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QVERIFY2(program.exitCode() == 0, qPrintable(said));
        QVERIFY2(took <= 2000, qPrintable(QString::number(took) + " ms\n" + said));
        // The settings were written as on a normal close: every key is there now.
        IniFile ini(iniPath);
        QVERIFY(ini.Load());
        QVERIFY(ini.Contains("LAN", "DefaultIPAddress"));
        QCOMPARE(ini.ReadString("General", "TableFileName", QString()), list);
    }
};

int main(int argc, char** argv) {
    QApplication::setAttribute(Qt::AA_DontCreateNativeWidgetSiblings);
    QApplication app(argc, argv);
    TestProgramSignal t;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&t, argc, argv);
}

#include "tst_program_signal.moc"
