/*
 * Drives the main form TForm1 through its own widgets: adding and editing rows in the TForm2
 * dialog, deleting and ticking rows, export and import of list files, loading a list at startup,
 * the cap on search replies, the connected-row mark and the test and log pages. AnswerDialog must
 * be called before the click that opens the dialog, because it queues the answer on a zero-delay
 * timer that runs once the dialog is shown. FakePrompts records message texts and answers file
 * dialogs from its fileAnswers queue, one path per dialog in order. Each test starts without
 * Torvin_LQ.ini, which init removes from the temporary home set through TORVIN_LQ_HOME.
 */
#include "FakePrompts.h"
#include "SearchReplies.h"
#include "app/IniFile.h"
#include "discovery/DeviceListModel.h"
#include "discovery/ListFile.h"
#include "discovery/UdpSearch.h"
#include "session/DeviceSession.h"
#include "ui/DeviceGrid.h"
#include "ui/Unit1.h"
#include "ui/Unit2.h"
#include "ui/Widgets.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

// Answers the next add/edit dialog: fills the fields that are given, then OK or Cancel.
void AnswerDialog(TForm2* d, QStringList* proposed, const QString& name, const QString& ip,
                  const QString& port, bool ok = true, const QString& mac = QString()) {
    // The zero-delay timer fires inside the event loop that the opened dialog runs. QTRY_VERIFY
    // then waits until the dialog is visible. A null QString leaves its field as proposed, but an
    // empty non-null string is typed in: the "" port in addProposesAndRefuses clears the port
    // field.
    QTimer::singleShot(0, d, [=] {
        QTRY_VERIFY(d->isVisible());
        // The title and the values the dialog opened with are read before any field is changed, so
        // callers can check what the form proposed.
        if (proposed)
            *proposed = {d->windowTitle(), d->HostName->text(), d->IP->text(), d->TcpPort->text()};
        if (!name.isNull())
            d->HostName->setText(name);
        if (!ip.isNull())
            d->IP->setText(ip);
        if (!port.isNull())
            d->TcpPort->setText(port);
        if (!mac.isNull())
            d->MacAddress->setText(mac);
        QTest::mouseClick(ok ? d->ButtonOk : d->ButtonCancel, Qt::LeftButton);
    });
}

QStringList Row(TForm1& f, int r) {
    QStringList cells;
    for (int c = 0; c < 7; ++c)
        if (c != 1)
            cells << f.CellText(c, r);
    return cells;
}

} // namespace

class TestDeviceListUi : public QObject {
    Q_OBJECT
    QTemporaryDir home;

    // Adds one row through the real Add button and dialog, with port 34567 and no MAC unless they
    // are given.
    void addDevice(TForm1& f, const QString& name, const QString& ip,
                   const QString& mac = QString(), const QString& port = "34567") {
        AnswerDialog(f.Form2, nullptr, name, ip, port, true, mac);
        QTest::mouseClick(f.Add, Qt::LeftButton);
    }

    void clickCell(TForm1& f, int column, int row) {
        // Rows are 1-based, like CellText, so row 1 is model row 0.
        const QRect cell = f.Table->visualRect(f.Table->model()->index(row - 1, column));
        QTest::mouseClick(f.Table->viewport(), Qt::LeftButton, {}, cell.center());
    }

private slots:
    void initTestCase() { qputenv("TORVIN_LQ_HOME", home.path().toLocal8Bit()); }
    // Removing the ini keeps a TableFileName written by one test from making the next form load a
    // list at startup.
    void init() { QFile::remove(home.filePath("Torvin_LQ.ini")); }

    void addProposesAndRefuses() {
        TForm1 f;
        f.show();
        QStringList proposed;
        AnswerDialog(f.Form2, &proposed, "Подъезд", QString(), QString());
        QTest::mouseClick(f.Add, Qt::LeftButton);
        QCOMPARE(proposed, QStringList({"Добавить в список", "Cam1", "192.168.1.10", "34567"}));
        QCOMPARE(f.TableStrings->Count(), 1);
        QCOMPARE(Row(f, 1), QStringList({"1", "192.168.1.10", "34567", "", "", "Подъезд"}));
        QCOMPARE(f.HostName->text(), QString("Подъезд"));
        QCOMPARE(f.IP->text(), QString("192.168.1.10"));
        // StartIP moves one past the added address: .10 gives .11.
        QCOMPARE(f.StartIP->text(), QString("192.168.1.11"));

        addDevice(f, "x", "10.0.0.9", "00:aa");
        // The new row becomes current, both in the table and in ActiveIndex.
        QCOMPARE(f.Table->currentRow(), 1);
        QCOMPARE(f.ActiveIndex, 1);
        QCOMPARE(f.CellText(4, 2), QString("00:aa"));

        AnswerDialog(f.Form2, &proposed, QString(), QString(), QString(), false);
        QTest::mouseClick(f.Add, Qt::LeftButton);
        // The proposed name counts on from the rows present: two rows give Cam3. Cancel adds
        // nothing.
        QCOMPARE(proposed.value(1), QString("Cam3"));
        AnswerDialog(f.Form2, nullptr, "zero", "0.0.0.0", "1");
        QTest::mouseClick(f.Add, Qt::LeftButton);
        AnswerDialog(f.Form2, nullptr, "noport", "10.0.0.8", "");
        QTest::mouseClick(f.Add, Qt::LeftButton);
        QCOMPARE(f.TableStrings->Count(), 2);
        QCOMPARE(f.Table->rowCount(), 2);

        // The MAC typed by hand lives in the row only: a sort shows it empty.
        QTest::mouseClick(f.Sorting, Qt::LeftButton);
        QCOMPARE(Row(f, 1), QStringList({"1", "192.168.1.10", "34567", "", "", "Подъезд"}));
        QCOMPARE(Row(f, 2), QStringList({"2", "10.0.0.9", "34567", "", "", "x"}));
    }

    // An address that is not a whole IPv4 address, typed or left unfinished, adds nothing
    // and says why (it used to store "0x0101013E7" or an empty address).
    void addRefusesWhatIsNotAnAddress_data() {
        // "shown" is the text expected inside the quotes of the refusal message. Here it is always
        // the address as it was typed.
        QTest::addColumn<QString>("ip");
        QTest::addColumn<QString>("shown");
        QTest::newRow("three parts") << "192.168.1"
                                     << "192.168.1";
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("octet above 255 (set past the editor)") << "999.1.1.1"
                                                               << "999.1.1.1";
    }
    void addRefusesWhatIsNotAnAddress() {
        QFETCH(QString, ip);
        QFETCH(QString, shown);
        FakePrompts fake;
        TForm1 f;
        f.show();
        AnswerDialog(f.Form2, nullptr, "cam", ip, "34567");
        QTest::mouseClick(f.Add, Qt::LeftButton);
        // Exactly one prompt is raised and no row is stored.
        QCOMPARE(fake.Texts(), QStringList({"Неверный IP адрес: «" + shown + "»"}));
        QCOMPARE(f.TableStrings->Count(), 0);
    }

    void editChangesRowAndPage() {
        TForm1 f;
        f.show();
        addDevice(f, "a", "192.168.1.5");
        addDevice(f, "b", "192.168.1.6");
        // Clicking the address cell of row 1 makes that row active, and EditTableClick edits the
        // active row.
        clickCell(f, 2, 1);
        QCOMPARE(f.ActiveIndex, 0);
        QStringList proposed;
        AnswerDialog(f.Form2, &proposed, "Ворота", "192.168.1.7", "8000");
        f.EditTableClick();
        // The edit dialog opens with the row's current values and a different title from Add.
        QCOMPARE(proposed, QStringList({"Изменить устройство", "a", "192.168.1.5", "34567"}));
        QCOMPARE(Row(f, 1), QStringList({"1", "192.168.1.7", "8000", "", "", "Ворота"}));
        QCOMPARE(f.HostName->text(), QString("Ворота"));
        QCOMPARE(f.TcpPort->text(), QString("8000"));
        QCOMPARE(f.IP->text(), QString("192.168.1.7"));
    }

    void deleteRows() {
        TForm1 f;
        f.show();
        for (const char* n : {"a", "b", "c"})
            addDevice(f, n, QString("192.168.1.%1").arg(int(n[0])));
        clickCell(f, 2, 2);
        f.DeleteTableClick(); // the middle one: the third moves up and is shown
        QCOMPARE(f.TableStrings->Count(), 2);
        QCOMPARE(f.ActiveIndex, 1);
        QCOMPARE(f.Table->currentRow(), 1);
        // The rows below are renumbered, so the old third row now shows number 2.
        QCOMPARE(Row(f, 2).value(0), QString("2"));
        QCOMPARE(f.HostName->text(), QString("c"));

        f.DeleteTableClick(); // now the last one: the one above is selected
        QCOMPARE(f.TableStrings->Count(), 1);
        QCOMPARE(f.Table->rowCount(), 1);
        QCOMPARE(f.ActiveIndex, 0);
        QCOMPARE(f.HostName->text(), QString("a"));

        f.DeleteTableClick(); // the only one: empty list, pages reset
        QVERIFY(f.TableStrings->IsEmpty());
        QCOMPARE(f.Table->rowCount(), 0);
        QCOMPARE(f.HostName->text(), QString());
        // With no rows, the page fields are emptied and disabled.
        QVERIFY(!f.IP->isEnabled());
        f.DeleteTableClick(); // nothing left: nothing happens
        QCOMPARE(f.Table->rowCount(), 0);
    }

    void checksAndClear() {
        TForm1 f;
        f.show();
        for (const char* ip : {"10.0.0.1", "10.0.0.2", "10.0.0.3"})
            addDevice(f, "d", ip);
        clickCell(f, 2, 1);
        QCOMPARE(f.ActiveIndex, 0);
        // Column 1 is the tick. Clicking it toggles the check without moving the current row, and
        // a second click clears it again.
        clickCell(f, 1, 3); // the tick of the third device: selection stays
        QVERIFY(f.TableStrings->Entry(2).check);
        QCOMPARE(f.ActiveIndex, 0);
        QCOMPARE(f.Table->currentRow(), 0);
        clickCell(f, 1, 3);
        QVERIFY(!f.TableStrings->Entry(2).check);

        f.SelectAllClick();
        QCOMPARE(f.TableStrings->CheckedRows(), QList<int>({0, 1, 2}));
        f.CancelAllClick();
        QVERIFY(f.TableStrings->CheckedRows().isEmpty());

        // Clearing the table also forgets the list file name, as the last check shows.
        f.ListFileName = "/somewhere/list.csv";
        f.findChild<QAction*>("ClearTable")->trigger();
        QVERIFY(f.TableStrings->IsEmpty());
        QCOMPARE(f.Table->rowCount(), 0);
        QVERIFY(f.ListFileName.isEmpty());
    }

    void exportImportRoundTrip() {
        FakePrompts fake;
        TForm1 f;
        f.show();
        addDevice(f, "Двор", "192.168.1.30");
        addDevice(f, "Gate", "10.0.0.5");
        addDevice(f, "Склад", "192.168.1.4");
        // The address cell says how a device came into the list.
        const auto foundTip = [&](int row) {
            return f.TableStrings
                ->data(f.TableStrings->index(row, DeviceListModel::Address), Qt::ToolTipRole)
                .toString();
        };
        QVERIFY2(foundTip(1).startsWith("Добавлено вручную"), qPrintable(foundTip(1)));
        QCOMPARE(f.TableStrings->Entry(1).found, TableString::Found::Hand);
        // One row is ticked before export. After import no row is ticked, so ticks do not survive
        // the file.
        f.TableStrings->SetChecked(1, true);
        const QString path = home.filePath("exported.csv");
        fake.fileAnswers << path;
        QTest::mouseClick(f.Export, Qt::LeftButton);
        // A successful export records the path as ListFileName and names the file in status panel
        // 3.
        QCOMPARE(f.ListFileName, path);
        QCOMPARE(f.PanelText(3), QString("Файл таблицы: exported.csv"));

        // The rows are kept before the clear, so the imported rows can be compared cell by cell
        // with them.
        QList<QStringList> before;
        for (int r = 1; r <= 3; ++r)
            before << Row(f, r);
        f.findChild<QAction*>("ClearTable")->trigger();
        fake.fileAnswers << path;
        QTest::mouseClick(f.Import, Qt::LeftButton);
        QCOMPARE(f.Table->rowCount(), 3);
        for (int r = 1; r <= 3; ++r)
            QCOMPARE(Row(f, r), before[r - 1]);
        QVERIFY(f.TableStrings->CheckedRows().isEmpty());
        // After import the first row is active and its name fills the pages.
        QCOMPARE(f.ActiveIndex, 0);
        QCOMPARE(f.HostName->text(), QString("Двор"));
        QVERIFY2(foundTip(1).startsWith("Из файла списка"), qPrintable(foundTip(1)));
        QCOMPARE(f.TableStrings->Entry(1).found, TableString::Found::ListFile);
        // No prompt is raised beyond those the test answered.
        QVERIFY(fake.unexpected.isEmpty());
    }

    // The file stays Windows-1251; the export names what it could not hold.
    void exportNamesWhatTheCharsetLoses() {
        FakePrompts fake;
        TForm1 f;
        f.show();
        // The character 北 has no place in Windows-1251. Both characters of the second name do, so
        // the warning lists only the first name.
        addDevice(f, "Камера 北", "192.168.1.30");
        addDevice(f, "Двор №2", "192.168.1.31");
        const QString path = home.filePath("charset.csv");
        fake.fileAnswers << path;
        QTest::mouseClick(f.Export, Qt::LeftButton);
        QCOMPARE(f.PanelText(3), QString("Файл таблицы: charset.csv"));
        QCOMPARE(fake.All().size(), 1);
        QCOMPARE(fake.All()[0].kind, Prompts::Warning);
        QCOMPARE(fake.All()[0].text, QString("В кодировке файла (Windows-1251) нет некоторых "
                                             "символов этих имён, в файле они заменены на «?»:\n"
                                             "Камера 北"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // Each row is written as address;port;;;name ending in CRLF. The name is written in the
        // file's charset, and the character it cannot hold becomes '?'.
        QVERIFY(file.readAll().contains("192.168.1.30;34567;;;\xca\xe0\xec\xe5\xf0\xe0 ?\r\n"));
    }

    void importStopsAtBadAddress() {
        FakePrompts fake;
        const QString path = home.filePath("bad.csv");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The first line is a header. The import reads the two good rows, stops at the row whose
        // address does not parse, and never reaches the row after it.
        file.write(
            "header\r\n10.0.0.1;1;;;one\r\n10.0.0.2;2;;;two\r\nnot-an-ip;3\r\n10.0.0.4;4\r\n");
        file.close();
        TForm1 f;
        f.show();
        fake.fileAnswers << path;
        f.ImportTableClick();
        QCOMPARE(f.Table->rowCount(), 2);
        QCOMPARE(f.TableStrings->Count(), 2);
        // The only prompt carries the parse error for the bad field.
        QCOMPARE(fake.Texts(), QStringList({"'not-an-ip' is not a valid integer value"}));
    }

    void startupLoadsLastList() {
        const QString path = home.filePath("last.csv");
        QVERIFY_THROWS_NO_EXCEPTION(
            ListFile::Write(path, {{"192.168.7.7", "34567", "", "", "Last"}}));
        IniFile ini(home.filePath("Torvin_LQ.ini"));
        ini.WriteString("General", "TableFileName", path);
        QVERIFY_THROWS_NO_EXCEPTION(ini.Save());
        {
            TForm1 f;
            QCOMPARE(f.TableStrings->Count(), 1);
            QCOMPARE(f.HostName->text(), QString("Last"));
        }
        // With OpenTableFile false, nothing is loaded even though TableFileName still points at
        // the file.
        ini.WriteBool("General", "OpenTableFile", false);
        QVERIFY_THROWS_NO_EXCEPTION(ini.Save());
        TForm1 g;
        QVERIFY(g.TableStrings->IsEmpty());
    }

    // A flood of fresh devices stops at the cap, and the end of the search says so.
    void searchFloodStopsAtCap() {
        FakePrompts fake;
        TForm1 f;
        const QHostAddress from("10.78.0.2");
        // MaxDevices + 5 replies are fed in, from the highest i down to 0. The address splits i
        // into its third and fourth octets: i = 300 gives 10.0.1.44. Replies i = MaxDevices + 4
        // down to 5 fill the list, and the last five fed (4 to 0) are dropped.
        for (int i = UdpSearch::MaxDevices + 4; i >= 0; --i)
            f.IdUDPServerUDPRead(
                SearchReply(i, QStringLiteral("10.0.%1.%2").arg(i >> 8).arg(i & 0xFF)), from,
                34569);
        QCOMPARE(f.PanelText(3), QString("Поиск устройств... найдено: 10000 (список заполнен)"));
        // While the search runs, only the status panel reports the cap. The warning waits for
        // TimerUDPTimer to end the search.
        QVERIFY(fake.All().isEmpty());
        f.TimerUDPTimer();
        QCOMPARE(f.TableStrings->Count(), UdpSearch::MaxDevices);
        QCOMPARE(f.Table->rowCount(), UdpSearch::MaxDevices);
        // The table lists the kept replies in ascending order, so row 1 is i = 5 and the last row
        // is i = MaxDevices + 4.
        QCOMPARE(f.CellText(2, 1), QString("10.0.0.5")); // the first five did not fit
        QCOMPARE(f.CellText(6, UdpSearch::MaxDevices), QString("cam10004"));
        QCOMPARE(fake.All().size(), 1);
        QCOMPARE(fake.All()[0].kind, Prompts::Warning);
        QCOMPARE(fake.All()[0].text, QString("Ответили больше 10000 устройств: в список внесены "
                                             "первые 10000, ответы остальных пропущены."));
    }

    void startupRefusesHugeList() {
        const QString path = home.filePath("huge.csv");
        {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("head\r\n");
            // Lines with 1000-character names are added until the file is larger than
            // ListFile::MaxFileSize, so the size check alone refuses it.
            while (f.size() <= ListFile::MaxFileSize)
                f.write("192.168.1.1;34567;;;" + QByteArray(1000, 'n') + "\r\n");
        }
        IniFile ini(home.filePath("Torvin_LQ.ini"));
        ini.WriteString("General", "TableFileName", path);
        QVERIFY_THROWS_NO_EXCEPTION(ini.Save());
        FakePrompts fake;
        TForm1 f;
        QVERIFY(f.TableStrings->IsEmpty());
        QCOMPARE(f.Table->rowCount(), 0);
        QCOMPARE(fake.Texts(), QStringList({"Файл таблицы слишком большой: huge.csv (4,0 МБ). "
                                            "Допустимый размер — не больше 4,0 МБ."}));
    }

    void pagesFollowSelection() {
        TForm1 f;
        f.show();
        addDevice(f, "edge", "192.168.1.255");
        // Adding 1 to the last octet 255 leaves no next address, so StartIP stays empty.
        QCOMPARE(f.StartIP->text(), QString());
        QVERIFY(!f.SaveParamButton->isEnabled()); // System page active
        f.PageControl1->setCurrentWidget(f.TabSheet3);
        addDevice(f, "next", "192.168.1.20");
        // With TabSheet3 current, a newly selected device enables SaveParamButton. IPDefaultButton
        // follows whether HttpPort has text.
        QVERIFY(f.SaveParamButton->isEnabled());
        QVERIFY(f.IPDefaultButton->isEnabled() == !f.HttpPort->text().isEmpty());
    }

    void connectedRowRule() {
        QTcpServer device;
        // A real local listener, so Connect succeeds. All three rows use its port and differ only
        // in address.
        QVERIFY(device.listen(QHostAddress::LocalHost));
        const QString port = QString::number(device.serverPort());
        TForm1 f;
        f.show();
        addDevice(f, "a", "27.0.0.1", QString(), port);
        addDevice(f, "b", "127.0.0.2", QString(), port);
        addDevice(f, "c", "127.0.0.1", QString(), port);
        // RowConnected takes 1-based rows. Row 3 is "c", at 127.0.0.1.
        QVERIFY(!f.RowConnected(3));
        QVERIFY_THROWS_NO_EXCEPTION(
            f.Session->Connect("127.0.0.1", device.serverPort(), 3000, 3000));
        QCOMPARE(f.PanelText(0), "Подключен 127.0.0.1:" + port);
        QVERIFY(f.RowConnected(3));
        QVERIFY(!f.RowConnected(1)); // its address is only the end of the connected one
        // Same port but another address, so a row matches only when both address and port agree.
        QVERIFY(!f.RowConnected(2));
        f.Session->Disconnect();
        QVERIFY(!f.RowConnected(3));
    }

    void testAndLogPages() {
        FakePrompts fake;
        TForm1 f;
        // With an empty log, saving only prompts and writes no .log file.
        f.SaveLogButtonClick();
        QCOMPARE(fake.Texts(), QStringList({"Нет данных для сохранения"}));
        QCOMPARE(QDir(home.path()).entryList({"*.log"}).size(), 0);

        f.LogEnable->setChecked(true);
        AddLog("line one");
        AddLog("{ \"PassWord\" : \"secret\" }");
        // The PassWord value is masked before the line reaches the memo.
        QCOMPARE(f.LogMemo1->toPlainText(), QString("line one\n{ \"PassWord\" : \"********\" }"));
        f.SaveLogButtonClick();
        const QStringList logs = QDir(home.path()).entryList({"*.log"});
        QCOMPARE(logs.size(), 1);
        QCOMPARE(f.PanelText(3), "Файл лог: " + logs.first());
        // The saved log is removed and Button2 then empties the log memo.
        QFile::remove(home.filePath(logs.first()));
        QTest::mouseClick(f.Button2, Qt::LeftButton);
        QVERIFY(f.LogMemo1->toPlainText().isEmpty());

        f.Memo1->setPlainText("{ \"A\" : true, \"B\" : 1 }");
        f.Memo2->setPlainText("{ \"A\" : false, \"B\" : 1 }");
        f.Edit1->setText("cam1");
        f.Edit2->setText("cam2");
        // Button1Click lists lines found on only one side, each block under a line of 30 dashes
        // and headed with the names from Edit1 and Edit2.
        f.Button1Click();
        QCOMPARE(f.CompareMemo->toPlainText().split('\n'),
                 QStringList({QString(30, '-'), "Есть в cam1 и нет в cam2", " \"A\" : true",
                              QString(30, '-'), "Есть в cam2 и нет в cam1", " \"A\" : false",
                              QString(30, '-')}));
        // CompareButtonClick instead pairs each changed line as old --> new.
        f.CompareButtonClick();
        QCOMPARE(f.CompareMemo->toPlainText(),
                 QString("Изменения строк:\n \"A\" : true -->  \"A\" : false"));
        // ClearButtonClick empties both input memos and the comparison output.
        f.ClearButtonClick();
        QVERIFY(f.Memo1->toPlainText().isEmpty() && f.CompareMemo->toPlainText().isEmpty());
    }
};

QTEST_MAIN(TestDeviceListUi)
#include "tst_devicelist_ui.moc"
