// The window's password change (single and over the ticked devices), factory reset and
// time sync against simulated devices on loopback.
#include "ResultColumn.h"
#include "SessionFixture.h"
#include "discovery/DeviceListModel.h"
#include "maintenance/Maintenance.h"
#include "protocol/Clock.h"
#include "protocol/PasswordHash.h"
#include "protocol/RetText.h"
#include "ui/Unit3.h"

#include <QCheckBox>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTimer>

namespace {

// Lists a device at an address nobody answers on (a closed loopback port).
void ListUnreachable(TForm1& f, const QString& host, int port) {
    // The entry is shaped like a "NetWork.NetCommon" section found by a search, so the list reads
    // its address and port the same way it reads those of simulated devices.
    TableString e;
    // HostIP must be in the hex form IPToHex gives, because that is the form the list decodes. The
    // port is written as a plain number.
    e.NetWork_NetCommon_udp =
        QStringLiteral("\"NetWork.NetCommon\" : { \"GateWay\" : \"0x0100007F\", "
                       "\"HostIP\" : \"%1\", \"TCPPort\" : %2 }")
            .arg(IPToHex(host))
            .arg(port);
    f.TableStrings->Append(e);
}

QString Address(devsim::Simulator& sim, int d) {
    return sim.device(d).address().toString() + ':' + QString::number(sim.device(d).tcpPort());
}

// Answers the next check list: ticks the items given, then presses `button`.
void AnswerCheckList(TForm3* d, QStringList* offered, const QList<int>& tick,
                     QPushButton* TForm3::*button) {
    // The dialog is shown with a blocking exec inside the handler the test triggers next. A
    // zero-delay timer lets this lambda run inside that modal loop. Using d as the context object
    // ties the timer to the dialog.
    QTimer::singleShot(0, d, [=] {
        // The answer is given only once the dialog is visible, so the ticks are not undone by a
        // later SetItems.
        QTRY_VERIFY(d->isVisible());
        *offered = {d->windowTitle()};
        // offered starts with the window title, so the item at index i ends up at offered[i + 1].
        for (int i = 0; i < d->CheckListBox1->count(); ++i)
            *offered << d->CheckListBox1->item(i)->text();
        // The tick indexes count the dialog's items only, not the title stored in offered.
        for (int i : tick)
            d->CheckListBox1->item(i)->setCheckState(Qt::Checked);
        // The pointer to member picks ButtonOk or ButtonCancel, so one helper can accept or
        // dismiss the dialog.
        QTest::mouseClick(d->*button, Qt::LeftButton);
    });
}

} // namespace

// Each test builds its own Simulator on loopback addresses no other test uses, and its own
// FakePrompts. FakePrompts records every message box and answers the questions from
// questionAnswers in order, where 0 is the first button and 1 is the second.
class TestMaintenanceUi : public QObject {
    Q_OBJECT
    QTemporaryDir home;

    // Three devices listed and ticked (the second one unreachable unless `middle` is a
    // simulated device), old password "old", new password "new".
    void listThree(TForm1& f, devsim::Simulator& sim, int first, int last, int middle = -1) {
        // The window must be shown before devices are listed so that cell selection and the column
        // layout apply.
        f.show();
        ListDevice(f, sim, first);
        // Rows are listed in the order first, middle, last, so row 1 is the one that fails when no
        // middle device is given.
        if (middle >= 0)
            ListDevice(f, sim, middle);
        else
            ListUnreachable(f, "127.0.0.169", 9);
        ListDevice(f, sim, last);
        // SelectAllClick ticks every row, and a bulk run works on the ticked rows.
        f.SelectAllClick();
        f.Password->setText("old");
        f.NewPassword->setText("new");
    }

private slots:
    // Settings and the fleet journal live under TORVIN_LQ_HOME, so pointing it at a temporary
    // directory before any window exists keeps the tests away from real settings.
    void initTestCase() { qputenv("TORVIN_LQ_HOME", home.path().toLocal8Bit()); }

    void bulkPasswordCountsEveryDevice() {
        devsim::Simulator sim;
        const int a = AddDevice(sim, "camera,ip=127.0.0.160,tcp=0,pass=old");
        const int c = AddDevice(sim, "camera,ip=127.0.0.161,tcp=0,pass=old");
        VERIFY_STARTS(sim);
        FakePrompts fake;
        TForm1 f;
        listThree(f, sim, a, c);
        QStringList whileAsked;
        // This hook runs while the question about the silent device is on screen, which is in the
        // middle of the run. Every check collects a name into whileAsked, so the list stays empty
        // only if every check holds.
        fake.onShow = [&](const FakePrompts::Shown& s) {
            if (!s.text.startsWith("Устройство не отвечает"))
                return;
            // The safe form: nothing that starts another exchange or changes the list.
            for (QWidget* w : std::initializer_list<QWidget*>{
                     f.ScanButton, f.ChangePassButton, f.AutorenumButton, f.SaveParamButton, f.Add,
                     f.Import, f.Sorting, f.User, f.RebootButton})
                if (w->isEnabled())
                    whileAsked << w->objectName();
            for (QAction* act : f.PopupMenu1->actions())
                if (act->isEnabled())
                    whileAsked << act->objectName();
            // A double click would normally open a session. During a run it must open nothing.
            f.TableDblClick();
            if (f.SessionOpen())
                whileAsked << "session opened";
            // Selecting this cell must not change the tick on entry 2, so the run's target set
            // stays as it was.
            f.TableSelectCell(1, 3);
            if (!f.TableStrings->Entry(2).check)
                whileAsked << "tick changed";
            // The log and the table stay usable, so the user can read them while answering.
            if (!f.LogMemo1->isEnabled() || !f.Table->isEnabled())
                whileAsked << "log or table disabled";
        };
        fake.questionAnswers << 0 << 0; // go ahead; go on after the silent device
        QTest::mouseClick(f.ChangePassButton, Qt::LeftButton);
        // QTRY polls with the event loop running, which is how the run's results and prompts reach
        // the window.
        QTRY_VERIFY_WITH_TIMEOUT(!f.BulkRunning(), 20000); // the run goes on its own thread

        // The summary joins its lines with \r and names only the failed devices, as "host: port -
        // reason", with a space after the colon.
        const QString summary = "Выбрано устройств: 3\rВыполнено успешно: 2\rОбнаружены "
                                "ошибки: 1\r127.0.0.169: 9 - Устройство не отвечает";
        QCOMPARE(fake.Texts(),
                 QStringList({"Сменить пароль 3 устройств?",
                              "Устройство не отвечает, продолжить дальше?", summary}));
        // The question's caption uses the "host:port" form, with no space.
        QCOMPARE(fake.shown[1].caption, QString("127.0.0.169:9"));
        QCOMPARE(fake.shown[1].buttons, QStringList({"OK", "Cancel"}));
        // The summary is an information box, not a question, so it takes no answer from the queue.
        QCOMPARE(fake.shown[2].kind, Prompts::Information);
        QCOMPARE(whileAsked, QStringList());
        QVERIFY(f.ScanButton->isEnabled() && f.ChangePassButton->isEnabled() &&
                f.PopupMenu1->actions().first()->isEnabled());

        QCOMPARE(sim.device(a).passwordHash(), PasswordHash("new"));
        QCOMPARE(sim.device(c).passwordHash(), PasswordHash("new"));
        QCOMPARE(ResultColumn(*f.TableStrings),
                 QStringList({"ok Пароль успешно изменен", "failed Устройство не отвечает",
                              "ok Пароль успешно изменен"}));
        // A device that answered keeps its return code. Code 100 gives the success text. The
        // unreachable device has no code at all.
        QCOMPARE(f.TableStrings->ResultOf(0)->ret, std::optional<qint32>(100));
        QVERIFY(!f.TableStrings->ResultOf(1)->ret);
        // The result column is shown once a run has produced results.
        QVERIFY(!f.Table->isColumnHidden(DeviceListModel::Result));
        // The Log page lists the run whether or not the exchange log is on.
        QVERIFY(!f.LogEnable->isChecked());
        const QString log = f.LogMemo1->toPlainText();
        QVERIFY2(log.contains("Смена пароля: 3 устройств"), qPrintable(log));
        QVERIFY(log.contains(Address(sim, a) + " - Пароль успешно изменен (Ret 100)"));
        QVERIFY(log.contains("127.0.0.169:9 - Устройство не отвечает"));
        QVERIFY(log.contains("Выбрано устройств: 3, Выполнено успешно: 2, Обнаружены ошибки: 1"));
        // Panel 0 shows the connection state and panel 1 the session id. No session is left open
        // after a bulk run.
        QCOMPARE(f.PanelText(0), QString("Отключен"));
        QCOMPARE(f.PanelText(1), QString("0x00000000"));
        // The run does not clear the ticks, so the same devices can be run again.
        QCOMPARE(f.TableStrings->CheckedRows(), QList<int>({0, 1, 2}));

        // The next run starts with no results of this one.
        fake.questionAnswers << 1;
        QTest::mouseClick(f.ChangePassButton, Qt::LeftButton);
        // The new question still counts three devices. Answering 1 cancels it, so the results of
        // the earlier run stay.
        QCOMPARE(fake.Texts().last(), QString("Сменить пароль 3 устройств?"));
        QCOMPARE(ResultColumn(*f.TableStrings).size(), 3);
        QVERIFY(f.TableStrings->HasResults()); // Cancel at the question starts no run
    }

    // The devices are set up as in the test before. Cancel at the silent device's question ends
    // the run: the third device is never contacted and no summary appears.
    void cancelEndsWithoutSummary() {
        devsim::Simulator sim;
        const int a = AddDevice(sim, "camera,ip=127.0.0.162,tcp=0,pass=old");
        const int c = AddDevice(sim, "camera,ip=127.0.0.163,tcp=0,pass=old");
        VERIFY_STARTS(sim);
        FakePrompts fake;
        TForm1 f;
        listThree(f, sim, a, c);
        fake.questionAnswers << 0 << 1; // go ahead; Cancel after the silent device
        QTest::mouseClick(f.ChangePassButton, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!f.BulkRunning(), 20000); // the run goes on its own thread
        QCOMPARE(fake.Texts(), QStringList({"Сменить пароль 3 устройств?",
                                            "Устройство не отвечает, продолжить дальше?"}));
        // RequestCount is zero, so nothing was sent to the device after the cancel point, not even
        // a login.
        QCOMPARE(RequestCount(sim, "127.0.0.163"), 0);
        QCOMPARE(sim.device(c).passwordHash(), PasswordHash("old"));
        QCOMPARE(ResultColumn(*f.TableStrings),
                 QStringList({"ok Пароль успешно изменен", "failed Устройство не отвечает", "-"}));
        // The log ends with the cancellation line in place of the summary line.
        QVERIFY(f.LogMemo1->toPlainText().endsWith("Прервано"));
        // Panel3 is enabled again along with the scan button once the run has stopped.
        QVERIFY(f.ScanButton->isEnabled() && f.Panel3->isEnabled());
        QCOMPARE(f.PanelText(0), QString("Отключен"));
        QCOMPARE(f.PanelText(1), QString("0x00000000"));
    }

    // Closing the window during a run is refused at first. The run stops as if cancelled, even
    // though the queued answer says go on, and the window hides once the run has ended.
    void closingTheWindowStopsTheRunFirst() {
        devsim::Simulator sim;
        const int a = AddDevice(sim, "camera,ip=127.0.0.174,tcp=0,pass=old");
        const int c = AddDevice(sim, "camera,ip=127.0.0.175,tcp=0,pass=old");
        VERIFY_STARTS(sim);
        FakePrompts fake;
        TForm1 f;
        listThree(f, sim, a, c);
        bool closedAtOnce = true;
        fake.onShow = [&](const FakePrompts::Shown& s) {
            if (s.text.startsWith("Устройство не отвечает"))
                closedAtOnce = f.close();
        };
        fake.questionAnswers << 0 << 0; // go ahead; go on (but the window wants to close)
        QTest::mouseClick(f.ChangePassButton, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!f.BulkRunning(), 20000); // the run goes on its own thread
        QVERIFY(!closedAtOnce);
        QCOMPARE(fake.Texts(), QStringList({"Сменить пароль 3 устройств?",
                                            "Устройство не отвечает, продолжить дальше?"}));
        // The device after the cancel point gets no request, just as with Cancel.
        QCOMPARE(RequestCount(sim, "127.0.0.175"), 0);
        QVERIFY(f.LogMemo1->toPlainText().endsWith("Прервано"));
        // The window hides only after the run finishes, so this waits for it instead of checking
        // once.
        QTRY_VERIFY(!f.isVisible());
    }

    // Device a refuses the change itself with 107, and device b rejects the login because its
    // password differs (106). Only b's refusal raises a question; a's goes straight into the
    // results and the summary.
    void refusalsGoIntoTheSummary() {
        devsim::Simulator sim;
        const int a = AddDevice(sim, "camera,ip=127.0.0.164,tcp=0,pass=old");
        const int b = AddDevice(sim, "camera,ip=127.0.0.165,tcp=0,pass=other");
        const int c = AddDevice(sim, "camera,ip=127.0.0.166,tcp=0,pass=old");
        // The fault makes the device answer ChangePassword with code 107 and leave its password as
        // it was.
        sim.device(a).setFaults(FaultsOf("refuse=ChangePassword:107"));
        VERIFY_STARTS(sim);
        FakePrompts fake;
        TForm1 f;
        listThree(f, sim, a, c, b);
        fake.questionAnswers << 0 << 0; // go ahead; go on after the refused login
        QTest::mouseClick(f.ChangePassButton, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!f.BulkRunning(), 20000); // the run goes on its own thread
        // Errors are listed in row order, so a comes before b, each with its RetText.
        const QString summary = "Выбрано устройств: 3\rВыполнено успешно: 1\rОбнаружены "
                                "ошибки: 2\r127.0.0.164: " +
                                QString::number(sim.device(a).tcpPort()) + " - " + RetText(107) +
                                "\r127.0.0.165: " + QString::number(sim.device(b).tcpPort()) +
                                " - " + RetText(106);
        // The question for b is its RetText followed by ", продолжить?", not the text used for a
        // silent device.
        QCOMPARE(fake.Texts(), QStringList({"Сменить пароль 3 устройств?",
                                            RetText(106) + ", продолжить?", summary}));
        QCOMPARE(fake.shown[1].caption, Address(sim, b));
        QCOMPARE(ResultColumn(*f.TableStrings),
                 QStringList({"failed " + RetText(107), "failed " + RetText(106),
                              "ok Пароль успешно изменен"}));
        QCOMPARE(f.TableStrings->ResultOf(0)->ret, std::optional<qint32>(107));

        // In a narrow window no column is cut below its header or its texts, and the longest
        // result shows whole: the table scrolls sideways instead.
        f.resize(640, f.height());
        // The columns are fitted only once the window is laid out, so the test waits 50 ms before
        // measuring.
        QTest::qWait(50); // the columns are fitted once the window is laid out
        const QAbstractItemView* view = f.Table;
        // For each column from Mac to Name, the required width is the larger of the header's size
        // hint and the widest cell.
        for (int c = DeviceListModel::Mac; c <= DeviceListModel::Name; ++c) {
            const int need =
                qMax(f.Table->horizontalHeader()->sectionSizeHint(c), view->sizeHintForColumn(c));
            QVERIFY2(
                f.Table->columnWidth(c) >= need,
                qPrintable(
                    QString("column %1: %2 < %3").arg(c).arg(f.Table->columnWidth(c)).arg(need)));
        }
        int longest = 0;
        for (int r = 0; r < f.TableStrings->Count(); ++r)
            longest = qMax(longest, f.Table->fontMetrics().horizontalAdvance(
                                        DeviceListModel::ResultText(*f.TableStrings->ResultOf(r))));
        // The result column must be wider than its longest text, measured with the table's font.
        QVERIFY(f.Table->columnWidth(DeviceListModel::Result) > longest);
        // A scroll-bar maximum above zero shows that the table scrolls instead of squeezing the
        // columns.
        QVERIFY(f.Table->horizontalScrollBar()->maximum() > 0);
    }

    // Twenty devices, one of which answers the change but keeps its old password: the run
    // goes on the engine's thread while the window's loop runs, and that device ends "not
    // verified", among the errors.
    void unverifiedChangeCountsAsError() {
        devsim::Simulator sim;
        QList<int> ids;
        for (int i = 1; i <= 20; ++i)
            ids << AddDevice(sim, QString("camera,ip=127.0.2.%1,tcp=0,pass=old").arg(i));
        // Device ids[6] is row 6, which has address 127.0.2.7.
        const int keeper = ids[6];
        // keep=ChangePassword makes the device answer the change but keep the old password. The
        // check that follows then finds the new password rejected and the old one still accepted.
        sim.device(keeper).setFaults(FaultsOf("keep=ChangePassword"));
        // The first device answers slowly: the window's loop runs before its result is in
        // (a run on the window's thread would block it until then).
        sim.device(ids[0]).setFaults(FaultsOf("delay=300"));
        VERIFY_STARTS(sim);
        FakePrompts fake;
        TForm1 f;
        f.show();
        for (int d : ids)
            ListDevice(f, sim, d);
        f.SelectAllClick();
        f.Password->setText("old");
        f.NewPassword->setText("new");
        fake.questionAnswers << 0; // go ahead
        bool loopRanDuringRun = false;
        // The timer is queued before the click, so it fires on the window's first loop turn after
        // the run starts. It records true only if the run is still going and row 0, the slow
        // device, has no result yet.
        QTimer::singleShot(
            0, &f, [&] { loopRanDuringRun = f.BulkRunning() && !f.TableStrings->ResultOf(0); });
        QTest::mouseClick(f.ChangePassButton, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!f.BulkRunning(), 30000);
        QVERIFY(loopRanDuringRun);

        // The not-verified text starts with "changed, not verified:", then the device's success
        // text, then the reason.
        const QString notVerified = "changed, not verified: Пароль успешно изменен; не "
                                    "подтверждено: новый пароль не принят, старый принят";
        QCOMPARE(
            fake.Texts(),
            QStringList({"Сменить пароль 20 устройств?",
                         "Выбрано устройств: 20\rВыполнено успешно: 19\rОбнаружены "
                         "ошибки: 1\r127.0.2.7: " +
                             QString::number(sim.device(keeper).tcpPort()) + " - " + notVerified}));
        // All rows are expected to succeed except row 6.
        QStringList expected(20, "ok Пароль успешно изменен");
        expected[6] = "failed " + notVerified;
        QCOMPARE(ResultColumn(*f.TableStrings), expected);
        QCOMPARE(sim.device(keeper).passwordHash(), PasswordHash("old"));
        for (int d : ids)
            if (d != keeper)
                QCOMPARE(sim.device(d).passwordHash(), PasswordHash("new"));
        QVERIFY(f.LogMemo1->toPlainText().contains(Address(sim, keeper) + " - " + notVerified));

        // The results saved as JSON say the same, device by device.
        const QString saved = home.filePath("results.json");
        // fileAnswers supplies the path that the save dialog would otherwise ask for.
        fake.fileAnswers << saved;
        QTest::mouseClick(f.SaveResultsButton, Qt::LeftButton);
        QFile file(saved);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The saved report is a JSON array with one object per row, in row order.
        const QJsonArray report = QJsonDocument::fromJson(file.readAll()).array();
        QCOMPARE(report.size(), 20);
        for (int i = 0; i < 20; ++i) {
            const QJsonObject o = report[i].toObject();
            QCOMPARE(o["address"].toString(), QString("127.0.2.%1").arg(i + 1));
            // The outcome is "not-verified" only for the device that kept its old password; every
            // other device reports "done" and verified true.
            QCOMPARE(o["outcome"].toString(), QString(i == 6 ? "not-verified" : "done"));
            QCOMPARE(o["verified"].toBool(), i != 6);
        }
    }

    // A run cut short by the window's end leaves its journal beside the settings; the next
    // start offers it, and the resumed run skips the devices done, checks the one whose
    // change was in flight without sending it again, and changes the rest once each.
    void cutShortRunResumesAtNextStart() {
        devsim::Simulator sim;
        QList<int> ids;
        for (int i = 1; i <= 8; ++i)
            ids << AddDevice(sim, QString("camera,ip=127.0.4.%1,tcp=0,pass=old").arg(i));
        // A delay of 1500 keeps the fourth device's change unanswered when the window is
        // destroyed.
        sim.device(ids[3]).setFaults(FaultsOf("delay=1500")); // in flight at the end
        VERIFY_STARTS(sim);
        // The journal path is under the temporary home set in initTestCase.
        const QString journal = TForm1::FleetJournalPath();
        QVERIFY(journal.startsWith(home.path()));
        // count gives how many ChangePassword requests the simulator logged for a device over both
        // windows.
        auto count = [&](int d) {
            int n = 0;
            for (const QJsonObject& e : sim.log().entries(sim.device(d).address().toString()))
                n += e.value("name").toString() == "ChangePassword";
            return n;
        };
        // listAll lists the devices and fills in the passwords but ticks nothing.
        auto listAll = [&](TForm1& f) {
            f.show();
            for (int d : ids)
                ListDevice(f, sim, d);
            f.Password->setText("old");
            f.NewPassword->setText("new");
        };
        {
            FakePrompts fake;
            auto f = std::make_unique<TForm1>();
            listAll(*f);
            f->SelectAllClick();
            fake.questionAnswers << 0;
            QTest::mouseClick(f->ChangePassButton, Qt::LeftButton);
            // Row 2 having a result means the first three devices are done.
            QTRY_VERIFY_WITH_TIMEOUT(f->TableStrings->ResultOf(2).has_value(), 20000);
            // The wait ends once the fourth device has received its ChangePassword request, so the
            // change is in flight.
            QTRY_COMPARE_WITH_TIMEOUT(count(ids[3]), 1, 10000);
            // Destroying the window during the run must leave a non-empty journal on disk.
            f.reset(); // the window goes while the fourth device is being checked
            QVERIFY(QFileInfo(journal).size() > 0);
            // No summary is shown for a run cut short this way.
            QCOMPARE(fake.Texts(), QStringList({"Сменить пароль 8 устройств?"}));
        }
        FakePrompts fake;
        // The first answer accepts the resumption offer and the second answers the question that
        // follows the click.
        fake.questionAnswers << 0 << 0; // resume it; go ahead
        TForm1 f;
        // The offer and the instruction text appear while the new window is being built, before
        // anything is listed.
        QTRY_COMPARE(fake.shown.size(), 2);
        QCOMPARE(fake.shown[0].buttons, QStringList({"Продолжить", "Отказаться"}));
        // The resumed run takes its devices from the journal, so no ticks are needed.
        listAll(f); // nothing ticked: the resumed run works on its own devices
        // before marks where the simulator's log stood, so only requests from the resumed run are
        // inspected below.
        const qsizetype before = sim.log().entries().size();
        QTest::mouseClick(f.ChangePassButton, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!f.BulkRunning(), 30000);
        // The offer counts 3 of 8 as done, and the resumed run reports all eight as succeeded,
        // including the three done before the window closed.
        QCOMPARE(fake.Texts(),
                 QStringList({"Смена пароля прервана: готово 3 из 8 устройств. Продолжить?",
                              "Введите пароль и новый пароль и нажмите «Change»: готовые "
                              "устройства пропускаются",
                              "Продолжить смену пароля: устройств 8?",
                              "Выбрано устройств: 8\rВыполнено успешно: 8\rОбнаружены ошибки: 0"}));
        QCOMPARE(ResultColumn(*f.TableStrings), QStringList(8, "ok Пароль успешно изменен"));
        // Each device got exactly one ChangePassword across both windows, so the first three were
        // not redone and the in-flight one was not sent again.
        for (int d : ids) {
            QCOMPARE(count(d), 1);
            QCOMPARE(sim.device(d).passwordHash(), PasswordHash("new"));
        }
        // After the end the first three got nothing, the fourth only logins.
        const QList<QJsonObject> all = sim.log().entries();
        QStringList fourth;
        // After before, the first three devices get no request of any kind.
        for (qsizetype i = before; i < all.size(); ++i) {
            const QString device = all[i]["device"].toString();
            for (int j = 0; j < 3; ++j)
                QVERIFY2(device != sim.device(ids[j]).address().toString(), qPrintable(device));
            if (device == sim.device(ids[3]).address().toString() && all[i].contains("name"))
                fourth << all[i]["name"].toString();
        }
        // The fourth device receives only Login requests, which is how the resumed run checks a
        // change it cannot confirm.
        QCOMPARE(fourth, QStringList(fourth.size(), "Login"));
        QVERIFY(!fourth.isEmpty());
        // The run ended in the window: its journal is gone, and no offer comes again.
        QVERIFY(!QFileInfo::exists(journal));
    }

    // A journal the user declines is set aside, and the next run starts a new one.
    void declinedResumptionIsSetAside() {
        // A hand-written journal with one target and the "passwd" operation stands for a run left
        // unfinished.
        const QString journal = TForm1::FleetJournalPath();
        {
            QFile file(journal);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("{\"journal\":\"torvin-lq fleet journal\",\"version\":1,\"operation\":"
                       "\"passwd\",\"targets\":[{\"address\":\"127.0.0.9\",\"port\":34567}]}\n");
        }
        FakePrompts fake;
        // Answer 1 declines the offer that the window makes while it is being built.
        fake.questionAnswers << 1; // decline
        TForm1 f;
        QTRY_COMPARE(fake.shown.size(), 1);
        // The offer counts 0 of 1 devices as done, because the journal lists a target but no
        // results.
        QCOMPARE(fake.Texts(),
                 QStringList({"Смена пароля прервана: готово 0 из 1 устройств. Продолжить?"}));
        QVERIFY(!QFileInfo::exists(journal));
        // Declining renames the journal to ".old" and keeps its contents.
        QVERIFY(QFileInfo(journal + ".old").size() > 0);
        // Once declined, no resumption is armed for the operation.
        QVERIFY(!f.FleetResumeArmed("passwd"));
        // The test deletes the ".old" file it caused.
        QFile::remove(journal + ".old");
    }

    void preconditions() {
        devsim::Simulator sim;
        const int a = AddDevice(sim, "camera,ip=127.0.0.167,tcp=0,pass=old");
        VERIFY_STARTS(sim);
        FakePrompts fake;
        TForm1 f;
        f.show();
        ListDevice(f, sim, a);
        f.Password->setText("same");
        f.NewPassword->setText("same");
        // The first click, with nothing ticked, is refused with a message and no question.
        f.ChangePassButtonClick();
        QCOMPARE(fake.Texts(), QStringList({"Устройство не выбрано"}));
        f.SelectAllClick();
        f.ChangePassButtonClick();
        // Identical old and new passwords are refused after a device is ticked.
        QCOMPARE(fake.Texts().last(), QString("Пароли одинаковые"));
        f.NewPassword->setText("new");
        fake.questionAnswers << 1; // Cancel
        f.ChangePassButtonClick();
        QCOMPARE(fake.Texts().last(), QString("Сменить пароль 1 устройств?"));
        // Cancelling the question sends no requests and leaves no results.
        QCOMPARE(RequestCount(sim, "127.0.0.167"), 0);
        QVERIFY(!f.TableStrings->HasResults());

        // A ticked device whose port is not a number stops the run, without a summary.
        TableString bad;
        bad.NetWork_NetCommon_udp =
            "\"NetWork.NetCommon\" : { \"HostIP\" : \"0xA900007F\", \"TCPPort\" : \"x1\" }";
        bad.check = true;
        f.TableStrings->Append(bad);
        // Only the bad row stays ticked, so the run meets the conversion error on its first
        // device.
        f.TableStrings->SetChecked(0, false);
        fake.questionAnswers << 0;
        f.ChangePassButtonClick();
        // The first three texts come from the checks above. The conversion message is shown as it
        // is and no summary follows.
        QCOMPARE(fake.Texts().mid(3),
                 QStringList({"Сменить пароль 1 устройств?", "'x1' is not a valid integer value"}));
        // The unticked row shows "-" and the bad row records the conversion message as its
        // failure.
        QCOMPARE(ResultColumn(*f.TableStrings),
                 QStringList({"-", "failed 'x1' is not a valid integer value"}));
        // The button is enabled again, so the stopped run leaves the window ready for another.
        QVERIFY(f.ChangePassButton->isEnabled());

        // A double click empties each of the three fields.
        for (QLineEdit* e : {f.User, f.Password, f.NewPassword}) {
            QTest::mouseDClick(e, Qt::LeftButton);
            QCOMPARE(e->text(), QString());
        }
    }

    void sessionOpenChangesTheConnectedDeviceOnly() {
        devsim::Simulator sim;
        const int a = AddDevice(sim, "camera,ip=127.0.0.168,tcp=0,pass=old");
        const int b = AddDevice(sim, "camera,ip=127.0.0.170,tcp=0,pass=old");
        VERIFY_STARTS(sim);
        FakePrompts fake;
        TForm1 f;
        // A short read timeout keeps the silent case at the end of this test brief.
        f.EditTCP_ReadTimeout->setText("300");
        f.show();
        ListDevice(f, sim, b);
        f.Password->setText("old");
        // Device b is listed and then ticked by SelectAllClick, but with a session open to a the
        // change goes to a alone.
        OpenSession(f, sim, a, f.TabSheet1);
        f.SelectAllClick();
        f.NewPassword->setText("new");
        f.ChangePassButtonClick();
        // With a session open the outcome goes to panel 3, not to a result column or summary.
        QCOMPARE(f.PanelText(3), QString("Пароль успешно изменен"));
        QCOMPARE(sim.device(a).passwordHash(), PasswordHash("new"));
        QCOMPARE(RequestCount(sim, "127.0.0.170"), 0);
        QVERIFY(!f.TableStrings->HasResults());
        // The password field keeps the old text after the change.
        QCOMPARE(f.Password->text(), QString("old"));

        sim.device(a).setFaults(FaultsOf("refuse=ChangePassword:203"));
        f.Password->setText("new");
        f.NewPassword->setText("newer");
        f.ChangePassButtonClick();
        // A refused change shows the device's RetText and leaves the session open.
        QCOMPARE(fake.Texts(), QStringList({RetText(203)}));
        QVERIFY(f.SessionOpen());

        sim.device(a).setFaults(FaultsOf("silent=ChangePassword"));
        f.ChangePassButtonClick();
        QCOMPARE(fake.Texts().last(), QString("Ошибка обмена"));
        // A change that gets no answer closes the session with the exchange error message.
        QVERIFY(!f.SessionOpen());
    }

    void checkList() {
        // Button1 ticks every item and Button2 clears them all. SetItems replaces the whole list.
        TForm3 d;
        d.SetItems({"a", "b", "c"});
        QCOMPARE(d.Checked(), QList<int>());
        QTest::mouseClick(d.Button1, Qt::LeftButton);
        QCOMPARE(d.Checked(), QList<int>({0, 1, 2}));
        QTest::mouseClick(d.Button2, Qt::LeftButton);
        QCOMPARE(d.Checked(), QList<int>());
        d.SetItems({"x", "y"});
        QCOMPARE(d.CheckListBox1->count(), 2);
        QVERIFY(d.ButtonOk->isDefault());
        // exec blocks, so the click is queued to run inside the dialog's loop.
        QTimer::singleShot(0, &d, [&] { QTest::mouseClick(d.ButtonOk, Qt::LeftButton); });
        // OK with nothing ticked ends the dialog as Rejected, so callers treat it like Cancel.
        QCOMPARE(d.exec(), int(QDialog::Rejected)); // nothing ticked
        QTimer::singleShot(0, &d, [&] {
            d.CheckListBox1->item(1)->setCheckState(Qt::Checked);
            QTest::mouseClick(d.ButtonOk, Qt::LeftButton);
        });
        QCOMPARE(d.exec(), int(QDialog::Accepted));
        QCOMPARE(d.Checked(), QList<int>({1}));
    }

    void factoryReset() {
        devsim::Simulator sim;
        const int cam = AddDevice(sim, "camera,ip=127.0.0.171,tcp=0");
        const int nvr = AddDevice(sim, "nvr4,ip=127.0.0.172,tcp=0,reboot=0");
        VERIFY_STARTS(sim);
        FakePrompts fake;
        TForm1 f;
        OpenSession(f, sim, cam, f.TabSheet1);
        QStringList offered;
        // Index 0 is the first group item; the window title goes into offered first.
        AnswerCheckList(f.Form3, &offered, {0}, &TForm3::ButtonOk);
        // The session id is read before the click because the reset closes the session and panel 1
        // then stops showing it.
        const QString sessionId = f.PanelText(1);
        QTest::mouseClick(f.ResetSettingsButton, Qt::LeftButton);
        // A camera offers the title and ten groups, eleven entries in all.
        QCOMPARE(offered, QStringList({"Сбросить настройки", "Общие", "Пользователи", "Сеть",
                                       "Сетевые службы", "Настройки тревоги", "Запись", "Дисплей",
                                       "PTZ", "Компрессия", "Настройки камеры"}));
        QCOMPARE(LastJson(sim, "127.0.0.171", "OPDefaultConfig"),
                 FactoryResetText({ResetGroup::General}, sessionId));
        QCOMPARE(sim.device(cam).lastReset(), QStringList({"General"}));
        QVERIFY(!f.SessionOpen());
        QCOMPARE(f.PanelText(3), QString("Настройки сброшены"));

        // The network group on a device that is not at the factory address: the reply is
        // not awaited (this device never sends one).
        f.TableStrings->Clear();
        sim.device(cam).setFaults(FaultsOf("silent=OPDefaultConfig"));
        OpenSession(f, sim, cam, f.TabSheet1);
        // Item indexes 2 and 9 are the network group and the camera-settings group.
        AnswerCheckList(f.Form3, &offered, {2, 9}, &TForm3::ButtonOk);
        f.ResetSettingsButtonClick();
        QCOMPARE(f.PanelText(3), QString("Настройки сброшены"));
        QVERIFY(!f.SessionOpen());
        // Sent without waiting for a reply: the simulator logs it once its loop has run.
        QTRY_VERIFY(LastJson(sim, "127.0.0.171", "OPDefaultConfig")
                        .contains("\"CameraPARAM\" : true, \"CommPtz\" : false"));

        // A recorder is offered eight groups; Cancel and an empty tick list reset nothing.
        f.TableStrings->Clear();
        OpenSession(f, sim, nvr, f.TabSheet1);
        AnswerCheckList(f.Form3, &offered, {0}, &TForm3::ButtonCancel);
        f.ResetSettingsButtonClick();
        // A recorder offers the title and eight groups, nine entries in all.
        QCOMPARE(offered.size(), 9);
        AnswerCheckList(f.Form3, &offered, {}, &TForm3::ButtonOk);
        f.ResetSettingsButtonClick();
        // Neither Cancel nor OK with no ticks sends OPDefaultConfig, so nothing is in the log for
        // the recorder.
        QCOMPARE(LastJson(sim, "127.0.0.172", "OPDefaultConfig"), QString());
        QVERIFY(f.SessionOpen());

        // 603: the restart question, and OK restarts the device.
        sim.device(nvr).setFaults(FaultsOf("refuse=OPDefaultConfig:603"));
        AnswerCheckList(f.Form3, &offered, {1}, &TForm3::ButtonOk);
        fake.questionAnswers << 0;
        f.ResetSettingsButtonClick();
        QCOMPARE(fake.Texts(), QStringList({"Требуется перезагрузить устройство"}));
        QCOMPARE(sim.device(nvr).reboots(), 1);
        QVERIFY(!f.SessionOpen());
        QCOMPARE(f.PanelText(3), QString("Устройство перезагружено"));
    }

    void timeSync() {
        devsim::Simulator sim;
        const int d = AddDevice(sim, "camera,ip=127.0.0.173,tcp=0");
        VERIFY_STARTS(sim);
        FakePrompts fake;
        TForm1 f;
        // With no session open, this sends nothing and shows no message.
        f.SetCurrentTimeButtonClick(); // no session: nothing
        OpenSession(f, sim, d, f.TabSheet1);
        // The fixed local time makes the value sent predictable; the device receives it as
        // "yyyy-MM-dd hh:mm:ss".
        SetLocalNowOverride([] { return QDateTime(QDate(2021, 3, 3), QTime(19, 5, 9)); });
        QTest::mouseClick(f.SetCurrentTimeButton, Qt::LeftButton);
        QCOMPARE(sim.device(d).lastTimeSetting(), QString("2021-03-03 19:05:09"));
        QCOMPARE(f.PanelText(3), QString("Время установлено 2021-03-03 19:05:09"));
        sim.device(d).setFaults(FaultsOf("refuse=OPTimeSetting:107"));
        f.SetCurrentTimeButtonClick();
        // The override is cleared before the checks, so a failed comparison cannot leave the fixed
        // clock set.
        SetLocalNowOverride({});
        // Only one message appeared over the whole test, which confirms that the click with no
        // session showed nothing.
        QCOMPARE(fake.Texts(), QStringList({RetText(107)}));
        QVERIFY(f.SessionOpen());
    }
};

// QTEST_MAIN creates the application object that the window and dialogs need.
QTEST_MAIN(TestMaintenanceUi)
#include "tst_maintenance_ui.moc"
