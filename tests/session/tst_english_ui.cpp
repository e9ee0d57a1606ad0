// The window in English against simulated devices on loopback: the texts the window makes
// itself and the ones the core gives it come out of the English translation, while what the
// devices send stays as they send it.
#include "ResultColumn.h"
#include "SessionFixture.h"
#include "discovery/DeviceListModel.h"
#include "ui/Language.h"

#include <QLineEdit>
#include <QTemporaryDir>

class TestEnglishUi : public QObject {
    Q_OBJECT
    QTemporaryDir home;

private slots:
    void initTestCase() {
        qputenv("TORVIN_LQ_HOME", home.path().toLocal8Bit());
        QVERIFY(ProgramLanguage::Install(QString::fromLatin1(ProgramLanguage::English)));
        QCOMPARE(ProgramLanguage::Running(), QString::fromLatin1(ProgramLanguage::English));
    }

    // A password change over three ticked devices, one of which never answers: the
    // question, the summary and the result column.
    void bulkRunSummaryAndResultColumn() {
        devsim::Simulator sim;
        const int a = AddDevice(sim, "camera,ip=127.0.0.180,tcp=0,pass=old");
        const int c = AddDevice(sim, "camera,ip=127.0.0.181,tcp=0,pass=old");
        VERIFY_STARTS(sim);
        FakePrompts fake;
        TForm1 f;
        f.show();
        ListDevice(f, sim, a);
        TableString silent;
        silent.NetWork_NetCommon_udp =
            QStringLiteral("\"NetWork.NetCommon\" : { \"GateWay\" : \"0x0100007F\", "
                           "\"HostIP\" : \"%1\", \"TCPPort\" : 9 }")
                .arg(IPToHex("127.0.0.189"));
        f.TableStrings->Append(silent);
        ListDevice(f, sim, c);
        f.SelectAllClick();
        f.Password->setText("old");
        f.NewPassword->setText("new");
        fake.questionAnswers << 0 << 0; // go ahead; go on after the silent device
        QTest::mouseClick(f.ChangePassButton, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!f.BulkRunning(), 20000);

        QCOMPARE(fake.Texts(), QStringList({"Change the password of 3 devices?",
                                            "The device does not answer, go on?",
                                            "Devices selected: 3\rSucceeded: 2\rErrors found: 1\r"
                                            "127.0.0.189: 9 - The device does not answer"}));
        QCOMPARE(ResultColumn(*f.TableStrings),
                 QStringList({"ok Password changed", "failed The device does not answer",
                              "ok Password changed"}));
        QVERIFY(!f.Table->isColumnHidden(DeviceListModel::Result));
        QCOMPARE(f.PanelText(0), QString("Disconnected"));
    }

    // The session's status while logged in, and the box when the device vanishes.
    void sessionStatusAndExchangeError() {
        devsim::Simulator sim;
        const int d = AddDevice(sim, "camera,ip=127.0.0.182,tcp=0");
        VERIFY_STARTS(sim);
        FakePrompts fake;
        TForm1 f;
        OpenSession(f, sim, d, f.TabSheet6);
        QCOMPARE(f.PanelText(0),
                 "Connected 127.0.0.182:" + QString::number(sim.device(d).tcpPort()));
        // The device's own texts are not translated.
        QCOMPARE(f.findChild<QLineEdit*>("DeviceType")->text(), QString("IPC"));
        sim.stop();
        QTRY_VERIFY_WITH_TIMEOUT(!f.SessionOpen(), 5000);
        QTRY_COMPARE(fake.Texts(), QStringList({"Exchange error!"}));
        QCOMPARE(f.PanelText(0), QString("Disconnected"));
    }
};

QTEST_MAIN(TestEnglishUi)
#include "tst_english_ui.moc"
