// The Alarm page's event list and the PTZ page in the window, against simulated devices.
#include "ColumnsWhole.h"
#include "SessionFixture.h"
#include "events/AlarmEvents.h"
#include "protocol/RetText.h"

#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QSlider>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolTip>

namespace {

// The colour the header shows, as painted.
QColor HeaderColour(TForm1& f) {
    QHeaderView* h = f.EventTable->horizontalHeader();
    return h->grab().toImage().pixelColor(h->sectionSize(0) / 2, h->height() - 4);
}

QStringList Row(QTableWidget* t, int row) {
    QStringList cells;
    for (int c = 0; c < t->columnCount(); ++c)
        cells << (t->item(row, c) ? t->item(row, c)->text() : QString());
    return cells;
}

// Holds `button` down for a while (the window keeps running meanwhile), then lets go.
void Hold(QPushButton* button, int ms = 50) {
    QTest::mousePress(button, Qt::LeftButton);
    QTest::qWait(ms);
    QTest::mouseRelease(button, Qt::LeftButton);
}

// The start and stop requests of PTZ commands among `entries` from `from` on.
std::pair<int, int> PtzStartsAndStops(const QList<QJsonObject>& entries, int from) {
    int starts = 0;
    int stops = 0;
    for (qsizetype i = from; i < entries.size(); ++i) {
        if (entries[i].value("name").toString() != "OPPTZControl")
            continue;
        const QString json = entries[i].value("json").toString();
        starts += json.contains("\"Preset\" : 65535,");
        stops += json.contains("\"Preset\" : -1,");
    }
    return {starts, stops};
}

} // namespace

class TestEventsUi : public QObject {
    Q_OBJECT
    devsim::Simulator sim;
    int camera = -1;
    int refusing = -1;
    int nvr = -1;
    QTemporaryDir home;

private slots:
    void initTestCase() {
        // A window that closes writes its settings here, not beside the test.
        QVERIFY(home.isValid());
        qputenv("TORVIN_LQ_HOME", home.path().toLocal8Bit());
        camera = AddDevice(sim, "camera,ip=127.0.0.81,tcp=0");
        refusing = AddDevice(sim, "camera,ip=127.0.0.82,tcp=0");
        sim.device(refusing).setFaults(
            FaultsOf("refuse=AlarmSubscribe:107,refuse=OPPTZControl:107"));
        nvr = AddDevice(sim, "nvr4,ip=127.0.0.83,tcp=0");
        VERIFY_STARTS(sim);
    }

    // The four columns keep at least their design widths, widen as far as their header and
    // values need in this machine's font, and fit the table: no horizontal scroll bar.
    void eventTableFitsItsPlace() {
        TForm1 f;
        f.show();
        ShowPage(f, f.TabSheet4);
        QVERIFY(QTest::qWaitForWindowExposed(&f));
        const QList<int> widths = {117, 81, 44, 46};
        QCOMPARE(CutColumns(*f.EventTable, widths), QStringList());
        // A report's texts: the date shows to its last digit.
        f.EventTable->setRowCount(1);
        const QStringList cells = {"2026-12-13 17:36:47", "StorageLowSpace", "16", "Start"};
        for (int c = 0; c < 4; ++c)
            f.EventTable->setItem(0, c, new QTableWidgetItem(cells[c]));
        QTest::qWait(10);
        QCOMPARE(CutColumns(*f.EventTable, widths), QStringList());
        int sum = 0;
        for (int c = 0; c < 4; ++c)
            sum += f.EventTable->columnWidth(c);
        QVERIFY2(sum <= f.EventTable->viewport()->width(),
                 qPrintable(QString("%1 > %2").arg(sum).arg(f.EventTable->viewport()->width())));
        QVERIFY(!f.EventTable->horizontalScrollBar()->isVisible());
        // Full of events, still no horizontal scroll bar.
        f.EventTable->setRowCount(200);
        QTest::qWait(10);
        QVERIFY(!f.EventTable->horizontalScrollBar()->isVisible());
    }

    void enableWithoutSessionDoesNothing() {
        TForm1 f;
        f.EventEnButtonClick();
        QVERIFY(!f.AlarmThread);
        QCOMPARE(f.EventEnButton->text(), QString("Enable events"));
    }

    // On, a report listed (channel 0 shows 1), "Clear", another report, off.
    void listensWhileEnabled() {
        FakePrompts prompts;
        TForm1 f;
        OpenSession(f, sim, camera, f.TabSheet4);
        QCOMPARE(HeaderColour(f), QColor(Qt::lightGray));
        QTest::mouseClick(f.EventEnButton, Qt::LeftButton);
        QVERIFY(f.AlarmThread);
        QTRY_COMPARE(f.EventEnButton->text(), QString("Отключить события"));
        QCOMPARE(HeaderColour(f), QColor(Qt::green));

        sim.device(camera).raiseAlarm("VideoMotion", 0, "Start");
        QTRY_COMPARE(f.EventTable->rowCount(), 1);
        QCOMPARE(Row(f.EventTable, 0).mid(1), QStringList({"VideoMotion", "1", "Start"}));
        QVERIFY(!Row(f.EventTable, 0)[0].isEmpty());

        QTest::mouseClick(f.EventClearButton, Qt::LeftButton);
        QCOMPARE(f.EventTable->rowCount(), 0);
        QCOMPARE(f.EventTable->horizontalHeaderItem(3)->text(), QString(" Статус"));
        sim.device(camera).raiseAlarm("AlarmIn", -1, "Stop");
        QTRY_COMPARE(f.EventTable->rowCount(), 1);
        QCOMPARE(Row(f.EventTable, 0).mid(1), QStringList({"AlarmIn", "-1", "Stop"}));

        QTest::mouseClick(f.EventEnButton, Qt::LeftButton);
        QVERIFY(!f.AlarmThread);
        QCOMPARE(f.EventEnButton->text(), QString("Включить события"));
        QCOMPARE(HeaderColour(f), QColor(Qt::lightGray));
        QVERIFY(f.SessionOpen()); // the main session is not the listener's
    }

    void refusedSubscriptionEndsTheListener() {
        FakePrompts prompts;
        TForm1 f;
        OpenSession(f, sim, refusing, f.TabSheet4);
        QTest::mouseClick(f.EventEnButton, Qt::LeftButton);
        QTRY_VERIFY(!f.AlarmThread);
        QCOMPARE(f.EventEnButton->text(), QString("Включить события"));
        QCOMPARE(HeaderColour(f), QColor(Qt::lightGray));
        QVERIFY(prompts.Texts().isEmpty()); // not shown to the user
    }

    // A window closed down while its listener runs stops it first.
    void windowGoesWhileListening() {
        FakePrompts prompts;
        auto* f = new TForm1;
        OpenSession(*f, sim, camera, f->TabSheet4);
        QTest::mouseClick(f->EventEnButton, Qt::LeftButton);
        QPointer<QThread> listener = f->AlarmThread;
        QTRY_COMPARE(f->EventEnButton->text(), QString("Отключить события"));
        delete f;
        QVERIFY(!listener);
    }

    // "Start alarm event on connect": the session starts it, its end stops it.
    void startsWithTheSession() {
        FakePrompts prompts;
        TForm1 f;
        f.CheckStartEventOnConnect->setChecked(true);
        OpenSession(f, sim, camera, f.TabSheet1);
        QVERIFY(f.AlarmThread);
        QTRY_COMPARE(f.EventEnButton->text(), QString("Отключить события"));
        DoubleClick(f);
        QVERIFY(!f.SessionOpen());
        QVERIFY(!f.AlarmThread);
        QCOMPARE(f.EventEnButton->text(), QString("Включить события"));
    }

    void ptzPressAndRelease_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("reversed");
        QTest::addColumn<int>("step");
        QTest::addColumn<int>("channel");
        QTest::addColumn<QString>("command");
        QTest::newRow("up") << "PTZ_DirectionUp" << false << 5 << 0 << "DirectionUp";
        QTest::newRow("up reversed") << "PTZ_DirectionUp" << true << 1 << 0 << "DirectionDown";
        QTest::newRow("zoom reversed") << "PTZ_ZoomTile" << true << 10 << 2 << "ZoomTile";
        QTest::newRow("menu reversed") << "PTZ_Menu" << true << 5 << 3 << "Menu";
    }
    void ptzPressAndRelease() {
        QFETCH(QString, button);
        QFETCH(bool, reversed);
        QFETCH(int, step);
        QFETCH(int, channel);
        QFETCH(QString, command);
        FakePrompts prompts;
        TForm1 f;
        OpenSession(f, sim, nvr, f.TabSheet5);
        f.ReversPTZ->setChecked(reversed);
        f.PTZStepTrackBar->setValue(step);
        f.Channel->setCurrentIndex(channel);
        const QString dev = sim.device(nvr).label();
        const int before = RequestCount(sim, dev);
        Hold(f.findChild<QPushButton*>(button));
        QCOMPARE(Requests(sim, dev, before),
                 QStringList({"7805 OPPTZControl", "7805 OPPTZControl"}));
        const QList<QJsonObject> all = sim.log().entries(dev);
        const QString start = all[before].value("json").toString();
        const QString stop = all[before + 1].value("json").toString();
        QVERIFY(start.contains(QString("\"Command\" : \"%1\"").arg(command)));
        QVERIFY(start.contains(QString("\"Channel\" : %1, ").arg(channel)));
        QVERIFY(start.contains(QString("\"Preset\" : 65535, \"Step\" : %1, ").arg(step)));
        QVERIFY(stop.contains(QString("\"Preset\" : -1, \"Step\" : %1, ").arg(step)));
        QCOMPARE(f.PanelText(TForm1::Panel::Message), "PTZ " + command + " успешно");
    }

    // The request waits for the release: nothing is stopped while the button is held.
    void ptzStopWaitsForTheRelease() {
        FakePrompts prompts;
        TForm1 f;
        OpenSession(f, sim, nvr, f.TabSheet5);
        const QString dev = sim.device(nvr).label();
        const int before = RequestCount(sim, dev);
        int whileHeld = -1;
        QTimer::singleShot(300, &f, [&] {
            whileHeld = RequestCount(sim, dev) - before;
            QTest::mouseRelease(f.PTZ_FocusNear, Qt::LeftButton);
        });
        QTest::mousePress(f.PTZ_FocusNear, Qt::LeftButton);
        (void)QTest::qWaitFor([&] { return whileHeld >= 0; });
        QCOMPARE(whileHeld, 1);
        QCOMPARE(RequestCount(sim, dev) - before, 2);
    }

    // A device that vanishes while a button is held ends the hold with the session: one
    // message, and no stop request to a head that is gone.
    void ptzHoldEndsWithTheSession() {
        devsim::Simulator gone;
        const int d = AddDevice(gone, "camera,ip=127.0.0.84,tcp=0");
        VERIFY_STARTS(gone);
        FakePrompts prompts;
        TForm1 f;
        OpenSession(f, gone, d, f.TabSheet5);
        QTimer::singleShot(100, &f, [&gone] { gone.stop(); });
        // The hand lets go only much later; the hold must not wait for it.
        QTimer::singleShot(8000, &f,
                           [&f] { QTest::mouseRelease(f.PTZ_DirectionUp, Qt::LeftButton); });
        QElapsedTimer clock;
        clock.start();
        QTest::mousePress(f.PTZ_DirectionUp, Qt::LeftButton);
        (void)QTest::qWaitFor([&f] { return !f.SessionOpen(); }, 6000);
        QVERIFY2(clock.elapsed() < 6000, qPrintable(QString::number(clock.elapsed())));
        QVERIFY(!f.SessionOpen());
        QCOMPARE(prompts.Texts(), QStringList({"Ошибка обмена!"}));
        QCOMPARE(gone.device(d).ptzCommands(), QStringList({"DirectionUp start"}));
        QTest::mouseRelease(f.PTZ_DirectionUp, Qt::LeftButton);
    }

    void ptzRefusedAndNotConnected() {
        FakePrompts prompts;
        {
            TForm1 f;
            OpenSession(f, sim, refusing, f.TabSheet5);
            Hold(f.PTZ_AutoPanOn);
            QCOMPARE(f.PanelText(TForm1::Panel::Message), RetText(107));
            QVERIFY(f.SessionOpen());
        }
        TForm1 idle;
        idle.show();
        const int before = int(sim.log().entries().size());
        Hold(idle.PTZ_DirectionLeft);
        QCOMPARE(int(sim.log().entries().size()), before);
        // The spare button has the handlers but no command.
        TForm1 f;
        OpenSession(f, sim, nvr, f.TabSheet5);
        const int open = RequestCount(sim, sim.device(nvr).label());
        QTimer::singleShot(50, &f, [&f] { f.PTZUp(); });
        f.PTZDown(f.PTZ_Spare);
        QTest::qWait(100);
        QCOMPARE(RequestCount(sim, sim.device(nvr).label()), open);
    }

    // A held button is a state, not a wait: the press returns at once, so closing the
    // window or the session while the button is held runs after it, never inside it. The
    // hold then ends with the session: the stop goes out once at most, and the late release
    // sends nothing more.
    void ptzHoldEndsWithTheWindow_data() {
        QTest::addColumn<bool>("closeWindow");
        QTest::newRow("window closed") << true;
        QTest::newRow("session closed by a double click") << false;
    }
    void ptzHoldEndsWithTheWindow() {
        QFETCH(bool, closeWindow);
        FakePrompts prompts;
        TForm1 f;
        OpenSession(f, sim, nvr, f.TabSheet5);
        const QString dev = sim.device(nvr).label();
        const int before = RequestCount(sim, dev);
        bool pressReturned = false;
        bool ranInsidePress = false;
        QTimer::singleShot(100, &f, [&] {
            ranInsidePress = !pressReturned;
            if (closeWindow)
                f.close();
            else
                DoubleClick(f);
        });
        // A press that waited for its release would end only here.
        QTimer::singleShot(3000, &f, [&] {
            if (!pressReturned)
                QTest::mouseRelease(f.PTZ_DirectionUp, Qt::LeftButton);
        });
        QTest::mousePress(f.PTZ_DirectionUp, Qt::LeftButton);
        pressReturned = true;
        QTRY_VERIFY(!f.SessionOpen());
        QVERIFY(!ranInsidePress);
        QCOMPARE(f.isVisible(), !closeWindow);
        QTest::mouseRelease(f.PTZ_DirectionUp, Qt::LeftButton);
        const auto [starts, stops] = PtzStartsAndStops(sim.log().entries(dev), before);
        QCOMPARE(starts, 1);
        QVERIFY2(stops <= 1, qPrintable(QString::number(stops)));
        QVERIFY(prompts.Texts().isEmpty());
    }

    void stepLabelFollowsTheTrackBar() {
        TForm1 f;
        QCOMPARE(f.StepLabel->text(), QString("Step: 5"));
        QCOMPARE(f.PTZStepTrackBar->minimum(), 1);
        QCOMPARE(f.PTZStepTrackBar->maximum(), 10);
        f.PTZStepTrackBar->setValue(9);
        QCOMPARE(f.StepLabel->text(), QString("Step: 9"));
        // Dragging the thumb shows its position in a tip.
        f.show();
        ShowPage(f, f.TabSheet5);
        f.PTZStepTrackBar->setSliderDown(true);
        f.PTZStepTrackBar->setSliderPosition(3);
        QTRY_COMPARE(QToolTip::text(), QString("3"));
        QCOMPARE(f.StepLabel->text(), QString("Step: 3"));
        f.PTZStepTrackBar->setSliderDown(false);
        for (const char* name : {"PTZ_DirectionUp", "PTZ_ZoomWide", "PTZ_AutoPanOff"})
            QVERIFY(!f.findChild<QPushButton*>(name)->icon().isNull());
    }
};

QTEST_MAIN(TestEventsUi)
#include "tst_events_ui.moc"
