/*
 * Changes a device's network settings by UDP broadcast from the window and checks the outcome on
 * both sides. The scan helper must run first: it finds the simulated devices with a one-request
 * search and opens the page whose Save button sends the change. savesByBroadcast checks a saved
 * change and then a refused one, and noAnswer checks what happens when the device stays silent.
 * Each checks the window's table, prompts, status panel and log, and the state of the simulated
 * device.
 */
#include "DevsimTestSupport.h"
#include "FakePrompts.h"
#include "ProgramAddress.h"
#include "Simulator.h"
#include "discovery/DeviceListModel.h"
#include "protocol/JsonText.h"
#include "protocol/PasswordHash.h"
#include "ui/DeviceGrid.h"
#include "ui/Unit1.h"
#include "ui/Widgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

class TestUdpSave : public QObject {
    Q_OBJECT
    QTemporaryDir home;

    // A window that found the simulated devices by a search, Network page shown.
    void scan(TForm1& f) {
        f.show();
        UseProgramAddress(f);
        // One request is enough to find the device, and it keeps the search short.
        f.EditUDPSearchCount->setText("1");
        QTest::mouseClick(f.ScanButton, Qt::LeftButton);
        // The search ends when TimerUDP stops; up to 10 s is allowed.
        QTRY_VERIFY_WITH_TIMEOUT(!f.TimerUDP->isActive(), 10000);
        f.PageControl1->setCurrentWidget(f.TabSheet3);
    }

private slots:
    void initTestCase() {
        if (!devsim::InPrivateNetworkNamespace())
            QFAIL("run me inside scripts/netns-run: I broadcast");
        qputenv("TORVIN_LQ_HOME", home.path().toLocal8Bit());
    }

    void savesByBroadcast() {
        devsim::Simulator sim;
        const int d = AddDevice(sim, "camera,ip=10.78.0.6,name=Ворота,pass=pw");
        VERIFY_STARTS(sim);
        FakePrompts fake;
        TForm1 f;
        scan(f);
        QCOMPARE(f.Table->rowCount(), 1);
        // Save is enabled only after a search has filled the table.
        QVERIFY(f.SaveParamButton->isEnabled());
        f.Password->setText("pw");
        f.HostName->setText("Въезд");
        f.IP->setText("10.78.0.16");
        f.LogEnable->setChecked(true);
        // The click blocks until the reply arrives, so the results can be checked right after it.
        QTest::mouseClick(f.SaveParamButton, Qt::LeftButton);
        QVERIFY2(fake.Texts().isEmpty(), qPrintable(fake.Texts().join('|')));
        QCOMPARE(f.PanelText(3), QString("Настройки успешно сохранены"));
        QCOMPARE(f.CellText(2, 1), QString("10.78.0.16"));
        QCOMPARE(f.CellText(6, 1), QString("Въезд"));
        // The stored UDP JSON for the row must carry the new HostName, not just the visible cell.
        QCOMPARE(JsonField(f.TableStrings->Entry(0).NetWork_NetCommon_udp, "", "", "HostName", ""),
                 QString("Въезд"));
        // The simulated device moves to its new address asynchronously, so this is retried until
        // it does.
        QTRY_COMPARE(sim.device(d).address().toString(), QString("10.78.0.16"));
        QVERIFY(sim.device(d).section("NetWork.NetCommon").contains("Въезд"));
        QVERIFY(f.LogMemo1->toPlainText().contains(" - [ UDP ] - Принято: "));
        // The log must not contain the hashed password as sent in the request.
        QVERIFY(!f.LogMemo1->toPlainText().contains("\"Password\" : \"" + PasswordHash("pw")));

        // A wrong password: the device's refusal.
        fake.shown.clear();
        f.Password->setText("nope");
        f.HostName->setText("x");
        QTest::mouseClick(f.SaveParamButton, Qt::LeftButton);
        // A wrong password yields only the device's refusal text, and the row keeps its saved
        // name.
        QCOMPARE(fake.Texts(), QStringList({"Ошибка имени пользователя и пароля"}));
        QCOMPARE(f.CellText(6, 1), QString("Въезд"));
    }

    void noAnswer() {
        devsim::Simulator sim;
        const int d = AddDevice(sim, "camera,ip=10.78.0.7");
        VERIFY_STARTS(sim);
        FakePrompts fake;
        TForm1 f;
        scan(f);
        // From here on the device ignores AddressChange, so the save gets no reply.
        sim.device(d).setFaults(FaultsOf("silent=AddressChange"));
        const QString before = f.TableStrings->Entry(0).NetWork_NetCommon_udp;
        f.HostName->setText("changed");
        QElapsedTimer t;
        t.start();
        QTest::mouseClick(f.SaveParamButton, Qt::LeftButton);
        // The click blocks for the whole wait for a reply, about 3 s, before the prompt appears.
        QVERIFY(t.elapsed() >= 2800);
        QCOMPARE(fake.Texts(), QStringList({"UDP ответ не получен"}));
        // On no reply the stored entry stays as it was, the panel stays empty, and HostName is put
        // back to the stored name.
        QCOMPARE(f.TableStrings->Entry(0).NetWork_NetCommon_udp, before);
        QCOMPARE(f.PanelText(3), QString());
        QCOMPARE(f.HostName->text(), JsonField(before, "", "", "HostName", ""));
    }
};

QTEST_MAIN(TestUdpSave)
#include "tst_udpsave.moc"
