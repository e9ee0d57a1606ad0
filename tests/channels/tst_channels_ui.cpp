// The digital channel editor in the window, against simulated recorders.
#include "ColumnsWhole.h"
#include "SessionFixture.h"
#include "channels/ChannelTable.h"
#include "protocol/RetText.h"
#include "ui/Unit4.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>
#include <QTcpSocket>
#include <QTimer>

#include <functional>

namespace {

// Runs `act` on the channel dialog once it shows; a dialog `act` left open is cancelled.
void WhenShown(TForm1& f, std::function<void(TForm4&)> act) {
    // The timer belongs to the window, so it is deleted with the window even when the dialog never
    // appears. It checks every 20 ms from the event loop, which lets `act` run while the click
    // that opened the dialog is still being handled.
    auto* timer = new QTimer(&f);
    timer->setInterval(20);
    // `f` is captured by reference, but `timer` and `act` are captured by value. The slot runs
    // after WhenShown has returned, so a reference to the parameter `act` would dangle. Until the
    // dialog exists and is visible, each tick does nothing.
    QObject::connect(timer, &QTimer::timeout, &f, [&f, timer, act] {
        if (!f.Form4 || !f.Form4->isVisible())
            return;
        // The timer is stopped before `act` runs because `act` may spin the event loop itself (the
        // QTRY macros do), and a second tick must not start `act` again. deleteLater is used
        // because the slot is running inside the timer's own timeout signal.
        timer->stop();
        timer->deleteLater();
        act(*f.Form4);
        // A dialog that `act` left open is rejected so the click can return. searchInTheRecorder,
        // for example, presses no button.
        if (f.Form4->isVisible())
            f.Form4->reject();
    });
    timer->start();
}

QStringList Candidates(TForm4& d) {
    QStringList rows;
    for (int r = 0; r < d.FoundTable->rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < d.FoundTable->columnCount(); ++c)
            cells << (d.FoundTable->item(r, c) ? d.FoundTable->item(r, c)->text() : QString());
        rows << cells.join(' ');
    }
    return rows;
}

// A dialog as the window leaves it for editing: `channels` empty rows and two candidates,
// a camera and a 4-channel recorder.
void Prepare(TForm4& d, int channels = 4) {
    // The delays, rows, channel count and candidates are set directly, without a session or
    // simulator. The last field of each candidate is its channel count, which dropsCountChannels
    // and addAllAndToAll count up to.
    d.SetDecodeDelays({"0", "150", "300"});
    d.SetChannelRows(QList<ChannelRow>(channels));
    d.Channel = channels;
    d.SetCandidates({{"192.168.0.31", "34567", "02:54:4c:00:00:1f", "a", "IPC", "1"},
                     {"192.168.0.40", "34567", "02:54:4c:00:00:28", "b", "NVR", "4"}});
}

} // namespace

// All slots share one simulator holding three devices: an 8-channel recorder, a camera and a
// 4-channel recorder at distinct loopback addresses.
class TestChannelsUi : public QObject {
    Q_OBJECT
    devsim::Simulator sim;
    // These are the simulator indices returned by AddDevice. They stay -1 until initTestCase has
    // run.
    int nvr = -1;
    int camera = -1;
    int other = -1;

    // Opens a session to simulator device `d` and leaves the window on TabSheet1, the page whose
    // DVRChannel button opens the dialog.
    void Open(TForm1& f, int d) { OpenSession(f, sim, d, f.TabSheet1); }

private slots:
    // Runs once before every slot. The simulator must start here, or no session can open.
    void initTestCase() {
        nvr = AddDevice(sim, "nvr8,ip=127.0.0.91,tcp=0");
        camera = AddDevice(sim, "camera,ip=127.0.0.92,tcp=0");
        other = AddDevice(sim, "nvr4,ip=127.0.0.93,tcp=0");
        VERIFY_STARTS(sim);
    }
    // Runs before each slot and clears the faults that refusedSetIsShown, noDelaysOffered and
    // failedReadEndsTheSession install, so none of them carries over into the next test. No test
    // sets faults on the camera.
    void init() {
        sim.device(nvr).setFaults({});
        sim.device(other).setFaults({});
    }

    // 8 channels, 3 cameras: 8 rows, 3 filled, the password masked; "Apply" unchanged
    // sends 3 configured and 5 empty elements and says so.
    void applyUnchanged() {
        // `prompts` collects the messages the window shows while it lives; this test ends by
        // requiring that there were none.
        FakePrompts prompts;
        TForm1 f;
        Open(f, nvr);
        const QString dev = sim.device(nvr).label();
        WhenShown(f, [&](TForm4& d) {
            QCOMPARE(d.windowTitle(), "Настройка цифровых каналов 127.0.0.91:" +
                                          QString::number(sim.device(nvr).tcpPort()));
            QCOMPARE(d.DeviceType->text(), f.DeviceType->text());
            QCOMPARE(d.Table->rowCount(), 8);
            QCOMPARE(d.Channel, 8);
            int filled = 0;
            for (int r = 0; r < 8; ++r)
                filled += d.Row(r).Configured();
            QCOMPARE(filled, 3);
            // The number column counts from 1 and pads with a space, so row 7 shows " 8".
            QCOMPARE(d.Cell(TForm4::Ch, 7), QString(" 8"));
            // The item shows the mask, while Cell on the next line returns the stored password.
            QCOMPARE(d.Table->item(0, TForm4::PassCol)->text(), QString("********"));
            QCOMPARE(d.Cell(TForm4::PassCol, 0), QString("cam1-secret"));
            QCOMPARE(d.Cell(TForm4::SynchResCol, 0), QString("Yes"));
            QCOMPARE(d.TimeDecode->currentText(), QString("0"));
            QCOMPARE(d.ComboBox3->count(), 5);
            QCOMPARE(d.Table->currentRow(), 0);
            QCOMPARE(d.Table->currentColumn(), int(TForm4::Ip));
            QTest::mouseClick(d.ButtonOk, Qt::LeftButton);
        });
        // `before` is taken after WhenShown and just before the click, so Requests lists only what
        // the click caused. The four requests before the 1004 ones happen before the dialog shows:
        // candidatesFromTickedRows counts 4 after Cancel, and badCellIsRefusedBeforeSending finds
        // no 1004 when Apply stops.
        const int before = RequestCount(sim, dev);
        QTest::mouseClick(f.DVRChannel, Qt::LeftButton);
        QCOMPARE(Requests(sim, dev, before),
                 QStringList({"5005 DecodeDeleyTimePrame", "1204 NetWork.RemoteDeviceV3",
                              "1204 NetWork.DigTimeSyn", "1204 Media.DecodeParam",
                              "1004 NetWork.RemoteDeviceV3", "1004 NetWork.DigTimeSyn",
                              "1004 Media.DecodeParam"}));
        const QString sent = LastJson(sim, dev, "NetWork.RemoteDeviceV3");
        // The 8 elements split into 3 with a ConfName and 5 null decoders, the same 3 and 5 as in
        // the panel message below.
        QCOMPARE(sent.count("\"ConfName\" : \"Torvin_LQ\""), 3);
        QCOMPARE(sent.count("\"Decoder\" : null"), 5);
        QVERIFY(sent.contains("\"PassWord\" : \"cam1-secret\""));
        // "Yes" is the recorder's false, and the second camera's true comes back as true.
        QCOMPARE(sent.count("\"SynchResolution\" : true"), 1);
        QCOMPARE(f.PanelText(TForm1::Panel::Message),
                 QString("Настроено цифровых каналов: 3, удалено: 5"));
        QVERIFY(prompts.Texts().isEmpty());
    }

    // Ticked devices other than the recorder become candidates, with their channel count.
    void candidatesFromTickedRows() {
        FakePrompts prompts;
        TForm1 f;
        f.show();
        ListDevice(f, sim, camera);
        ListDevice(f, sim, other);
        const int row = ListDevice(f, sim, nvr);
        // The recorder's own row is ticked too, yet only the other two devices become candidates.
        f.TableStrings->SetAllChecked(true);
        ShowPage(f, f.TabSheet1);
        DoubleClick(f);
        QVERIFY(f.SessionOpen());
        QCOMPARE(row, 3);
        QStringList found;
        WhenShown(f, [&](TForm4& d) {
            found = Candidates(d);
            // The dialog gives the candidates the focus once it is active.
            QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), d.FoundTable, 5000);
            QTest::mouseClick(d.ButtonCancel, Qt::LeftButton);
        });
        // Cancel must leave only the four reads that happen before the dialog shows, the same
        // first four entries as in applyUnchanged's list.
        const int before = RequestCount(sim, sim.device(nvr).label());
        QTest::mouseClick(f.DVRChannel, Qt::LeftButton);
        QCOMPARE(found.size(), 2);
        // The order follows the list: the camera comes first, with its simulator port, and the
        // 4-channel recorder comes second.
        QVERIFY2(found[0].startsWith("127.0.0.92 " + QString::number(sim.device(camera).tcpPort())),
                 qPrintable(found[0]));
        QVERIFY(found[0].endsWith(" 1"));
        QVERIFY(found[1].endsWith(" 4"));
        // Cancel writes nothing.
        QCOMPARE(RequestCount(sim, sim.device(nvr).label()) - before, 4);
    }

    // The recorder's own search replaces the candidates and restores the read time-out.
    void searchInTheRecorder() {
        FakePrompts prompts;
        TForm1 f;
        f.EditTCP_ReadTimeout->setText("2500");
        Open(f, nvr);
        QStringList found;
        WhenShown(f, [&](TForm4& d) {
            // Button1 asks the recorder itself; the candidates then come from the simulator's
            // NetLocalSearch answer.
            QTest::mouseClick(d.Button1, Qt::LeftButton);
            found = Candidates(d);
            // The dialog gives the candidates the focus once it is active.
            QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), d.FoundTable, 5000);
            // The current column is the second one, not the first.
            QCOMPARE(d.FoundTable->currentColumn(), 1);
        });
        QTest::mouseClick(f.DVRChannel, Qt::LeftButton);
        QVERIFY(!found.isEmpty());
        QVERIFY2(found[0].startsWith("192.168.0.31 34567 02:54:4c:00:00:1f"), qPrintable(found[0]));
        // The search request carries only its name and the session id of the open session.
        QCOMPARE(LastJson(sim, sim.device(nvr).label(), "NetLocalSearch"),
                 QString("{ \"Name\" : \"NetLocalSearch\", \"SessionID\" : \"%1\" }")
                     .arg(f.SessionText()));
        QCOMPARE(ReadTimeout(f.IdTCPClient), 2500);
    }

    // A recorder without the search ability leaves the candidates as they were; an empty
    // result leaves none and gives the channel table the focus.
    void searchWithoutAbilityOrResult() {
        FakePrompts prompts;
        devsim::SimDevice& d4 = sim.device(other);
        const QString abilities = d4.section("SystemFunction", devsim::Store::Ability);
        const QString search = d4.section("NetLocalSearch");
        // Only the exact text "SupportNetLocalSearch" : true is replaced. QVERIFY checks that the
        // simulator accepted the new section.
        QVERIFY(d4.setSection("SystemFunction",
                              QString(abilities).replace("\"SupportNetLocalSearch\" : true",
                                                         "\"SupportNetLocalSearch\" : false"),
                              devsim::Store::Ability));
        {
            TForm1 f;
            f.show();
            ListDevice(f, sim, camera);
            ListDevice(f, sim, other);
            f.TableStrings->SetAllChecked(true);
            ShowPage(f, f.TabSheet1);
            DoubleClick(f);
            QVERIFY(f.SessionOpen());
            QStringList before, after;
            WhenShown(f, [&](TForm4& d) {
                before = Candidates(d);
                QTest::mouseClick(d.Button1, Qt::LeftButton);
                after = Candidates(d);
            });
            const int requests = RequestCount(sim, d4.label());
            QTest::mouseClick(f.DVRChannel, Qt::LeftButton);
            // Ticking the camera and the 4-channel recorder and opening the recorder leaves just
            // one candidate, the camera.
            QCOMPARE(before.size(), 1);
            QCOMPARE(after, before);
            // Without the ability, pressing Button1 sends no search request at all.
            QVERIFY(!Requests(sim, d4.label(), requests).contains("1204 NetLocalSearch"));
        }
        QVERIFY(d4.setSection("SystemFunction", abilities, devsim::Store::Ability));
        // "[ ]" makes the recorder answer the search with an empty list.
        QVERIFY(d4.setSection("NetLocalSearch", "[ ]"));
        TForm1 f;
        Open(f, other);
        int rows = -1;
        WhenShown(f, [&](TForm4& d) {
            QTest::mouseClick(d.Button1, Qt::LeftButton);
            rows = d.FoundTable->rowCount();
            // With nothing found, the focus goes to the channel table instead of the candidates.
            QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), d.Table, 5000);
        });
        QTest::mouseClick(f.DVRChannel, Qt::LeftButton);
        QCOMPARE(rows, 0);
        QVERIFY(d4.setSection("NetLocalSearch", search));
    }

    // Every set is judged: a refused one is named with its code's text, whichever it is,
    // and the success line does not appear.
    void refusedSetIsShown_data() {
        // There is one row for each section that Apply writes, so a refusal is tried on the first,
        // the middle and the last write.
        QTest::addColumn<QString>("section");
        QTest::newRow("first") << "NetWork.RemoteDeviceV3";
        QTest::newRow("second") << "NetWork.DigTimeSyn";
        QTest::newRow("last") << "Media.DecodeParam";
    }
    void refusedSetIsShown() {
        QFETCH(QString, section);
        FakePrompts prompts;
        TForm1 f;
        Open(f, other);
        // The fault is installed after the session opens, so only the later requests meet it.
        sim.device(other).setFaults(FaultsOf("refuse=" + section + ":107"));
        f.LogStatusBar("before");
        WhenShown(f, [](TForm4& d) { QTest::mouseClick(d.ButtonOk, Qt::LeftButton); });
        QTest::mouseClick(f.DVRChannel, Qt::LeftButton);
        // Exactly one prompt appears: "Set ", then the section, then the text for code 107.
        QCOMPARE(prompts.Texts(), QStringList{"Set " + section + ": " + RetText(107)});
        QVERIFY(f.PanelText(TForm1::Panel::Message).isEmpty());
        QVERIFY(f.SessionOpen());
    }

    // A Channel or port cell that is no number (a pasted row, a value the recorder sent):
    // "Apply" names the channel and the value, sends nothing and keeps the session.
    void badCellIsRefusedBeforeSending_data() {
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("message");
        // Row 1 is named "Канал 2" because the channel numbers count from 1.
        QTest::newRow("1.") << int(TForm4::ChannelCol) << "1."
                            << "Канал 2: неверный номер канала камеры: «1.»";
        QTest::newRow(".") << int(TForm4::ChannelCol) << "."
                           << "Канал 2: неверный номер канала камеры: «.»";
        QTest::newRow("too large") << int(TForm4::ChannelCol) << "99999999999"
                                   << "Канал 2: неверный номер канала камеры: «99999999999»";
        QTest::newRow("port") << int(TForm4::Port) << "80."
                              << "Канал 2: неверный номер порта: «80.»";
    }
    void badCellIsRefusedBeforeSending() {
        QFETCH(int, column);
        QFETCH(QString, value);
        QFETCH(QString, message);
        FakePrompts prompts;
        TForm1 f;
        Open(f, other);
        const QString dev = sim.device(other).label();
        WhenShown(f, [&](TForm4& d) {
            d.SetCandidates({{"192.168.0.31", "34567", "02:54:4c:00:00:1f", "a", "IPC", "1"}});
            // Candidate 0 is dropped onto row 1 so that the row has a camera; the bad value is
            // then written into it.
            d.TableDragDrop(0, 1);
            // SetCell bypasses the key filter tested in keysPerColumn, so the bad value only meets
            // the check made at Apply.
            d.SetCell(column, 1, value);
            QTest::mouseClick(d.ButtonOk, Qt::LeftButton);
        });
        const int before = RequestCount(sim, dev);
        QTest::mouseClick(f.DVRChannel, Qt::LeftButton);
        QCOMPARE(prompts.Texts(), QStringList{message});
        // No 1004 request was made after the click, so nothing was written.
        QVERIFY(!Requests(sim, dev, before).join(' ').contains("1004"));
        QVERIFY(f.SessionOpen());
    }

    // A recorder that offers no decode delays: the list shows its design text "150", which a
    // drop takes and the rows without a delay are written with, instead of an empty value.
    void noDelaysOffered() {
        FakePrompts prompts;
        TForm1 f;
        Open(f, other);
        // Refusing the delay read leaves the dialog with an empty delay list. The fault is set
        // after Open, so the session still opens.
        sim.device(other).setFaults(FaultsOf("refuse=DecodeDeleyTimePrame:107"));
        WhenShown(f, [](TForm4& d) {
            QCOMPARE(d.TimeDecode->count(), 0);
            QCOMPARE(d.TimeDecode->placeholderText(), QString("150"));
            d.SetCandidates({{"192.168.0.31", "34567", "02:54:4c:00:00:1f", "a", "IPC", "1"}});
            d.TableDragDrop(0, 3);
            QCOMPARE(d.Cell(TForm4::DelayCol, 3), QString("150"));
            QVERIFY(d.Row(3).Configured());
            QTest::mouseClick(d.ButtonOk, Qt::LeftButton);
        });
        QTest::mouseClick(f.DVRChannel, Qt::LeftButton);
        const QString dev = sim.device(other).label();
        // All 4 rows of the 4-channel recorder, the three without a camera included, are written
        // with 150.
        QCOMPARE(LastJson(sim, dev, "Media.DecodeParam").count("\"deleyTimeMs\" : 150 }"), 4);
        QCOMPARE(
            LastJson(sim, dev, "NetWork.RemoteDeviceV3").count("\"IPAddress\" : \"192.168.0.31\""),
            1);
        QVERIFY(f.PanelText(TForm1::Panel::Message).startsWith("Настроено цифровых каналов: "));
    }

    void failedReadEndsTheSession() {
        FakePrompts prompts;
        TForm1 f;
        // A short read time-out makes the read of the section that never answers fail quickly.
        f.EditTCP_ReadTimeout->setText("200");
        Open(f, other);
        sim.device(other).setFaults(FaultsOf("silent=NetWork.DigTimeSyn"));
        QTest::mouseClick(f.DVRChannel, Qt::LeftButton);
        QVERIFY(!f.SessionOpen());
        // value(0) gives an empty string when there is no prompt, so the compare fails instead of
        // indexing past the end. section() keeps the first line only.
        QCOMPARE(prompts.Texts().value(0).section("\r\n", 0, 0), QString("Ошибка обмена"));
        // The dialog may never have been created, or it was created and is no longer shown.
        QVERIFY(!f.Form4 || !f.Form4->isVisible());
    }

    // DVRChannelClick is called directly. With no session it creates no dialog, and with a camera
    // session it creates none and sends nothing.
    void nothingForACameraOrWithoutSession() {
        FakePrompts prompts;
        TForm1 idle;
        idle.DVRChannelClick();
        QVERIFY(!idle.Form4);
        TForm1 f;
        Open(f, camera);
        const int before = RequestCount(sim, sim.device(camera).label());
        f.DVRChannelClick();
        QVERIFY(!f.Form4);
        QCOMPARE(RequestCount(sim, sim.device(camera).label()), before);
    }

    // A single-channel camera dropped on two rows shows channel 1 on both; a recorder's
    // rows count up to its channel count.
    void dropsCountChannels() {
        // From here on the dialog is built alone, with no window, session or simulator.
        TForm4 d;
        Prepare(d, 6);
        // The settings chosen above the table are copied into each dropped row. Row 0 gets
        // address, port, user "admin", password, "Yes", "UTC", "300" and channel "1".
        d.SynchRes->setCurrentText("Yes");
        d.SynchTime->setCurrentText("UTC");
        d.TimeDecode->setCurrentText("300");
        d.Password->setText("pw");
        d.TableDragDrop(0, 0);
        d.TableDragDrop(0, 3);
        QCOMPARE(d.Row(0).Cells(),
                 QStringList({"192.168.0.31", "34567", "admin", "pw", "Yes", "UTC", "300", "1"}));
        QCOMPARE(d.Cell(TForm4::ChannelCol, 3), QString("1"));
        // The recorder candidate dropped on rows 1, 2, 4 and 5 takes channels 1 to 4 in the order
        // of the drops.
        for (int r : {1, 2, 4, 5})
            d.TableDragDrop(1, r);
        QStringList channels;
        for (int r : {1, 2, 4, 5})
            channels << d.Cell(TForm4::ChannelCol, r);
        QCOMPARE(channels, QStringList({"1", "2", "3", "4"}));
        d.TableDragDrop(1, 0); // a fifth row for a 4-channel recorder stops at 4
        QCOMPARE(d.Cell(TForm4::ChannelCol, 0), QString("4"));
        QVERIFY(d.TableDragOver(1, 2, true));
        QVERIFY(!d.TableDragOver(0, 2, true)); // not on the channel number
        // After the two drag-over calls the current row is row 2.
        QCOMPARE(d.Table->currentRow(), 2);
    }

    void addAllAndToAll() {
        TForm4 d;
        Prepare(d, 1);
        // With one channel, only the camera is placed.
        d.AddAllClick(); // only as many candidates as channels
        QCOMPARE(d.Row(0).ip, QString("192.168.0.31"));
        QCOMPARE(d.Row(0).channel, QString("1"));
        // Calling Prepare again resets the rows and the channel count.
        Prepare(d, 3);
        // With 3 channels, the camera and the recorder fill rows 0 and 1, the recorder starting at
        // channel 1. Row 2 keeps its default value.
        d.AddAllClick();
        QCOMPARE(d.Row(1).ip, QString("192.168.0.40"));
        QCOMPARE(d.Row(1).channel, QString("1"));
        QCOMPARE(d.Row(2), ChannelRow());
        d.User->setText("op");
        // AllUser copies the User field into every row that has an address.
        QTest::mouseClick(d.AllUser, Qt::LeftButton);
        QCOMPARE(d.Cell(TForm4::UserCol, 0), QString("op"));
        QCOMPARE(d.Cell(TForm4::UserCol, 2), QString()); // no address: left alone
    }

    void menuCommands() {
        TForm4 d;
        Prepare(d, 3);
        d.AddAllClick();
        // Paste stays disabled until something has been copied.
        QVERIFY(!d.TablePaste->isEnabled());
        d.Table->setCurrentCell(0, TForm4::Ip);
        // Copy takes the current row, and the paste action's label shows that row's address.
        d.TableCopyClick();
        QVERIFY(d.TablePaste->isEnabled());
        QCOMPARE(d.TablePaste->text(), QString("Вставить \"192.168.0.31\""));
        d.Table->setCurrentCell(2, TForm4::Ip);
        d.TablePasteClick();
        QCOMPARE(d.Row(2), d.Row(0));
        d.Table->setCurrentCell(1, TForm4::Ip);
        d.TableDeleteClick();
        QCOMPARE(d.Row(1), ChannelRow());
        d.Table->setCurrentCell(2, TForm4::Ip);
        // With row 2 current, every other row is cleared, so row 0 is emptied while row 2 is kept.
        d.TableDeleteNoAllClick();
        QCOMPARE(d.Row(0), ChannelRow());
        QVERIFY(d.Row(2).Configured());
        // DeleteAll resets every row to its default, while the number column still counts " 1" to
        // " 3".
        d.TableDeleteAllClick();
        QCOMPARE(d.ChannelRows(), QList<ChannelRow>(3));
        QCOMPARE(d.Cell(TForm4::Ch, 2), QString(" 3"));
    }

    void keysPerColumn_data() {
        // The columns are given by index: number, address, port, user, password, the three list
        // columns, then camera channel.
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("passes");
        QTest::addColumn<QString>("refused");
        QTest::newRow("channel") << 0 << ""
                                 << "1a.";
        QTest::newRow("address") << 1 << "19.2"
                                 << "a-";
        QTest::newRow("port") << 2 << "80"
                              << "x";
        QTest::newRow("user") << 3 << "ad min1."
                              << "";
        QTest::newRow("password") << 4 << "p@ss"
                                  << "";
        QTest::newRow("lists") << 6 << ""
                               << "1aO";
        QTest::newRow("camera channel") << 8 << "2"
                                        << "b.";
    }
    // Only the listed characters are checked; any character in neither string is left untested.
    void keysPerColumn() {
        QFETCH(int, column);
        QFETCH(QString, passes);
        QFETCH(QString, refused);
        for (QChar c : passes)
            QVERIFY2(TForm4::TableKeyPasses(column, c), qPrintable(QString(c)));
        for (QChar c : refused)
            QVERIFY2(!TForm4::TableKeyPasses(column, c), qPrintable(QString(c)));
    }

    // Typing into the channel table: digits only in the address, the password replaced
    // by what is typed and shown masked.
    void typingIntoCells() {
        TForm4 d;
        Prepare(d, 2);
        d.AddAllClick();
        d.show();
        d.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&d));
        // The stored value is set first so that the editor opens with it selected.
        d.SetCell(TForm4::PassCol, 0, "old-secret");
        d.Table->setFocus();
        d.Table->setCurrentCell(0, TForm4::PassCol);
        // F2 opens an editor, and `editor()` looks it up in the viewport on each call because
        // every edit creates a new one.
        QTest::keyClick(d.Table, Qt::Key_F2);
        auto editor = [&d] { return d.Table->viewport()->findChild<QLineEdit*>(); };
        QVERIFY(editor());
        QCOMPARE(editor()->echoMode(), QLineEdit::Password);
        QCOMPARE(editor()->selectedText(), QString("old-secret"));
        // The quote is dropped as it is typed, so "new\"pw" becomes "newpw".
        QTest::keyClicks(editor(), "new\"pw");
        QCOMPARE(editor()->text(), QString("newpw"));
        QTest::keyClick(editor(), Qt::Key_Return);
        // The editor commits on the next turn of the event loop.
        QTRY_COMPARE(d.Cell(TForm4::PassCol, 0), QString("newpw")); // no quote into the JSON
        QCOMPARE(d.Table->item(0, TForm4::PassCol)->text(), QString("********"));
        // Closed editors are deleted first so that findChild finds the new editor, not an old one.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        d.Table->setCurrentCell(1, TForm4::Ip);
        QTest::keyClick(d.Table, Qt::Key_F2);
        QVERIFY(editor());
        QTest::keyClicks(editor(), "10a.0.0.9");
        QTest::keyClick(editor(), Qt::Key_Return);
        QTRY_COMPARE(d.Cell(TForm4::Ip, 1), QString("10.0.0.9"));

        // The camera channel cell takes only a channel number, typed or pasted.
        const QList<QPair<QString, QString>> channels = {
            {"1.", "1"}, {".", ""}, {"99999999999", "999"}, {"0", ""}, {"1024", "1024"}};
        // The limit is by value, not by length: "1024" is kept, yet a fourth 9 is refused, so
        // "99999999999" stops at "999". "0" and a dot are refused entirely.
        for (const auto& [typed, kept] : channels) {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            d.Table->setCurrentCell(1, TForm4::ChannelCol);
            QTest::keyClick(d.Table, Qt::Key_F2);
            QVERIFY(editor());
            // Backspace removes the selected old value, so each typed value starts from an empty
            // editor.
            QTest::keyClick(editor(), Qt::Key_Backspace);
            QTest::keyClicks(editor(), typed);
            QCOMPARE(editor()->text(), kept);
            editor()->selectAll();
            // Replacing the selection with insert() goes through the same rule as typing.
            editor()->insert(typed); // a paste meets the same rule
            QCOMPARE(editor()->text(), kept);
            QTest::keyClick(editor(), Qt::Key_Return);
            QTRY_COMPARE(d.Cell(TForm4::ChannelCol, 1), kept);
        }
    }

    // The list editors sit over their cell, show its value and write the one picked.
    void listEditors() {
        TForm4 d;
        Prepare(d, 2);
        d.AddAllClick();
        // The cell is set to "Local" beforehand so the test can show the combo box takes its
        // value.
        d.SetCell(TForm4::SynchTimeCol, 0, "Local");
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        d.Table->setCurrentCell(0, TForm4::SynchTimeCol);
        QVERIFY(d.ComboBox2->isVisible());
        QCOMPARE(d.ComboBox2->currentText(), QString("Local"));
        const QRect cell = d.Table->visualRect(d.Table->model()->index(0, TForm4::SynchTimeCol));
        // The combo box sits one pixel inside the top-left corner of its cell.
        QCOMPARE(d.ComboBox2->geometry().topLeft(), cell.topLeft() + QPoint(1, 1));
        // Choosing an entry writes it into the cell at once, with no commit step.
        d.ComboBox2->setCurrentText("T&Z");
        QCOMPARE(d.Cell(TForm4::SynchTimeCol, 0), QString("T&Z"));
        // Moving the focus away hides the list editor.
        d.User->setFocus();
        QTRY_VERIFY(!d.ComboBox2->isVisible());
        // A row without a camera gets no editor.
        d.SetRow(1, ChannelRow());
        d.Table->setCurrentCell(1, TForm4::DelayCol);
        QVERIFY(!d.ComboBox3->isVisible());
    }

    // Headers and values show whole in this machine's fonts; no column below its design.
    void columnsShowTheirTextsWhole() {
        TForm4 d;
        Prepare(d, 4);
        d.AddAllClick();
        d.show();
        QTest::qWait(10); // the columns follow their texts once per turn of the loop
        // The numbers are the design widths of the columns in order, and an empty list is what
        // passes.
        QCOMPARE(CutColumns(*d.Table, {29, 102, 60, 67, 68, 63, 62, 76, 60}), QStringList());
        QCOMPARE(CutColumns(*d.FoundTable, {100, 61, 113, 113, 159, 45}), QStringList());
    }

    void movedRowsKeepTheirNumbers() {
        TForm4 d;
        Prepare(d, 3);
        d.AddAllClick();
        // The move is not a swap. Row 1's recorder shifts up into row 0, while the number column
        // stays tied to the row position.
        d.MoveRow(0, 2);
        QCOMPARE(d.Row(2).ip, QString("192.168.0.31"));
        QCOMPARE(d.Row(0).ip, QString("192.168.0.40"));
        QStringList numbers;
        for (int r = 0; r < 3; ++r)
            numbers << d.Cell(TForm4::Ch, r);
        QCOMPARE(numbers, QStringList({" 1", " 2", " 3"}));
    }
};

// QTEST_MAIN is used because the tests create and show widgets.
QTEST_MAIN(TestChannelsUi)
#include "tst_channels_ui.moc"
