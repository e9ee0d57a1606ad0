// The alarm listener and the PTZ commands against simulated devices, without a window.
#include "DevsimTestSupport.h"
#include "events/AlarmEvents.h"
#include "events/Ptz.h"
#include "protocol/Errors.h"
#include "protocol/PasswordHash.h"
#include "protocol/RetCode.h"
#include "protocol/RetText.h"
#include "session/DeviceSession.h"

#include <QDateTime>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

namespace {

// The time a device logged requests named `name`.
QList<QDateTime> TimesOf(devsim::Simulator& sim, const QString& device, const QString& name) {
    // Entries with other names are skipped. The times come back in log order, parsed with
    // milliseconds so that gaps between requests can be measured.
    QList<QDateTime> out;
    for (const QJsonObject& e : sim.log().entries(device))
        if (e.value("name").toString() == name)
            out << QDateTime::fromString(e.value("time").toString(), Qt::ISODateWithMs);
    return out;
}

// A device that never answers a connect: its listener takes no connection and its one
// place in the queue is taken, so further connects get no answer at all.
struct FullListener {
    QTcpServer server;
    QTcpSocket filler;
    bool Open(const QHostAddress& address) {
        // A zero backlog together with paused accepting means the listener takes no connections
        // itself.
        server.setListenBacklogSize(0);
        if (!server.listen(address, 0))
            return false;
        server.pauseAccepting();
        // The filler connection takes the one place in the queue, so a later connect gets no
        // answer. Open fails if the listen fails or the filler does not connect within 5 s.
        filler.connectToHost(address, server.serverPort());
        return filler.waitForConnected(5000);
    }
};

} // namespace

class TestEventsCore : public QObject {
    Q_OBJECT
    devsim::Simulator sim;
    int camera = -1;   // keep-alive interval 2: two polls of half a second
    int quiet = -1;    // gives no keep-alive interval: 10 polls
    int refusing = -1; // refuses the subscription
    int mute = -1;     // never answers a login

    AlarmEventTSyncThread* Listener(int d) {
        // Each thread is parented to the test object, so it outlives the test function that made
        // it. Host, port, user and the hashed password are all set before start.
        auto* t = new AlarmEventTSyncThread(this);
        t->Host = sim.device(d).address().toString();
        t->Port = sim.device(d).tcpPort();
        t->User = "admin";
        t->Pass = PasswordHash("pw");
        return t;
    }

private slots:
    void initTestCase() {
        // Devices are added in this order, and the endsOnRefusals rows refer to them by index: 0
        // for camera and 2 for refusing. Adding another device earlier would shift those indices.
        camera = AddDevice(sim, "camera,ip=127.0.0.61,tcp=0,pass=pw,alive=2");
        quiet = AddDevice(sim, "camera,ip=127.0.0.62,tcp=0,pass=pw,alive=none");
        refusing = AddDevice(sim, "camera,ip=127.0.0.63,tcp=0,pass=pw");
        // The refusing device answers AlarmSubscribe with code 107, and the mute device never
        // answers a Login.
        sim.device(refusing).setFaults(FaultsOf("refuse=AlarmSubscribe:107"));
        mute = AddDevice(sim, "camera,ip=127.0.0.64,tcp=0,pass=pw");
        sim.device(mute).setFaults(FaultsOf("silent=Login"));
        VERIFY_STARTS(sim);
    }

    void reportsAreRead_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("cells");
        QTest::newRow("channel 0 is the first")
            << "{ \"AlarmInfo\" : { \"Channel\" : 0, \"Event\" : \"VideoMotion\", \"StartTime\" : "
               "\"2024-05-17 08:30:00\", \"Status\" : \"Start\" }, \"Name\" : \"AlarmInfo\" }"
            << QStringList{"2024-05-17 08:30:00", "VideoMotion", "1", "Start"};
        QTest::newRow("no channel")
            << "{ \"AlarmInfo\" : { \"Event\" : \"StorageFailure\", \"StartTime\" : \"2024-05-17 "
               "08:31:00\", \"Status\" : \"Stop\" } }"
            << QStringList{"2024-05-17 08:31:00", "StorageFailure", "-1", "Stop"};
        // A report with keys missing shows empty cells for them, and channel 3 becomes "4".
        QTest::newRow("keys missing")
            << "{ \"AlarmInfo\" : { \"Channel\" : 3 } }" << QStringList{"", "", "4", ""};
        // A channel that is no number is shown as sent (it used to end the listener); the
        // largest one does not overflow.
        QTest::newRow("channel not a number")
            << "{ \"AlarmInfo\" : { \"Channel\" : \"x\", \"Event\" : \"VideoMotion\" } }"
            << QStringList{"", "VideoMotion", "x", ""};
        QTest::newRow("largest channel") << "{ \"AlarmInfo\" : { \"Channel\" : 2147483647 } }"
                                         << QStringList{"", "", "2147483648", ""};
        // A hexadecimal channel text is read as a number: 0x10 = 16, shown as 17.
        QTest::newRow("hexadecimal channel")
            << "{ \"AlarmInfo\" : { \"Channel\" : \"0x10\" } }" << QStringList{"", "", "17", ""};
    }
    void reportsAreRead() {
        QFETCH(QString, text);
        QFETCH(QStringList, cells);
        // Cells come in the order start time, event, channel, status.
        QCOMPARE(ReadAlarmReport(text).Cells(), cells);
    }

    void pollCountFollowsTheLogin() {
        QCOMPARE(AlarmPollCount("20"), 20);
        // An empty keep-alive text falls back to 10 polls.
        QCOMPARE(AlarmPollCount(""), 10);
    }

    // Reports raised after the subscription arrive in order on the listener's own login;
    // the keep-alive waits for the login's count of half-second polls.
    void listenerListsReportsAndKeepsAlive() {
        const QString dev = sim.device(camera).label();
        AlarmEventTSyncThread* t = Listener(camera);
        // The spies are attached before start so that signals sent from the thread cannot be
        // missed.
        QSignalSpy subscribed(t, &AlarmEventTSyncThread::Subscribed);
        QSignalSpy events(t, &AlarmEventTSyncThread::EventReceived);
        t->start();
        QVERIFY(subscribed.wait(5000));
        QCOMPARE(t->PollCount(), 2);
        // The listener logs in on its own connection and subscribes at once. The subscription
        // names the session ID in hexadecimal.
        QCOMPARE(Requests(sim, dev).mid(0, 2), QStringList({"E803 Login", "DC05 AlarmSubscribe"}));
        QVERIFY(LastJson(sim, dev, "AlarmSubscribe")
                    .startsWith("{ \"Name\" : \"\", \"SessionID\" : \"0x"));

        sim.device(camera).raiseAlarm("VideoMotion", 0, "Start");
        sim.device(camera).raiseAlarm("LossDetect", 2, "Stop");
        QTRY_COMPARE_WITH_TIMEOUT(events.size(), 2, 5000);
        // The first cell is the time, so mid(1) skips it. Channels 0 and 2 are shown as 1 and 3.
        QCOMPARE(events[0][0].toStringList().mid(1), QStringList({"VideoMotion", "1", "Start"}));
        QCOMPARE(events[1][0].toStringList().mid(1), QStringList({"LossDetect", "3", "Stop"}));

        // With no traffic, a keep-alive follows every two full polls.
        QTRY_VERIFY_WITH_TIMEOUT(TimesOf(sim, dev, "KeepAlive").size() >= 3, 10000);
        const QList<QDateTime> keepAlives = TimesOf(sim, dev, "KeepAlive");
        // The gap is measured between the second and third keep-alives and must cover two
        // half-second polls, with 100 ms of slack.
        const qint64 gap = keepAlives[1].msecsTo(keepAlives[2]);
        QVERIFY2(gap >= 2 * AlarmPollMs - 100, qPrintable(QString::number(gap)));

        QSignalSpy finished(t, &QThread::finished);
        // An interruption request ends the listener, and its final message is the disconnected
        // status.
        t->requestInterruption();
        QVERIFY(finished.wait(3000));
        QCOMPARE(t->StringMessage, QString("Отключено"));
    }

    void quietDeviceGetsTenPolls() {
        AlarmEventTSyncThread* t = Listener(quiet);
        QSignalSpy subscribed(t, &AlarmEventTSyncThread::Subscribed);
        t->start();
        QVERIFY(subscribed.wait(5000));
        // The quiet device sends no keep-alive interval in its login, so the poll count falls back
        // to 10.
        QCOMPARE(t->PollCount(), 10);
        t->requestInterruption();
        QVERIFY(t->wait(3000));
    }

    void endsOnRefusals_data() {
        QTest::addColumn<int>("device");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("reason");
        QTest::newRow("subscription refused") << 2 << "pw"
                                              << "Error connecting";
        QTest::newRow("login refused") << 0 << "wrong"
                                       << "Login Error";
    }
    void endsOnRefusals() {
        QFETCH(int, device);
        QFETCH(QString, password);
        QFETCH(QString, reason);
        AlarmEventTSyncThread* t = Listener(device);
        t->Pass = PasswordHash(password);
        QSignalSpy status(t, &AlarmEventTSyncThread::Status);
        QSignalSpy subscribed(t, &AlarmEventTSyncThread::Subscribed);
        t->start();
        // After a refusal the thread ends on its own, without any interruption request.
        QVERIFY(t->wait(5000));
        QCOMPARE(subscribed.size(), 0);
        QStringList texts;
        for (const QList<QVariant>& s : status)
            texts << s[0].toString();
        // Each refusal reports connected, then its reason, then disconnected, and Subscribed is
        // never sent.
        QCOMPARE(texts, QStringList({"Подключено", reason, "Отключено"}));
    }

    void unreachableDeviceEndsAtOnce() {
        AlarmEventTSyncThread* t = Listener(camera);
        // With nothing listening on port 1, the connect fails quickly, and the thread still ends
        // with the disconnected message.
        t->Port = 1; // nothing listens there
        t->start();
        QVERIFY(t->wait(5000));
        QCOMPARE(t->StringMessage, QString("Отключено"));
    }

    // A listener asked to stop while its connect or its login waits on a device that never
    // answers ends within a few polls, long before the time-outs.
    void stopEndsAWaitingConnectOrLogin_data() {
        QTest::addColumn<bool>("connectWaits");
        QTest::newRow("connect") << true;
        QTest::newRow("login") << false;
    }
    void stopEndsAWaitingConnectOrLogin() {
        QFETCH(bool, connectWaits);
        FullListener full;
        AlarmEventTSyncThread* t = Listener(mute);
        if (connectWaits) {
            // In the connect case the host is switched to the full listener, so the connect hangs.
            // In the login case the mute device accepts the connect but never answers the login.
            QVERIFY(full.Open(QHostAddress("127.0.0.65")));
            t->Host = full.server.serverAddress().toString();
            t->Port = full.server.serverPort();
        }
        // Thirty-second time-outs make sure that only the stop request can end the wait within the
        // two seconds checked below.
        t->ConnectTimeout = 30000;
        t->ReadTimeout = 30000;
        QSignalSpy status(t, &AlarmEventTSyncThread::Status);
        // The login count is taken before start, so the wait below can see this run's login
        // arrive.
        const int logins = int(TimesOf(sim, sim.device(mute).label(), "Login").size());
        t->start();
        // Should the stop not be seen, the test still ends, if late.
        auto finish = qScopeGuard([t] {
            t->requestInterruption();
            t->wait();
        });
        if (connectWaits)
            QTest::qWait(300);
        else
            QTRY_COMPARE(TimesOf(sim, sim.device(mute).label(), "Login").size(), logins + 1);
        // The thread is still running here, which shows it is stuck waiting rather than already
        // finished.
        QVERIFY(t->isRunning());
        t->requestInterruption();
        QVERIFY2(t->wait(2000), "the listener went on waiting");
        QVERIFY(!status.isEmpty());
        QCOMPARE(status.last()[0].toString(), QString("Отключено"));
    }

    void ptzCommands_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("plain");
        QTest::addColumn<QString>("reversed");
        // A reversed directional button gives the opposite direction, diagonals included. Menu,
        // zoom, iris and auto-pan commands stay the same either way, and a button with no command
        // gives an empty text.
        QTest::newRow("up") << "PTZ_DirectionUp"
                            << "DirectionUp"
                            << "DirectionDown";
        QTest::newRow("left") << "PTZ_DirectionLeft"
                              << "DirectionLeft"
                              << "DirectionRight";
        QTest::newRow("left up") << "PTZ_DirectionLeftUp"
                                 << "DirectionLeftUp"
                                 << "DirectionRightDown";
        QTest::newRow("right up") << "PTZ_DirectionRightUp"
                                  << "DirectionRightUp"
                                  << "DirectionLeftDown";
        QTest::newRow("menu") << "PTZ_Menu"
                              << "Menu"
                              << "Menu";
        QTest::newRow("zoom") << "PTZ_ZoomTile"
                              << "ZoomTile"
                              << "ZoomTile";
        QTest::newRow("iris") << "PTZ_IrisSmall"
                              << "IrisSmall"
                              << "IrisSmall";
        QTest::newRow("panorama") << "PTZ_AutoPanOff"
                                  << "AutoPanOff"
                                  << "AutoPanOff";
        QTest::newRow("no command") << "PTZ_Spare"
                                    << ""
                                    << "";
    }
    void ptzCommands() {
        QFETCH(QString, button);
        QFETCH(QString, plain);
        QFETCH(QString, reversed);
        QCOMPARE(PtzCommand(button, false), plain);
        QCOMPARE(PtzCommand(button, true), reversed);
    }

    void ptzRequestTexts() {
        // A start request carries Status On and Preset 65535. The stop request below carries
        // Preset -1, while Channel and Step are passed through as given.
        QCOMPARE(
            PtzRequestText("0x0000000A", "ZoomWide", 0, 10, true),
            QString(
                "{ \"Name\" : \"OPPTZControl\", \"SessionID\" : \"0x0000000A\", \"OPPTZControl\" : "
                "{ \"Command\" : \"ZoomWide\", \"Parameter\" : { \"AUX\" : { \"Number\" : 0, "
                "\"Status\" : \"On\" }, \"Channel\" : 0, \"MenuOpts\" : \"Enter\", \"POINT\" : { "
                "\"bottom\" : 0, \"left\" : 0, \"right\" : 0, \"top\" : 0 }, \"Pattern\" : "
                "\"SetBegin\", \"Preset\" : 65535, \"Step\" : 10, \"Tour\" : 0 } } }"));
        const QString stop = PtzRequestText("0x0000000A", "ZoomWide", 3, 1, false);
        QVERIFY(stop.contains("\"Channel\" : 3, "));
        QVERIFY(stop.contains(
            "\"Pattern\" : \"SetBegin\", \"Preset\" : -1, \"Step\" : 1, \"Tour\" : 0 } } }"));
    }

    void ptzOverASession() {
        DeviceSession s;
        // Connect uses 3000 ms for both of its time-outs, and OpenLogin takes the password in
        // plain text.
        QVERIFY_THROWS_NO_EXCEPTION(s.Connect(sim.device(camera).address().toString(),
                                              sim.device(camera).tcpPort(), 3000, 3000));
        QVERIFY(IsSuccess(OpenLogin(s, "admin", "pw").ret));
        const QString start = SendPtz(s, "FocusFar", 0, 5, true);
        const QString stop = SendPtz(s, "FocusFar", 0, 5, false);
        QCOMPARE(PtzResultText("FocusFar", stop), QString("PTZ FocusFar успешно"));
        // The start call returns the device's code as text, and the stop result is turned into a
        // success message. The device logs the two requests as its last start and stop entries.
        QCOMPARE(start, QString("100"));
        QCOMPARE(sim.device(camera).ptzCommands().mid(sim.device(camera).ptzCommands().size() - 2),
                 QStringList({"FocusFar start", "FocusFar stop"}));
        // A code other than success is shown through RetText.
        QCOMPARE(PtzResultText("FocusFar", "107"), RetText(107));
    }
};

QTEST_GUILESS_MAIN(TestEventsCore)
#include "tst_events_core.moc"
