/*
 * Exercises the main window TForm1 as a user sees it: its named controls, page order, status bar,
 * default and stored settings, input filters, and the stretching of the device table's columns.
 * Each test builds its own form against a settings file in a temporary home set through
 * TORVIN_LQ_HOME. init deletes that file, so every form starts from defaults unless the test
 * writes a file first. Prompts and desktop actions go to FakePrompts, so warnings and opened paths
 * are checked as recorded data. Snapshot turns a form into sorted text lines, so two forms can be
 * compared as a whole.
 */
#include "FakePrompts.h"
#include "app/IniFile.h"
#include "discovery/DeviceListModel.h"
#include "ui/DeviceGrid.h"
#include "ui/Unit1.h"
#include "ui/Unit2.h"
#include "ui/Widgets.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMenu>
#include <QMessageBox>
#include <QTimer>

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

class TestMainWindow : public QObject {
    Q_OBJECT

    QTemporaryDir home;
    QString iniPath() const { return home.filePath("Torvin_LQ.ini"); }

    // Looks a control up by object name. When it is absent, it warns with that name, so the check
    // that fails next shows which control was missing, and it returns null.
    template <typename T> static T* child(QWidget& w, const char* name) {
        T* c = w.findChild<T*>(QString::fromLatin1(name));
        if (!c)
            qWarning("no control %s", name);
        return c;
    }

    // What a user can see of every named control: kind, visibility, enabled state and
    // texts or values, one line each, sorted.
    static QStringList Snapshot(QWidget& form) {
        QStringList lines;
        // findChildren yields every descendant widget. Unnamed ones and those inside another
        // top-level window are skipped, so only the form's own named controls count.
        for (QWidget* w : form.findChildren<QWidget*>()) {
            if (w->objectName().isEmpty() || w->window() != &form)
                continue;
            // isVisibleTo is used rather than isVisible, so a widget that would show inside the
            // form reads as shown whether or not the form itself is on screen yet.
            QString line = w->objectName() + ' ' + w->metaObject()->className() +
                           (w->isVisibleTo(&form) ? " shown" : " hidden") +
                           (w->isEnabled() ? " enabled" : " disabled");
            // Only these five kinds add their contents; other widgets are described by name, class
            // and state alone. Tabs get + or - for whether each one is visible.
            if (auto* e = qobject_cast<QLineEdit*>(w))
                line += " text=" + e->text();
            else if (auto* c = qobject_cast<QComboBox*>(w))
                line += QString(" items=%1 current=").arg(c->count()) + c->currentText();
            else if (auto* b = qobject_cast<QAbstractButton*>(w))
                line += " text=" + b->text() + (b->isChecked() ? " checked" : "");
            else if (auto* l = qobject_cast<QLabel*>(w))
                line += " text=" + l->text();
            else if (auto* t = qobject_cast<QTabWidget*>(w))
                for (int i = 0; i < t->count(); ++i)
                    line += ' ' + t->tabText(i) + (t->isTabVisible(i) ? "+" : "-");
            lines << line;
        }
        // Sorted because the order of findChildren follows the order of creation, which differs
        // between a staged build and a whole one.
        lines.sort();
        return lines;
    }

private slots:
    void initTestCase() { qputenv("TORVIN_LQ_HOME", home.path().toLocal8Bit()); }
    void init() { QFile::remove(iniPath()); }

    // The program's window draws its first page before it builds the others, and then
    // is the same window as one built whole, settings and device list included.
    void firstPageFirstEndsAsTheWholeWindow() {
        {
            // A non-default search count shows whether the staged form still loads settings into
            // widgets it builds after the first page.
            IniFile ini(iniPath());
            ini.WriteInteger("UDP", "UDPSearchCount", 5);
            ini.Save();
        }
        TForm1 whole;
        // Staged build: at construction only the first page has its controls, and Built() stays
        // false until the rest is made.
        TForm1 staged(nullptr, TForm1::Start::FirstPageFirst);
        QVERIFY(!staged.Built());
        // The first page already holds more than ten widgets, while a control of another page does
        // not exist yet.
        QVERIFY(staged.findChild<QWidget*>("TabSheet1")->findChildren<QWidget*>().size() > 10);
        QVERIFY(!staged.findChild<QObject*>("EncodingGroupBox")); // on the Camera page

        // Records, at the first paint event that reaches the form, whether the rest was built by
        // then. It returns false, so painting goes on as usual.
        struct FirstPaint : QObject {
            TForm1* form;
            int paints = 0;
            bool builtAtFirst = true;
            bool eventFilter(QObject*, QEvent* e) override {
                // paints++ == 0 holds only for the first paint, so later paints do not overwrite
                // the recorded state.
                if (e->type() == QEvent::Paint && paints++ == 0)
                    builtAtFirst = form->Built();
                return false;
            }
        } watch;
        watch.form = &staged;
        staged.installEventFilter(&watch);
        staged.show();
        // QTRY_VERIFY keeps processing events until the build completes or its time limit runs
        // out.
        QTRY_VERIFY(staged.Built());
        QVERIFY(watch.paints > 0);
        // The form painted before it finished building, which is the point of the staged start.
        QVERIFY(!watch.builtAtFirst);

        // The whole form is shown too, so both snapshots come from forms in the same shown state.
        whole.show();
        QTRY_VERIFY(whole.isVisible());
        // One more pass over pending events, so deferred work in both forms settles before they
        // are compared.
        QApplication::processEvents();
        QCOMPARE(staged.EditUDPSearchCount->text(), QString("5"));
        QCOMPARE(Snapshot(staged), Snapshot(whole));
    }

    void frameControls() {
        TForm1 form;
        const char* names[] = {"Panel3",
                               "User",
                               "Password",
                               "NewPassword",
                               "ChangePassButton",
                               "StartIP",
                               "AutorenumButton",
                               "SelectInterfaces",
                               "SelectIP",
                               "HeaderImage",
                               "Panel4",
                               "SobelPanel",
                               "Table",
                               "PopupMenu1",
                               "Panel5",
                               "ScanButton",
                               "Add",
                               "Import",
                               "Export",
                               "Sorting",
                               "FocusLabel",
                               "FocusTrack",
                               "Sobel",
                               "PageControl1",
                               "Panel1",
                               "RtspPlayButton",
                               "WebSnapButton",
                               "GetSnapButton",
                               "VideoButton",
                               "PhotoButton",
                               "ExitButton",
                               "OpenDirButton",
                               "UpdateButton",
                               "SaveParamButton",
                               "Channel",
                               "StreamType",
                               "StatusBar1",
                               "GoHome",
                               "LogMemo1",
                               "LogEnable",
                               "TimerUDP",
                               "TimerKeepAlive",
                               "FPSTimer",
                               "WifiTable",
                               "EventTable",
                               "WifiGroupBox"};
        // Looked up as QObject because some names are timers or a menu rather than widgets. The
        // name doubles as the failure message.
        for (const char* n : names)
            QVERIFY2(form.findChild<QObject*>(QString::fromLatin1(n)), n);
        QVERIFY(form.windowTitle().startsWith("Torvin_LQ Portable version (2020)"));
        QCOMPARE(child<QLineEdit>(form, "User")->text(), QString("admin"));
        QVERIFY(!form.UpdateButton->isEnabled());
        // Seven columns, and the result column of bulk runs, hidden until a run fills it.
        QCOMPARE(form.Table->columnCount(), 8);
        QVERIFY(form.Table->isColumnHidden(7));
        // The header text starts with a space, and the comparison includes it.
        QCOMPARE(form.Table->model()->headerData(2, Qt::Horizontal).toString(),
                 QString(" IP address"));
        QCOMPARE(form.EventTable->horizontalHeaderItem(0)->text(), QString(" Дата"));
        QCOMPARE(form.WifiTable->horizontalHeaderItem(4)->text(), QString(" Type"));
        QStringList menu;
        for (QAction* a : form.PopupMenu1->actions())
            menu << a->text();
        QCOMPARE(menu, QStringList({"Select All", "Cancel All", "Add", "Edit", "Delete", "Clear",
                                    "Impport", "Export", "Sort"}));
        // These three controls exist but stay hidden.
        for (QWidget* hidden :
             {static_cast<QWidget*>(form.TelnetEnButton), static_cast<QWidget*>(form.DumpPart),
              static_cast<QWidget*>(form.ClearMtdButton)})
            QVERIFY(hidden->isHidden());
    }

    void pagesInOrder() {
        TForm1 form;
        QTabWidget* pages = form.PageControl1;
        QStringList captions;
        for (int i = 0; i < pages->count(); ++i)
            captions << pages->tabText(i);
        QCOMPARE(captions, QStringList({"System", "Camera", "Network", "Alarm", "PTZ", "Settings",
                                        "Тест", "Log"}));
        // Indices 0 to 5 are visible; the pages at 6 and 7 exist but are hidden.
        for (int i = 0; i < 6; ++i)
            QVERIFY(pages->isTabVisible(i));
        QVERIFY(!pages->isTabVisible(6));
        QVERIFY(!pages->isTabVisible(7));
        QCOMPARE(pages->currentWidget(), form.TabSheet1);
    }

    void idleStatusBar() {
        TForm1 form;
        // In an idle window, panel 1 holds a zero session id as eight hex digits, and panel 3 is
        // empty.
        QCOMPARE(form.PanelText(0), QString("Отключен"));
        QCOMPARE(form.PanelText(1), QString("0x00000000"));
        QCOMPARE(form.PanelText(2), QString("Telnet:"));
        QCOMPARE(form.PanelText(3), QString());
        // LogStatusBar writes into the last panel, so the index is taken from PanelCount rather
        // than fixed.
        form.LogStatusBar("Поиск...");
        QCOMPARE(form.PanelText(form.PanelCount() - 1), QString("Поиск..."));
        // These buttons and the channel box start disabled in an idle window.
        for (QWidget* b : {form.SaveParamButton, form.VideoButton, form.RebootButton})
            QVERIFY(!b->isEnabled());
        QVERIFY(!form.Channel->isEnabled());
    }

    void settingsDefaultsShown() {
        TForm1 form;
        // Defaults shown with no settings file, since init removed it.
        QCOMPARE(form.EditUDPSearchTimeOut->text(), QString("3000"));
        QCOMPARE(form.EditUDPSearchCount->text(), QString("3"));
        QCOMPARE(form.EditNVRSearchTimeOut->text(), QString("10000"));
        QCOMPARE(form.EditTCP_ConnectTimeout->text(), QString("3000"));
        QCOMPARE(form.EditTCP_ReadTimeout->text(), QString("3000"));
        QCOMPARE(form.EditUpdateReadTimeout->text(), QString("30000"));
        QCOMPARE(form.DefaultIPAddress->text(), QString("192.168.1.10"));
        QCOMPARE(form.DefaultSubmask->text(), QString("255.255.255.0"));
        QCOMPARE(form.DefaultGateWay->text(), QString("192.168.1.1"));
        QCOMPARE(form.FocusTrack->value(), 5);
        QVERIFY(form.CheckUpdate->isChecked());
        QVERIFY(form.CheckOpenTableFile->isChecked());
        QVERIFY(!form.DefaultDHCP_IPAdaptive->isChecked());
        QVERIFY(form.ListFileName.isEmpty());
    }

    void shutdownWritesWhatStartupReads() {
        {
            // The form lives in its own scope, so its close and destruction finish before the file
            // is read back.
            TForm1 form;
            form.show();
            form.EditUDPSearchCount->setText("5");
            form.CheckUpdate->setChecked(false);
            form.DefailtDNS2->setText("8.8.8.8");
            form.FocusTrack->setValue(8);
            form.ListFileName = "/data/list.csv";
            // close() returns true only when the close is accepted; the settings are expected to
            // be on disk by then.
            QVERIFY(form.close());
        }
        IniFile ini(iniPath());
        QVERIFY(ini.Load());
        // Reads the raw key from section LAN, so the value is proved to be in the file, not only
        // held in memory.
        QCOMPARE(ini.ReadString("LAN", "DefailtDNS2", ""), QString("8.8.8.8"));
        // A new form built from the written file shows every value changed above.
        TForm1 again;
        QCOMPARE(again.EditUDPSearchCount->text(), QString("5"));
        QVERIFY(!again.CheckUpdate->isChecked());
        QCOMPARE(again.DefailtDNS2->text(), QString("8.8.8.8"));
        QCOMPARE(again.FocusTrack->value(), 8);
        QCOMPARE(again.ListFileName, QString("/data/list.csv"));
    }

    // A huge settings file neither holds up the start nor the exit: it is not read, the
    // user is told, and the exit writes a normal file in its place.
    void hugeSettingsFileIsReplaced() {
        {
            // A small valid head followed by about 50 MB of junk keys; the head's UDPSearchCount=9
            // must not be taken.
            QFile f(iniPath());
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("[UDP]\nUDPSearchCount=9\n[Junk]\n");
            const QByteArray line = "Key=" + QByteArray(1000, 'x') + "\n";
            for (int i = 0; i < 50000; ++i) // 50 MB
                f.write(line);
        }
        FakePrompts fake;
        {
            TForm1 form;
            // 3 is the default, so the file went unread despite its valid first lines.
            QCOMPARE(form.EditUDPSearchCount->text(), QString("3"));
            QCOMPARE(fake.All().size(), 1);
            // Exactly one warning, raised during construction, before the window is shown.
            QCOMPARE(fake.All()[0].kind, Prompts::Warning);
            QCOMPARE(fake.All()[0].text,
                     QString("Файл настроек слишком большой: Torvin_LQ.ini (47,9 МБ). Допустимый "
                             "размер — не больше 1,0 МБ. Он не прочитан: действуют настройки по "
                             "умолчанию, при выходе файл будет записан заново."));
            form.show();
            form.EditUDPSearchCount->setText("4");
            QVERIFY(form.close());
        }
        // At exit the file is rewritten small, holding the form's settings without the junk.
        QVERIFY(QFileInfo(iniPath()).size() < 4096);
        IniFile ini(iniPath());
        QVERIFY(ini.Load());
        // The value typed after the start, not the 9 of the old file.
        QCOMPARE(ini.ReadInteger("UDP", "UDPSearchCount", 0), 4);
    }

    void badNumberKeepsWindowOpen() {
        FakePrompts fake;
        TForm1 form;
        form.show();
        // 30.00 is no integer, so writing the settings on close fails.
        form.EditTCP_ReadTimeout->setText("30.00");
        // The failed conversion refuses the close, keeps the window shown and reports the error
        // text through prompts.
        QVERIFY(!form.close());
        QVERIFY(form.isVisible());
        QCOMPARE(fake.Texts(), QStringList({"'30.00' is not a valid integer value"}));
        IniFile ini(iniPath());
        QVERIFY(ini.Load());
        // The file holds the setting written before the failing field, but not that field itself.
        QCOMPARE(ini.ReadString("TCP", "TCP_ConnectTimeout", ""), QString("3000"));
        QVERIFY(!ini.Contains("TCP", "TCP_ReadTimeout"));
        // With a valid value, the next close goes through.
        form.EditTCP_ReadTimeout->setText("3000");
        QVERIFY(form.close());
    }

    void numericEditsTakeDigitsOnly() {
        TForm1 form;
        form.show();
        QLineEdit* e = form.EditUDPSearchCount;
        e->clear();
        // Letters and the minus sign are dropped as they are typed, while digits and the dot pass,
        // so 4a0-9.x becomes 409.
        QTest::keyClicks(e, "4a0-9.x");
        QCOMPARE(e->text(), QString("409."));
        QTest::keyClick(e, Qt::Key_Backspace);
        QCOMPARE(e->text(), QString("409"));
    }

    // Every field whose text goes into a device's JSON text keeps the one rule, typed or
    // pasted: quoted texts without quotes, backslashes or control characters, ports and bit
    // rates as numbers, addresses as dotted IPv4 addresses (or the beginning of one).
    void typedAndPastedValuesKeepTheRule_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("kept");
        // Contains a double quote and a backslash. The quoted-text fields drop both, leaving Gate
        // AB.
        const QString quoted = QStringLiteral("Gate \"A\\B\"");
        for (const char* field :
             {"HostName", "Wifi_SSID", "Wifi_pass", "Wifi_Auth", "Wifi_Encrypt", "ChannelTitleName",
              "User", "Form2.HostName", "Form2.MacAddress", "Form2.CloudID"})
            QTest::newRow(field) << field << quoted << "Gate AB";
        // Port fields keep digits only, so 80, "X" : 1 becomes 801.
        for (const char* field : {"TcpPort", "UdpPort", "HttpPort", "RtspPort", "Form2.TcpPort"})
            QTest::newRow(field) << field << "80, \"X\" : 1"
                                 << "801";
        // The main bit rate keeps only the digits here, while the extra bit rate below also keeps
        // the dot.
        QTest::newRow("MainBitRate") << "MainBitRate"
                                     << "2048\", \"X\""
                                     << "2048";
        QTest::newRow("ExtraBitRate") << "ExtraBitRate"
                                      << "1.5x"
                                      << "1.5";
        for (const char* field :
             {"IP", "GateWay", "DNS1", "Wifi_IP", "StartIP", "DefaultIPAddress", "Form2.IP"})
            QTest::newRow(field) << field << "999.1.1.1"
                                 << "99.1.1.1";
        // An empty part is refused: the second dot after 78. is dropped, so 10.78..2 becomes
        // 10.78.2.
        QTest::newRow("IP empty part") << "IP"
                                       << "10.78..2"
                                       << "10.78.2";
    }

    void typedAndPastedValuesKeepTheRule() {
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(QString, kept);
        TForm1 form;
        form.show();
        // Names prefixed Form2. are looked up under the form's Form2 widget; the part after the
        // last dot is the object name.
        QWidget* owner = field.startsWith("Form2.") ? static_cast<QWidget*>(form.Form2) : &form;
        QWidget* w = owner->findChild<QWidget*>(field.section('.', -1));
        QVERIFY(w);
        auto* edit = qobject_cast<QLineEdit*>(w);
        // An editable combo box is tested through its inner line edit.
        if (auto* list = qobject_cast<QComboBox*>(w))
            edit = list->lineEdit();
        QVERIFY(edit);
        // Enabled first, since a disabled field would ignore the key clicks.
        w->setEnabled(true);
        edit->setEnabled(true);

        edit->clear();
        QTest::keyClicks(edit, typed);
        QCOMPARE(edit->text(), kept);

        // Pasting passes no key filter: the field refuses the same text whole, and takes
        // what keeps the rule.
        edit->setFocus();
        // Pasting the raw text leaves the cleared field empty, while pasting the kept text puts it
        // in whole.
        for (const QString& pasted : {typed, kept}) {
            edit->clear();
            QGuiApplication::clipboard()->setText(pasted);
            QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
            QCOMPARE(edit->text(), pasted == kept ? kept : QString());
        }
    }

    void stretchColumns() {
        // Worked example: a 600-wide table whose first four columns are 30, 20, 103 and 60 wide
        // gives 125 for each stretched column.
        QCOMPARE(TForm1::StretchColumnWidth(600, 30, 20, 103, 60), 125);
        TForm1 form;
        form.show();
        form.resize(1300, 700);
        // The columns follow once the children are laid out, after the window's own resize.
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QCoreApplication::processEvents();
        const int w = form.Table->columnWidth(4);
        // Columns 4 to 6 get equal widths, each the value the formula gives from the table width
        // and the first four column widths.
        QCOMPARE(form.Table->columnWidth(5), w);
        QCOMPARE(form.Table->columnWidth(6), w);
        QCOMPARE(w, TForm1::StretchColumnWidth(
                        form.Table->width(), form.Table->columnWidth(0), form.Table->columnWidth(1),
                        form.Table->columnWidth(2), form.Table->columnWidth(3)));

        // A run's results take room from those three columns, also after a resize; the next
        // search, which clears the results, gives it back.
        TableString entry;
        // A minimal entry, enough for one row to appear in the table.
        entry.NetWork_NetCommon_udp = "{ \"HostIP\" : \"0x0A01A8C0\", \"TCPPort\" : 34567 }";
        form.TableStrings->Append(entry);
        const QString text(60, u'x');
        // A 60-character result for row 0 makes the result column visible and wide.
        form.TableStrings->SetResult(0, {text, 100, QDateTime::currentDateTime()});
        QVERIFY(!form.Table->isColumnHidden(DeviceListModel::Result));
        form.resize(1250, 700);
        QCoreApplication::processEvents();
        // After the narrower resize, the result column holds more than 200 pixels, and column 4
        // has shrunk below its earlier width.
        const int result = form.Table->columnWidth(DeviceListModel::Result);
        QVERIFY2(result > 200, qPrintable(QString::number(result)));
        QVERIFY(form.Table->columnWidth(4) < w);
        form.resize(1300, 700);
        QCoreApplication::processEvents();
        // Widening again does not shrink the result column.
        QVERIFY(form.Table->columnWidth(DeviceListModel::Result) >= result);
        // Each of the three keeps what its texts need and gets the same share of the rest.
        const QAbstractItemView* view = form.Table;
        // Width a column has beyond what it needs, where the need is the larger of its header's
        // hint and its cells' hint.
        const auto extra = [&](int c) {
            return form.Table->columnWidth(c) -
                   qMax(form.Table->horizontalHeader()->sectionSizeHint(c),
                        view->sizeHintForColumn(c));
        };
        QVERIFY(extra(4) >= 0);
        QCOMPARE(extra(5), extra(4));
        QCOMPARE(extra(6), extra(4));
        QVERIFY(form.Table->columnWidth(4) < w);
        // Clearing the results hides the column, and the three columns return to the formula
        // width.
        form.TableStrings->ClearResults();
        QVERIFY(form.Table->isColumnHidden(DeviceListModel::Result));
        const int back = TForm1::StretchColumnWidth(
            form.Table->width(), form.Table->columnWidth(0), form.Table->columnWidth(1),
            form.Table->columnWidth(2), form.Table->columnWidth(3));
        for (int c = 4; c <= 6; ++c)
            QCOMPARE(form.Table->columnWidth(c), back);
    }

    void desktopActionsGoThroughPrompts() {
        FakePrompts fake;
        TForm1 form;
        // Both actions go through prompts and are recorded in order: first the temporary home
        // folder, then HomePageUrl.
        QTest::mouseClick(form.OpenDirButton, Qt::LeftButton);
        form.GoHomeClick();
        QCOMPARE(fake.opened, QStringList({home.path(), QString::fromLatin1(HomePageUrl)}));
    }

    // Status panel 1 shows a whole session id, its last digit clear of the edge.
    void sessionIdPanelShowsTheWholeId() {
        TForm1 f;
        f.show();
        auto* panel = f.findChild<QLabel*>("StatusBar1Panel1");
        QVERIFY(panel);
        for (const char* id : {"0x00000000", "0xFFFFFFFF", "0x8D8D8D8D"}) {
            // Each id must fit the label's preferred width within its actual width, so no digit is
            // cut.
            f.SetPanelText(TForm1::Panel::SessionId, id);
            QVERIFY2(panel->sizeHint().width() <= panel->width(),
                     qPrintable(QString("%1: %2 > %3")
                                    .arg(id)
                                    .arg(panel->sizeHint().width())
                                    .arg(panel->width())));
        }
        QVERIFY(panel->width() >= 80);
    }

    // The bulk password question, as the real message box shows it: no caption of its own.
    void bulkPasswordQuestionHasAnEmptyCaption() {
        TForm1 f;
        f.show();
        // One checked row, so the bulk password change asks about one device.
        f.TableStrings->Append(TableString{}, DeviceRow{"127.0.0.250", "9", "", "", "Cam1"});
        f.TableStrings->SetAllChecked(true);
        f.Password->setText("old");
        f.NewPassword->setText("new");
        QString caption = "(not shown)";
        QString text;
        // The question box is modal, so the mouse click below blocks until it closes. This timer
        // polls for the box, records its title and text, and presses Cancel to release it.
        QTimer answer;
        answer.setInterval(20);
        connect(&answer, &QTimer::timeout, this, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box)
                return;
            answer.stop();
            caption = box->windowTitle();
            text = box->text();
            for (QAbstractButton* b : box->buttons())
                if (b->text() == "Cancel")
                    b->click();
        });
        answer.start();
        // Returns only after the timer has cancelled the box.
        QTest::mouseClick(f.ChangePassButton, Qt::LeftButton);
        QCOMPARE(text, QString("Сменить пароль 1 устройств?"));
        // The caption starts as "(not shown)", so an empty result proves the box was seen and had
        // no title.
        QCOMPARE(caption, QString());
    }
};

QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
