// The window's firmware upgrade, log and settings files, Wi-Fi scan and address helpers.
#include "ColumnsWhole.h"
#include "SessionFixture.h"

#include "MaintenanceFixture.h"
#include "protocol/Clock.h"
#include "protocol/Exchange.h"
#include "protocol/RetText.h"
#include "session/DeviceSession.h"

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>

#include <thread>

namespace {

// Every text the status bar's message panel was painted with, in order.
class PanelWatch : public QObject {
public:
    // The label is the status bar's third panel, the same one PanelText(3) reads, so the recorded
    // texts line up with the final text the tests check.
    explicit PanelWatch(TForm1& f) : m_label(f.findChild<QLabel*>("StatusBar1Panel3")) {
        m_label->installEventFilter(this);
    }
    QStringList texts;

protected:
    // Each Paint event records the label's current text, so texts shown briefly and then replaced
    // before the test reads the panel are still kept; repeated paints with the same text are
    // stored once.
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint && (texts.isEmpty() || texts.last() != m_label->text()))
            texts << m_label->text();
        // Returning false lets the label paint normally; the filter only observes.
        return false;
    }

private:
    QLabel* m_label;
};

// The states the session went through, and the read time-out when the transfer began.
struct StateTrail {
    // Every value stateChanged carried while this trail was connected, in arrival order.
    QList<SessionState> states;
    // Stays 0 if Transferring is never entered, so a compare against a configured value fails
    // instead of passing by accident.
    int transferTimeout = 0;
    StateTrail(TForm1& f) {
        // The connection's context is the session, so the lambda runs as long as the session
        // exists, on the thread the session emits from.
        QObject::connect(f.Session, &DeviceSession::stateChanged, f.Session,
                         [this, &f](SessionState s) {
                             states << s;
                             // The read time-out is sampled the moment the transfer starts,
                             // because after the upgrade it is set back and a later read would
                             // only show the restored value.
                             if (s == SessionState::Transferring)
                                 transferTimeout = ReadTimeout(f.IdTCPClient);
                         });
    }
};

// The fixed local time returned by the clock override, so the time fields in downloaded file names
// are the same on every run.
const QDateTime Pinned(QDate(2024, 5, 17), QTime(8, 30, 0));

} // namespace

// Each slot builds its own simulator, device and window. The temporary folder is shared for the
// whole run as the application's home folder, so written files are looked up there.
class TestTransferUi : public QObject {
    Q_OBJECT
    QTemporaryDir home;

    // Always writes to the same fw.bin in the home folder, replacing the previous contents. The
    // message texts therefore always name fw.bin, whatever the size.
    QString Firmware(qsizetype size) {
        const QString path = QDir(home.path()).filePath("fw.bin");
        WriteRandomFile(path, size);
        return path;
    }

private slots:
    void initTestCase() {
        // The application reads this variable for its home folder, so logs, settings and firmware
        // paths all land in the temporary folder that is removed after the run.
        qputenv("TORVIN_LQ_HOME", home.path().toLocal8Bit());
        // Setting the override in initTestCase makes it apply to every test, and cleanupTestCase
        // resets it with an empty function.
        SetLocalNowOverride([] { return Pinned; });
    }
    void cleanupTestCase() { SetLocalNowOverride({}); }

    void upgradeFromFile() {
        devsim::Simulator sim;
        const int d = AddDevice(sim, "camera,ip=127.0.0.141,tcp=0");
        // Four progress reports, each 30 apart in the device's interval, with 515 as the last
        // value; the panel assertions expect reports of 10, 55 and 100 followed by the success
        // text.
        sim.device(d).setFaults(FaultsOf("upgrade-reports=10:55:100:515,upgrade-interval=30"));
        VERIFY_STARTS(sim);
        const QString path = Firmware(70000);
        FakePrompts fake;
        TForm1 f;
        // A read time-out for the upgrade that differs from the usual 3000, so the trail can prove
        // it was in force during the transfer and restored afterwards.
        f.EditUpdateReadTimeout->setText("4321");
        OpenSession(f, sim, d, f.TabSheet1);
        // Both watchers are attached after OpenSession, so the panel texts and states from opening
        // the session are not recorded.
        PanelWatch panel(f);
        StateTrail trail(f);
        // Answers the file dialog, so the click sends this file without asking the question that a
        // remembered file would raise.
        fake.fileAnswers << path;

        QTest::mouseClick(f.LocalUpgradeButton, Qt::LeftButton);
        // 70000 bytes go as 32768 + 32768 + 4464, indexed 0 to 2 with flag 0, then an empty chunk
        // 3 with flag 1 that ends the transfer.
        QCOMPARE(Chunks(sim, "127.0.0.141"),
                 QStringList({"0 32768 0", "1 32768 0", "2 4464 0", "3 0 1"}));
        QCOMPARE(trail.states,
                 QList<SessionState>({SessionState::Transferring, SessionState::Idle}));
        // Only the time-out in force while Transferring; line-by-line restoration is checked
        // separately after the session ends.
        QCOMPARE(trail.transferTimeout, 4321);
        QVERIFY(!f.SessionOpen());
        QCOMPARE(f.PanelText(3), QString("Обновление выполнено успешно"));
        QCOMPARE(f.FirmwareFileName, path);
        QCOMPARE(ReadTimeout(f.IdTCPClient), 3000);
        // Progress texts may be painted only briefly, so they are checked against the painted
        // history, not the final panel. The expected 47% and 94% are 32768/70000 = 46.8% and
        // 65536/70000 = 93.6%, rounded.
        for (const char* text :
             {"Файл: fw.bin - Ожидание загрузки", "Файл: fw.bin - Загрузка: 47%",
              "Файл: fw.bin - Загрузка: 94%", "Файл: fw.bin - Загрузка: 100%",
              "Ожидание обновления...", "Обновление: 10%", "Обновление: 55%", "Обновление: 100%"})
            QVERIFY2(panel.texts.contains(QString::fromUtf8(text)),
                     qPrintable(panel.texts.join(" | ")));
        // The device's first report must come after the waiting text, so the wait is shown before
        // any report.
        QVERIFY(panel.texts.indexOf("Обновление: 10%") >
                panel.texts.indexOf("Ожидание обновления..."));
        // A successful upgrade raises no prompt at all.
        QCOMPARE(fake.Texts(), QStringList());
    }

    // The last file is offered again with its current size; No opens the dialog, Cancel
    // stops, Yes sends it. A refused chunk ends the session with the time-out restored.
    void secondUpgradeAndRefusedChunk() {
        devsim::Simulator sim;
        const int d = AddDevice(sim, "camera,ip=127.0.0.142,tcp=0");
        // Chunk 1 is refused with code 513, so the transfer stops after the device has seen chunks
        // 0 and 1.
        sim.device(d).setFaults(FaultsOf("refuse-chunk=1:513"));
        VERIFY_STARTS(sim);
        const QString path = Firmware(70100);
        FakePrompts fake;
        TForm1 f;
        OpenSession(f, sim, d, f.TabSheet1);
        // Setting the remembered file directly is what makes the click ask the Yes/No/Cancel
        // question instead of opening the dialog first.
        f.FirmwareFileName = path;
        // The size in the question is the file's size on disk at click time, here the 70100 bytes
        // just written.
        const QString question = "Обновить устройство из файла?\r\n\r\nПрошивка: fw.bin\r\n"
                                 "Размер: 70100 байт";

        // Answer indexes follow the button order Yes, No, Cancel checked below: 1 is No and 2 is
        // Cancel.
        fake.questionAnswers << 1 << 2; // No (then the dialog is cancelled), Cancel
        // An empty path stands for a dialog closed without a choice, so the first click ends after
        // the dialog.
        fake.fileAnswers << QString();
        QTest::mouseClick(f.LocalUpgradeButton, Qt::LeftButton);
        QTest::mouseClick(f.LocalUpgradeButton, Qt::LeftButton);
        QCOMPARE(fake.Texts(), QStringList({question, question}));
        QCOMPARE(fake.shown[0].buttons, QStringList({"Yes", "No", "Cancel"}));
        // The dialog was consumed exactly once, by the No answer; Cancel does not open it.
        QVERIFY(fake.fileAnswers.isEmpty());
        QVERIFY(f.SessionOpen());
        // Neither abandoned click changes the read time-out or sends a chunk.
        QCOMPARE(ReadTimeout(f.IdTCPClient), 3000);
        QVERIFY(Chunks(sim, "127.0.0.142").isEmpty());

        fake.questionAnswers << 0; // Yes
        QTest::mouseClick(f.LocalUpgradeButton, Qt::LeftButton);
        // Only chunks 0 and 1 appear; the refusal of chunk 1 stops the sender before chunk 2.
        QCOMPARE(Chunks(sim, "127.0.0.142"), QStringList({"0 32768 0", "1 32768 0"}));
        // The first two prompts are the abandoned attempts; the third is the Yes question, and the
        // fourth is the exchange error followed by the device's text for 513.
        QCOMPARE(fake.Texts().mid(2), QStringList({question, "Ошибка обмена!\r\n" + RetText(513)}));
        QVERIFY(!f.SessionOpen());
        QCOMPARE(ReadTimeout(f.IdTCPClient), 3000);
        // After the failure the session is back to Idle, not left in Transferring.
        QCOMPARE(f.Session->State(), SessionState::Idle);
    }

    // Closing the window while the device reports asks first; Yes closes it and the upgrade
    // ends without an error, No lets the upgrade finish.
    void closeQuestionDuringUpgrade_data() {
        QTest::addColumn<int>("answer");
        QTest::newRow("close") << 0;
        QTest::newRow("stay") << 1;
    }
    // Row answers 0 and 1 follow the question's button order, as in the file-upgrade question.
    void closeQuestionDuringUpgrade() {
        QFETCH(int, answer);
        devsim::Simulator sim;
        const int d = AddDevice(sim, "camera,ip=127.0.0.143,tcp=0");
        // A 200 interval between reports keeps the device reporting long enough for the close
        // after 300 to arrive during the reports.
        sim.device(d).setFaults(FaultsOf("upgrade-reports=10:20:30:40:515,upgrade-interval=200"));
        VERIFY_STARTS(sim);
        FakePrompts fake;
        TForm1 f;
        OpenSession(f, sim, d, f.TabSheet1);
        fake.fileAnswers << Firmware(1000);
        fake.questionAnswers << answer;
        // The close is scheduled from the moment the transfer starts, so it always falls while the
        // upgrade is running.
        QObject::connect(f.Session, &DeviceSession::stateChanged, &f, [&f](SessionState s) {
            if (s == SessionState::Transferring)
                QTimer::singleShot(300, &f, [&f] { f.close(); });
        });
        QTest::mouseClick(f.LocalUpgradeButton, Qt::LeftButton);
        QCOMPARE(fake.Texts(),
                 QStringList({"Устройство обновляется,\rвсе равно закрыть программу?"}));
        QVERIFY(!f.SessionOpen());
        // With answer 0 the window closes; with 1 it stays visible and the upgrade runs on to
        // success.
        QCOMPARE(f.isVisible(), answer != 0);
        // A closed window ends the upgrade with an empty panel and no error prompt, which is why
        // only one prompt text is expected.
        QCOMPARE(f.PanelText(3), answer == 0 ? QString() : QString("Обновление выполнено успешно"));
    }

    // While a firmware transfer holds the connection, every command that would exchange on
    // it is disabled and a page shown loads nothing; afterwards each gets back what it was
    // (the session itself ends with the upgrade, the runs over the list do not).
    void commandsWaitForTheTransfer() {
        devsim::Simulator sim;
        const int d = AddDevice(sim, "camera,ip=127.0.0.145,tcp=0");
        sim.device(d).setFaults(FaultsOf("upgrade-reports=10:20:30:515,upgrade-interval=150"));
        VERIFY_STARTS(sim);
        FakePrompts fake;
        TForm1 f;
        OpenSession(f, sim, d, f.TabSheet1);
        // Every widget that could start an exchange on the connection, including the channel and
        // stream selectors, whose changes would reload data.
        QList<QWidget*> commands = {f.RebootButton,
                                    f.ResetSettingsButton,
                                    f.SetCurrentTimeButton,
                                    f.ChangePassButton,
                                    f.AutorenumButton,
                                    f.GetSnapButton,
                                    f.SaveParamButton,
                                    f.DownloadOPLogButton,
                                    f.DownloadSettingsButton,
                                    f.UploadSettingsButton,
                                    f.LocalUpgradeButton,
                                    f.OnlineUpgradeButton,
                                    f.DVRChannel,
                                    f.Channel,
                                    f.StreamType};
        // Every button on the fifth tab is counted as a command as well.
        for (QPushButton* b : f.TabSheet5->findChildren<QPushButton*>())
            commands << b;
        QStringList enabledBefore;
        for (QWidget* w : commands)
            if (w->isEnabled())
                enabledBefore << w->objectName();
        // These six must be enabled before the upgrade, or the "disabled during" check would pass
        // trivially.
        for (const char* name : {"RebootButton", "ChangePassButton", "SaveParamButton",
                                 "GetSnapButton", "SetCurrentTimeButton", "ResetSettingsButton"})
            QVERIFY2(enabledBefore.contains(name), name);

        QStringList enabledDuring;
        // -1 marks "the timer never ran", so the compare with 0 below fails if the probe was
        // skipped.
        int pageRequests = -1;
        QObject::connect(f.Session, &DeviceSession::stateChanged, &f, [&](SessionState s) {
            if (s != SessionState::Transferring)
                return;
            // The probe runs 200 into the transfer, inside the 150-interval reports, while the
            // connection is held.
            QTimer::singleShot(200, &f, [&] {
                for (QWidget* w : commands)
                    if (w->isEnabled())
                        enabledDuring << w->objectName();
                // Counting the device's requests before and after the switch shows whether showing
                // the page sent anything.
                const int before = RequestCount(sim, "127.0.0.145");
                f.PageControl1->setCurrentWidget(f.TabSheet2);
                pageRequests = RequestCount(sim, "127.0.0.145") - before;
            });
        });
        fake.fileAnswers << Firmware(1000);
        QTest::mouseClick(f.LocalUpgradeButton, Qt::LeftButton);
        QCOMPARE(f.PanelText(3), QString("Обновление выполнено успешно"));
        QCOMPARE(enabledDuring, QStringList());
        QCOMPARE(pageRequests, 0);

        // The upgrade ends the session, so commands needing a session stay off; others return to
        // their earlier enabled state.
        QVERIFY(!f.SessionOpen());
        QVERIFY(f.ChangePassButton->isEnabled());
        // The Autorenum button is compared with its own earlier state, so the check holds whether
        // or not it was enabled to begin with.
        QVERIFY(f.AutorenumButton->isEnabled() == enabledBefore.contains("AutorenumButton"));
        QVERIFY(!f.RebootButton->isEnabled());
        QVERIFY(!f.SaveParamButton->isEnabled());
    }

    // A click on another page's tab while the upgrade waits for the device's reports: the
    // page loads nothing on the connection the reports come on, the window answers
    // meanwhile (its accessibility tree among it), and the upgrade ends as the device says.
    void tabClickWhileTheUpgradeWaitsForReports() {
        devsim::Simulator sim;
        const int d = AddDevice(sim, "camera,ip=127.0.0.148,tcp=0");
        // Reports every 400 leave a long wait between reports, during which the tab click and the
        // cross-thread request are made.
        sim.device(d).setFaults(FaultsOf("upgrade-reports=10:55:100:515,upgrade-interval=400"));
        VERIFY_STARTS(sim);
        FakePrompts fake;
        TForm1 f;
        OpenSession(f, sim, d, f.TabSheet1);
        // The click goes to the tab bar at the tab's centre, as a user's click would, not through
        // setCurrentWidget.
        QTabBar* tabs = f.PageControl1->tabBar();
        const int camera = f.PageControl1->indexOf(f.TabSheet2);
        int pageRequests = -1;
        // -1 means the queued request was never answered; the final check requires a value from 0
        // up to below 1000.
        qint64 answeredAfterMs = -1;
        QString accessibleText;
        QElapsedTimer sent;
        // Parented to the window, so the timer is deleted with it.
        auto* watch = new QTimer(&f);
        // Polls every 20 until the first report's text is on the panel, then acts once.
        watch->setInterval(20);
        QObject::connect(watch, &QTimer::timeout, &f, [&] {
            if (f.PanelText(3) != "Обновление: 10%")
                return;
            // Stopped first, so a repeat timeout during the nested steps below cannot click twice.
            watch->stop();
            const int before = RequestCount(sim, "127.0.0.148");
            QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(camera).center());
            pageRequests = RequestCount(sim, "127.0.0.148") - before;
            // What an assistive technology asks comes in from another thread, as the
            // accessibility bridge's requests do: it is answered while the wait goes on.
            sent.start();
            // invokeMethod with a functor and Qt::QueuedConnection posts the call to the window's
            // thread and returns at once, so the thread ends right away and join does not wait on
            // the answer.
            std::thread asker([&] {
                // The answer time is measured from before the thread starts until the queued call
                // runs on the window's thread, which is only possible if that thread keeps
                // processing events during the wait.
                QMetaObject::invokeMethod(
                    &f,
                    [&] {
                        QAccessibleInterface* panel = QAccessible::queryAccessibleInterface(
                            f.findChild<QLabel*>("StatusBar1Panel3"));
                        accessibleText = panel ? panel->text(QAccessible::Name) : QString();
                        answeredAfterMs = sent.elapsed();
                    },
                    Qt::QueuedConnection);
            });
            asker.join();
        });
        watch->start();
        fake.fileAnswers << Firmware(1000);
        QTest::mouseClick(f.LocalUpgradeButton, Qt::LeftButton);
        // The upgrade's result is not affected by the tab click or the cross-thread request.
        QCOMPARE(f.PanelText(3), QString("Обновление выполнено успешно"));
        QCOMPARE(fake.Texts(), QStringList());
        QCOMPARE(pageRequests, 0);
        // The clicked page stays current even though it loaded nothing.
        QCOMPARE(f.PageControl1->currentWidget(), f.TabSheet2);
        // The measured delay is logged even when the check passes, to follow timing across runs.
        qInfo("a request from another thread was answered after %lld ms", answeredAfterMs);
        QVERIFY2(answeredAfterMs >= 0 && answeredAfterMs < 1000,
                 qPrintable(QString::number(answeredAfterMs)));
        // The accessible name of the panel has a report text while the upgrade is waiting, not the
        // final message.
        QVERIFY2(accessibleText.startsWith("Обновление: "), qPrintable(accessibleText));
    }

    void onlineUpgrade() {
        devsim::Simulator sim;
        const int d = AddDevice(sim, "camera,ip=127.0.0.144,tcp=0");
        // One report of 60, then 515, 20 apart, so the online upgrade finishes quickly.
        sim.device(d).setFaults(FaultsOf("upgrade-reports=60:515,upgrade-interval=20"));
        VERIFY_STARTS(sim);
        FakePrompts fake;
        TForm1 f;
        OpenSession(f, sim, d, f.TabSheet1);
        QVERIFY(f.OnlineUpgradeButton->isEnabled());
        const QString dev = "127.0.0.144";
        // The device's original list is saved so it can be restored after the empty-list case.
        const QString offered = sim.device(d).section("OPVersionList", devsim::Store::Info);

        // An empty version list gives the no-updates text and keeps the session open.
        QVERIFY(sim.device(d).setSection("OPVersionList", "[ ]", devsim::Store::Info));
        QTest::mouseClick(f.OnlineUpgradeButton, Qt::LeftButton);
        QCOMPARE(f.PanelText(3), QString("Обновлений не найдено"));
        QVERIFY(f.SessionOpen());

        QVERIFY(sim.device(d).setSection("OPVersionList", offered, devsim::Store::Info));
        // This question has only OK and Cancel, so index 1 is Cancel here.
        fake.questionAnswers << 1; // Cancel
        QTest::mouseClick(f.OnlineUpgradeButton, Qt::LeftButton);
        QCOMPARE(fake.Texts(),
                 QStringList({"Обновить устройство из сети?\r\n\r\nПрошивка: V5.2.0.240301 IPC-B2M"
                              "\r\nДата: 2024-03-01\r\nРазмер: 8945332 байт"}));
        // Cancel sends nothing: the time-out stays 3000 and no OPReqVersion request reaches the
        // device.
        QCOMPARE(fake.shown[0].buttons, QStringList({"OK", "Cancel"}));
        QVERIFY(f.SessionOpen());
        QCOMPARE(ReadTimeout(f.IdTCPClient), 3000);
        QVERIFY(LastJson(sim, dev, "OPReqVersion").isEmpty());

        // OK sends OPReqVersion; the session then ends with the upgrade's success.
        fake.questionAnswers << 0;
        QTest::mouseClick(f.OnlineUpgradeButton, Qt::LeftButton);
        fake.Texts();
        QVERIFY(!LastJson(sim, dev, "OPReqVersion").isEmpty());
        QVERIFY(!f.SessionOpen());
        QCOMPARE(f.PanelText(3), QString("Обновление выполнено успешно"));

        // A device that refuses the query: its text, and the session stays.
        DoubleClick(f);
        // DoubleClick(f) opens a new session, as the check shows.
        QVERIFY(f.SessionOpen());
        // A 605 refusal of the version query is shown as the device's text, and the session stays
        // open.
        sim.device(d).setFaults(FaultsOf("refuse=OPVersionList:605"));
        QTest::mouseClick(f.OnlineUpgradeButton, Qt::LeftButton);
        QCOMPARE(fake.Texts().last(), QString("Функция не поддерживается"));
        QVERIFY(f.SessionOpen());
    }

    void logAndSettingsFiles() {
        devsim::Simulator sim;
        // The serial given here appears in brackets in the file names.
        const int d = AddDevice(sim, "camera,ip=127.0.0.145,tcp=0,sn=0123456789abcdef");
        VERIFY_STARTS(sim);
        FakePrompts fake;
        TForm1 f;
        OpenSession(f, sim, d, f.TabSheet1);
        const QDir folder(home.path());
        // Model, bracketed serial, then the pinned date and time as day-month-year and
        // hour-minute-second.
        const QString stem = "CAM-X2M-A__[0123456789abcdef]__17-05-2024__08-30-00";
        const QString log = sim.device(d).section("OPLogQuery", devsim::Store::Info);

        QTest::mouseClick(f.DownloadOPLogButton, Qt::LeftButton);
        QFile logFile(folder.filePath(stem + ".log"));
        QVERIFY(logFile.open(QIODevice::ReadOnly));
        const QByteArray logBytes = logFile.readAll();
        // The log is written with CRLF line ends: the OPLogQuery key, then an array of records.
        QVERIFY(logBytes.startsWith("\"OPLogQuery\" : \r\n[ \r\n{\r\n \"Data\" : \"Network\"\r\n"));
        // Two records each open with CRLF and a brace.
        QCOMPARE(logBytes.count("\r\n{\r\n"), 2);
        // The file ends with the closing bracket and no trailing line break.
        QVERIFY(!logBytes.endsWith("\r\n") && logBytes.endsWith("\r\n]"));
        QCOMPARE(f.PanelText(3), "Файл журнала: " + stem + ".log");
        // The window asks to open the written log, which the fake records instead of opening it.
        QCOMPARE(fake.opened, QStringList({logFile.fileName()}));
        QVERIFY(!log.isEmpty());
        // Removed so the check after the empty-log download proves no new file was written.
        logFile.remove();

        // Deletion clears the device's log, so the next download reports an empty log and writes
        // nothing.
        QTest::mouseClick(f.DeleteOPLogButton, Qt::LeftButton);
        QCOMPARE(f.PanelText(3), QString("Журнал удален"));
        QTest::mouseClick(f.DownloadOPLogButton, Qt::LeftButton);
        QCOMPARE(f.PanelText(3), QString("Журнал пуст"));
        QVERIFY(!logFile.exists());

        QTest::mouseClick(f.DownloadSettingsButton, Qt::LeftButton);
        QFile cfg(folder.filePath(stem + ".cfg"));
        QVERIFY(cfg.open(QIODevice::ReadOnly));
        // The settings file holds exactly the device's settings bytes.
        QCOMPARE(cfg.readAll(), sim.device(d).transfer().settings);
        QCOMPARE(f.PanelText(3), "Файл настроек: " + stem + ".cfg");

        fake.fileAnswers << cfg.fileName();
        QTest::mouseClick(f.UploadSettingsButton, Qt::LeftButton);
        // Uploading the same file hands the device those bytes unchanged, counted as one upload.
        QCOMPARE(sim.device(d).transfer().uploadedSettings, sim.device(d).transfer().settings);
        QCOMPARE(sim.device(d).transfer().settingsUploads, 1);
        QCOMPARE(f.PanelText(3), QString("Настройки успешно загружены"));

        // 603: the device needs a restart; Cancel leaves it running with the session open.
        sim.device(d).setFaults(FaultsOf("refuse=UploadSettings:603"));
        // The same file is chosen again; 603 makes the window ask about a restart.
        fake.fileAnswers << cfg.fileName();
        // Answer 1 is Cancel, so the device is not rebooted and the session stays open.
        fake.questionAnswers << 1;
        QTest::mouseClick(f.UploadSettingsButton, Qt::LeftButton);
        QCOMPARE(fake.Texts(), QStringList({"Требуется перезагрузить устройство"}));
        QVERIFY(f.SessionOpen());
        QCOMPARE(sim.device(d).reboots(), 0);
        // The panel keeps the upload progress text, since no final message replaced it.
        QCOMPARE(f.PanelText(3), "Файл настроек: " + stem + ".cfg - Загрузка: 100%");

        // A download that breaks off leaves no file.
        cfg.remove();
        // The device drops the connection at once, so the download ends in an exchange error and
        // closes the session.
        sim.device(d).setFaults(FaultsOf("drop-after=0"));
        QTest::mouseClick(f.DownloadSettingsButton, Qt::LeftButton);
        QCOMPARE(fake.Texts().last(), QString("Ошибка обмена"));
        QVERIFY(!f.SessionOpen());
        // No file is left behind, not even a partial .cfg, and the earlier .log is gone too.
        QCOMPARE(folder.entryList({"*.cfg", "*.log"}, QDir::Files), QStringList());
    }

    // A file on this PC that cannot be written or read is its own failure: the message names
    // the file and the reason, and the session stays open (the device did nothing wrong).
    void localFileFailuresKeepTheSession_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("chosen");  // the file the dialog answers, if it is asked
        QTest::addColumn<QString>("blocked"); // a folder made where the file is to be written
        QTest::addColumn<QString>("headline");
        QTest::addColumn<QString>("named"); // the file the message names
        const QString stem = "CAM-X2M-A__[0123456789abcdef]__17-05-2024__08-30-00";
        const QString write = "Не удалось записать файл";
        const QString read = "Не удалось прочитать файл";
        // A folder with the target name makes writing the download fail.
        QTest::newRow("log download") << "DownloadOPLogButton"
                                      << "" << stem + ".log" << write << stem + ".log";
        QTest::newRow("settings download") << "DownloadSettingsButton"
                                           << "" << stem + ".cfg" << write << stem + ".cfg";
        QTest::newRow("settings upload") << "UploadSettingsButton"
                                         << "missing.cfg"
                                         << "" << read << "missing.cfg";
        QTest::newRow("firmware upload") << "LocalUpgradeButton"
                                         << "missing.bin"
                                         << "" << read << "missing.bin";
        // A zero-byte firmware file is treated as a read failure, like a missing file.
        QTest::newRow("empty firmware") << "LocalUpgradeButton"
                                        << "empty.bin"
                                        << "" << read << "empty.bin";
    }
    void localFileFailuresKeepTheSession() {
        QFETCH(QString, button);
        QFETCH(QString, chosen);
        QFETCH(QString, blocked);
        QFETCH(QString, headline);
        QFETCH(QString, named);
        const QDir folder(home.path());
        devsim::Simulator sim;
        const int d = AddDevice(sim, "camera,ip=127.0.0.147,tcp=0,sn=0123456789abcdef");
        VERIFY_STARTS(sim);
        FakePrompts fake;
        TForm1 f;
        OpenSession(f, sim, d, f.TabSheet1);
        // The folder is made before the click so the write fails at the path the window builds
        // from the stem.
        if (!blocked.isEmpty())
            QVERIFY(folder.mkdir(blocked));
        if (!chosen.isEmpty())
            fake.fileAnswers << folder.filePath(chosen);
        // Only this row needs the file to exist; the other read rows rely on the file being
        // absent.
        if (chosen == "empty.bin")
            WriteRandomFile(folder.filePath(chosen), 0);

        // Buttons are found by object name, so the row names must match the widgets' names.
        QTest::mouseClick(f.findChild<QPushButton*>(button), Qt::LeftButton);
        const QStringList texts = fake.Texts();
        QCOMPARE(texts.size(), 1);
        // The message is the headline, CRLF, the full path, a colon and space, then the reason,
        // which must not be empty.
        const QString start = headline + "\r\n" + folder.filePath(named) + ": ";
        QVERIFY2(texts[0].startsWith(start) && texts[0].size() > start.size(),
                 qPrintable(texts[0]));
        // A failed local file is never offered for opening.
        QVERIFY(fake.opened.isEmpty());
        QVERIFY(f.SessionOpen());
        // No override cursor remains set after the failure.
        QCOMPARE(QApplication::overrideCursor(), nullptr);
        QCOMPARE(sim.device(d).transfer().settingsUploads, 0);
        // Neither settings nor firmware chunks reached the device.
        QVERIFY(Chunks(sim, "127.0.0.147").isEmpty());

        // The session still works: with the way cleared the next download is written.
        if (!blocked.isEmpty())
            QVERIFY(folder.rmdir(blocked));
        // The same stem as the rows, since the clock and serial are the same.
        const QString cfg = "CAM-X2M-A__[0123456789abcdef]__17-05-2024__08-30-00.cfg";
        QTest::mouseClick(f.DownloadSettingsButton, Qt::LeftButton);
        QCOMPARE(f.PanelText(3), "Файл настроек: " + cfg);
        // Removal must succeed, which proves the file was really written.
        QVERIFY(QFile::remove(folder.filePath(cfg)));
    }

    void wifiScanAndAddressHelpers() {
        devsim::Simulator sim;
        const int d = AddDevice(sim, "camera,ip=127.0.0.146,tcp=0");
        VERIFY_STARTS(sim);
        FakePrompts fake;
        TForm1 f;
        // Opens the session on the third tab, where the Wi-Fi controls are.
        OpenSession(f, sim, d, f.TabSheet3);
        QVERIFY(f.WiFiScanButton->isEnabled());

        QTest::mouseClick(f.WiFiScanButton, Qt::LeftButton);
        // The scan fills one row per access point; row 2 is the third network and column 1 of row
        // 0 holds its signal value.
        QCOMPARE(f.WifiTable->rowCount(), 3);
        QCOMPARE(f.WifiTable->item(2, 0)->text(), QString("Guest"));
        QCOMPARE(f.WifiTable->item(0, 1)->text(), QString("-41"));
        QTest::qWait(10); // the columns follow their texts once per turn of the loop
        // Checks the table's columns against these widths after one loop turn; an empty list is
        // the expected result.
        QCOMPARE(CutColumns(*f.WifiTable, {201, 57, 32, 64, 34}), QStringList());
        QVERIFY(f.Memo2->toPlainText().contains("\"SSID\" : \"Warehouse 2\""));
        // A reply without a number of access points leaves the table as it was.
        QVERIFY(sim.device(d).setSection("WifiAP", R"({ "WifiAP" : [ ] })", devsim::Store::Info));
        // A reply with an empty array leaves the earlier three rows in place.
        QTest::mouseClick(f.WiFiScanButton, Qt::LeftButton);
        QCOMPARE(f.WifiTable->rowCount(), 3);

        // Set before choosing a row, to check the choice does not overwrite the password.
        f.Wifi_pass->setText("kept");
        // The second visual row is chosen; the window counts rows from 1, so WifiRow is 2.
        const QRect row2 = f.WifiTable->visualItemRect(f.WifiTable->item(1, 0));
        // A single click selects the row first; the double click then copies its values into the
        // fields.
        QTest::mouseClick(f.WifiTable->viewport(), Qt::LeftButton, {}, row2.center());
        QTest::mouseDClick(f.WifiTable->viewport(), Qt::LeftButton, {}, row2.center());
        QCOMPARE(f.WifiRow, 2);
        QCOMPARE(f.Wifi_SSID->text(), QString("Warehouse 2"));
        QCOMPARE(f.Wifi_Auth->text(), QString("WPAPSK"));
        QCOMPARE(f.Wifi_Encrypt->text(), QString("TKIP"));
        QCOMPARE(f.Wifi_pass->text(), QString("kept"));

        // The PC at 192.168.1.20/24 on the chosen adapter.
        const auto pc = [&f](const QString& ip) {
            // The window's adapter list is replaced by one adapter with a /24 mask and the gateway
            // GatewayFromIP gives, and the selectors are reset to that adapter and address.
            f.InterfaceLists = {InterfaceList{
                "test adapter", "02:00:00:00:00:01", {ip}, {"255.255.255.0"}, {GatewayFromIP(ip)}}};
            f.SelectInterfaces->clear();
            f.SelectInterfaces->addItem("test adapter");
            f.SelectIP->clear();
            f.SelectIP->addItem(ip);
        };
        pc("192.168.1.20");
        QTest::mouseClick(f.IPSetButton, Qt::LeftButton);
        // From the PC at .20 the helper proposes .21, with the adapter's mask and gateway; the
        // Wi-Fi helper gives the same.
        QCOMPARE(QStringList({f.IP->text(), f.Submask->text(), f.GateWay->text()}),
                 QStringList({"192.168.1.21", "255.255.255.0", "192.168.1.1"}));
        QTest::mouseClick(f.WiFiIPSetButton, Qt::LeftButton);
        QCOMPARE(QStringList({f.Wifi_IP->text(), f.Wifi_Submask->text(), f.Wifi_GateWay->text()}),
                 QStringList({"192.168.1.21", "255.255.255.0", "192.168.1.1"}));
        pc("10.0.0.255");
        QTest::mouseClick(f.IPSetButton, Qt::LeftButton);
        QCOMPARE(fake.Texts(), QStringList({"IP выходит за диапазон"}));
        QCOMPARE(f.IP->text(), QString("192.168.1.21"));
        f.IP->setText("0.0.0.0"); // no device shown: nothing happens
        pc("192.168.1.20");
        f.Wifi_IP->setText("10.9.9.9");
        // Called directly rather than by click; Wifi_IP keeps what was typed.
        f.WiFiIPSetButtonClick();
        QCOMPARE(f.Wifi_IP->text(), QString("10.9.9.9"));

        // Presets: DNS at 0.0.0.0 leave the page's DNS fields; DHCP and adaptation go off.
        f.DNS1->setText("10.1.1.2");
        f.DNS2->setText("10.1.1.3");
        f.DefaultDHCP_IPAdaptive->setChecked(true);
        f.DHCP->setChecked(true);
        QVERIFY(f.DHCP->isEnabled());
        // The preset fills address, mask and gateway and clears DHCP and adaptation.
        QTest::mouseClick(f.IPDefaultButton, Qt::LeftButton);
        QCOMPARE(
            QStringList({f.IP->text(), f.Submask->text(), f.GateWay->text(), f.DNS1->text(),
                         f.DNS2->text()}),
            QStringList({"192.168.1.10", "255.255.255.0", "192.168.1.1", "10.1.1.2", "10.1.1.3"}));
        QVERIFY(!f.DHCP->isChecked());

        // Both DNS fields take the gateway's address.
        QTest::mouseClick(f.CopyDNSButton, Qt::LeftButton);
        QCOMPARE(QStringList({f.DNS1->text(), f.DNS2->text()}),
                 QStringList({"192.168.1.1", "192.168.1.1"}));
        // Both DNS fields are set to the public Google resolvers.
        QTest::mouseClick(f.GoogleDNSButton, Qt::LeftButton);
        QCOMPARE(QStringList({f.DNS1->text(), f.DNS2->text()}),
                 QStringList({"8.8.8.8", "8.8.4.4"}));
    }
};

// Creates the QApplication the widgets need and runs each private slot in turn, the _data slots
// supplying rows.
QTEST_MAIN(TestTransferUi)
#include "tst_transfer_ui.moc"
