// Bulk renumbering by broadcast, in the window and on the command line, against simulated
// devices on the private test network.
#include "DevsimTestSupport.h"
#include "FakePrompts.h"
#include "ProgramAddress.h"
#include "ResultColumn.h"
#include "Simulator.h"
#include "discovery/DeviceList.h"
#include "discovery/DeviceListModel.h"
#include "discovery/ListFile.h"
#include "protocol/JsonText.h"
#include "protocol/RetText.h"
#include "ui/DeviceGrid.h"
#include "ui/Unit1.h"
#include "ui/Widgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

// Cameras at 10.78.0.11 to .13.
QList<int> ThreeCameras(devsim::Simulator& sim) {
    // Indices come back in address order, so d[0], d[1] and d[2] are the devices at .11, .12 and
    // .13 throughout the tests.
    QList<int> d;
    for (int i = 11; i <= 13; ++i)
        d << AddDevice(sim, QString("camera,ip=10.78.0.%1").arg(i));
    return d;
}

// Table rows are read from 1 to rowCount inclusive, the same numbering CellText uses, with column
// 2 holding the address, so the list follows the table's top-to-bottom order.
QStringList Addresses(TForm1& f) {
    QStringList out;
    for (int r = 1; r <= f.Table->rowCount(); ++r)
        out << f.CellText(2, r);
    return out;
}

// Address changes the device took for itself (every device hears every broadcast).
int AddressChanges(devsim::Simulator& sim, const QString& device) {
    // Only AddressChange entries that carry a "ret" key are counted, so zero means no such entry
    // with a return value was logged for that device.
    int n = 0;
    for (const QJsonObject& e : sim.log().entries(device))
        n += e.value("name").toString() == "AddressChange" && e.contains("ret");
    return n;
}

} // namespace

// Every test builds its own simulator, window and fake prompts, so faults and table rows do not
// carry over; only the temporary home directory set in initTestCase is shared.
class TestRenumber : public QObject {
    Q_OBJECT
    QTemporaryDir home;

    // A window that found the simulated devices by a search, every device ticked, the
    // range starting at 10.78.0.14.
    void scan(TForm1& f) {
        // Searches once and treats the first TimerUDP timeout as the end of the search, then
        // processes pending events so the replies reach the table before every row is ticked.
        f.show();
        UseProgramAddress(f);
        f.EditUDPSearchCount->setText("1");
        QSignalSpy ended(f.TimerUDP, &QTimer::timeout);
        QTest::mouseClick(f.ScanButton, Qt::LeftButton);
        QVERIFY(ended.wait(15000));
        QCoreApplication::processEvents();
        f.SelectAllClick();
        f.StartIP->setText("10.78.0.14");
    }

private slots:
    // The tests broadcast, so they stop at once outside the private namespace; TORVIN_LQ_HOME
    // points the program at the temporary directory.
    void initTestCase() {
        if (!devsim::InPrivateNetworkNamespace())
            QFAIL("run me inside scripts/netns-run: I broadcast");
        qputenv("TORVIN_LQ_HOME", home.path().toLocal8Bit());
    }

    // Four rows are ticked, but the hand-added one has no search result and is skipped, so the
    // range holds three addresses: .14 to .16 for .11 to .13, while the hand row keeps .19 and its
    // result reads "Пропущено".
    void renumbersInListOrder() {
        devsim::Simulator sim;
        const QList<int> d = ThreeCameras(sim);
        VERIFY_STARTS(sim);
        FakePrompts fake;
        TForm1 f;
        scan(f);
        QCOMPARE(Addresses(f), QStringList({"10.78.0.11", "10.78.0.12", "10.78.0.13"}));
        // A hand-added device: no search result, so it is skipped.
        TableString hand;
        hand.NetWork_NetCommon_udp = AddedEntryText("10.78.0.19", "Hand", "34567");
        hand.check = true;
        f.TableStrings->Append(hand);
        // Answers the confirmation question with its first button, which lets the run go ahead.
        fake.questionAnswers << 0;
        QTest::mouseClick(f.AutorenumButton, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!f.BulkRunning(), 60000); // the run goes on its own thread

        QCOMPARE(fake.Texts(),
                 QStringList({"Автонумеровать 4 устройств?\rБудет пропущено: 1\rIP диапазон: "
                              "10.78.0.14 - 10.78.0.16\rМаска: 255.255.255.0\rШлюз: 10.78.0.1",
                              "Выбрано устройств: 4\rПропущено: 1\rВыполнено успешно: "
                              "3\rОбнаружены ошибки: 0"}));
        QCOMPARE(fake.shown[0].caption, QString("10.78.0.11"));
        QCOMPARE(Addresses(f),
                 QStringList({"10.78.0.14", "10.78.0.15", "10.78.0.16", "10.78.0.19"}));
        QCOMPARE(ResultColumn(*f.TableStrings),
                 QStringList({"ok Новый IP: 10.78.0.14", "ok Новый IP: 10.78.0.15",
                              "ok Новый IP: 10.78.0.16", "failed Пропущено"}));
        QCOMPARE(HexToIP(KeyValue(f.TableStrings->Entry(2).NetWork_NetCommon_udp, "HostIP")),
                 QString("10.78.0.16"));
        // QTRY polls because the simulated devices change their own addresses asynchronously.
        for (int i = 0; i < 3; ++i)
            QTRY_COMPARE(sim.device(d[i]).address().toString(),
                         "10.78.0." + QString::number(14 + i));
        const QString log = f.LogMemo1->toPlainText();
        QVERIFY2(log.contains("Автонумерация: 4 устройств"), qPrintable(log));
        QVERIFY(log.contains("10.78.0.13:34567 - Новый IP: 10.78.0.16 (Ret 100)"));
        QVERIFY(log.contains("10.78.0.19:34567 - Пропущено"));
        QCOMPARE(f.PanelText(0), QString("Отключен"));
        QVERIFY(f.ScanButton->isEnabled() && f.AutorenumButton->isEnabled());

        // A new search finds them at their new addresses.
        scan(f);
        // The hand-added row does not survive a new search; only the three found devices are
        // listed.
        QCOMPARE(Addresses(f), QStringList({"10.78.0.14", "10.78.0.15", "10.78.0.16"}));
    }

    // The device at .12 never answers its AddressChange, so it keeps its address, and the address
    // it would have taken goes to the next device: .13 becomes .15.
    void silentDeviceLeavesItsAddressToTheNext() {
        devsim::Simulator sim;
        const QList<int> d = ThreeCameras(sim);
        sim.device(d[1]).setFaults(FaultsOf("silent=AddressChange"));
        VERIFY_STARTS(sim);
        FakePrompts fake;
        TForm1 f;
        scan(f);
        // While the silent device is awaited, the window handles events in its safe form.
        QStringList during;
        // After 1.5 s the run is still waiting on the silent device; the panel names the device
        // being awaited, row 2 is marked connected, and the scan, renumber and save buttons are
        // all disabled.
        QTimer::singleShot(1500, &f, [&] {
            during << f.PanelText(0) << QString::number(f.RowConnected(2))
                   << QString::number(f.ScanButton->isEnabled())
                   << QString::number(f.AutorenumButton->isEnabled())
                   << QString::number(f.SaveParamButton->isEnabled());
        });
        fake.questionAnswers << 0;
        QTest::mouseClick(f.AutorenumButton, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!f.BulkRunning(), 60000); // the run goes on its own thread
        QCOMPARE(during, QStringList({"UDP 10.78.0.12:34567", "1", "0", "0", "0"}));
        QCOMPARE(fake.Texts(), QStringList({fake.shown[0].text, "UDP ответ не получен",
                                            "Выбрано устройств: 3\rПропущено: 0\rВыполнено "
                                            "успешно: 2\rОбнаружены ошибки: 0"}));
        QCOMPARE(Addresses(f), QStringList({"10.78.0.14", "10.78.0.12", "10.78.0.15"}));
        QCOMPARE(ResultColumn(*f.TableStrings),
                 QStringList({"ok Новый IP: 10.78.0.14", "failed UDP ответ не получен",
                              "ok Новый IP: 10.78.0.15"}));
        QTRY_COMPARE(sim.device(d[2]).address().toString(), QString("10.78.0.15"));
        QCOMPARE(sim.device(d[1]).address().toString(), QString("10.78.0.12"));
    }

    // A reply addressed to another PC that refuses with 106 comes first; it must not be taken as
    // this run's answer, so no refusal prompt appears, only the confirmation and the summary.
    void replyForAnotherPcIsIgnored() {
        devsim::Simulator sim;
        const int d = AddDevice(sim, "camera,ip=10.78.0.11");
        // First an answer to another PC that refuses (106), then the device's own.
        sim.device(d).setFaults(FaultsOf("foreign-reply=106"));
        VERIFY_STARTS(sim);
        FakePrompts fake;
        TForm1 f;
        scan(f);
        // Logging is switched on before the run, so the log must contain the hardware address
        // shown in the final check.
        f.LogEnable->setChecked(true);
        fake.questionAnswers << 0;
        QTest::mouseClick(f.AutorenumButton, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!f.BulkRunning(), 60000); // the run goes on its own thread
        QCOMPARE(fake.Texts().last(), QString("Выбрано устройств: 1\rПропущено: 0\rВыполнено "
                                              "успешно: 1\rОбнаружены ошибки: 0"));
        QCOMPARE(fake.Texts().size(), 2);
        QTRY_COMPARE(sim.device(d).address().toString(), QString("10.78.0.14"));
        QVERIFY(f.LogMemo1->toPlainText().contains("02:54:4c:ff:ff:fe"));
    }

    void refusalThenCancelStops() {
        devsim::Simulator sim;
        const QList<int> d = ThreeCameras(sim);
        // The middle device refuses with 106; the second answer, 1, cancels at that prompt, so the
        // run stops there.
        sim.device(d[1]).setFaults(FaultsOf("refuse=AddressChange:106"));
        VERIFY_STARTS(sim);
        FakePrompts fake;
        TForm1 f;
        scan(f);
        fake.questionAnswers << 0 << 1; // go ahead; Cancel at the refusal
        QTest::mouseClick(f.AutorenumButton, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!f.BulkRunning(), 60000); // the run goes on its own thread
        QCOMPARE(fake.Texts(), QStringList({fake.shown[0].text, RetText(106) + ", продолжить?"}));
        QCOMPARE(fake.shown[1].caption, QString("10.78.0.12"));
        // After the cancel, .13 is never asked, keeps its address and shows "-" as its result,
        // while .11 has already moved to .14.
        QCOMPARE(AddressChanges(sim, "10.78.0.13"), 0);
        QCOMPARE(Addresses(f), QStringList({"10.78.0.14", "10.78.0.12", "10.78.0.13"}));
        QCOMPARE(ResultColumn(*f.TableStrings),
                 QStringList({"ok Новый IP: 10.78.0.14", "failed " + RetText(106), "-"}));
        QCOMPARE(f.PanelText(0), QString("Отключен"));
        QVERIFY(f.AutorenumButton->isEnabled());
    }

    void refusedBeforeAnythingIsSent() {
        devsim::Simulator sim;
        ThreeCameras(sim);
        VERIFY_STARTS(sim);
        FakePrompts fake;
        TForm1 f;
        scan(f);
        f.StartIP->setText("10.78.0.254");
        f.AutorenumButtonClick();
        f.StartIP->setText("10.78.0.14");
        f.GateWay->setText("0.0.0.0");
        f.AutorenumButtonClick();
        // A row added by hand shows no mask and no gateway.
        f.Submask->setText("");
        f.GateWay->setText("");
        f.AutorenumButtonClick();
        f.CancelAllClick();
        f.AutorenumButtonClick();
        QCOMPARE(fake.Texts(),
                 QStringList({"IP выходит за диапазон", "Отсутсвует маска или шлюз",
                              "Не указана маска (поле Submask пусто)", "Устройство не выбрано"}));
        // None of the four refusals may reach a device, so no AddressChange with a return value is
        // logged for any of them.
        for (int i = 11; i <= 13; ++i)
            QCOMPARE(AddressChanges(sim, "10.78.0." + QString::number(i)), 0);
    }

    // The command line reads a CSV list of the three devices instead of searching; the middle one
    // stays silent as in the window test.
    void commandLineAgreesWithTheSummary() {
        devsim::Simulator sim;
        const QList<int> d = ThreeCameras(sim);
        sim.device(d[1]).setFaults(FaultsOf("silent=AddressChange"));
        VERIFY_STARTS(sim);
        QList<DeviceRow> rows;
        for (int i : d)
            rows << DeviceRow{sim.device(i).address().toString(), "34567",
                              sim.device(i).setup().mac, "", ""};
        const QString list = home.filePath("renumber.csv");
        QVERIFY_THROWS_NO_EXCEPTION(ListFile::Write(list, rows));

        // On a timeout the lambda returns an empty string and leaves status as it was, so the next
        // comparison sees its old value.
        auto run = [&](const QStringList& args, int* status) {
            QProcess cli;
            cli.start(CLI_PROGRAM,
                      QStringList{"renumber", "--local", ProgramAddress, "--list", list} + args);
            if (!cli.waitForFinished(30000))
                return QString();
            *status = cli.exitCode();
            return QString::fromUtf8(cli.readAllStandardOutput());
        };
        // Without --yes the tool exits with 2; with --yes but --parallel 2 it also exits with 2,
        // and in neither case does .11 get an AddressChange.
        int status = -1;
        run({"--start", "10.78.0.14"}, &status);
        QCOMPARE(status, 2); // no --yes
        run({"--start", "10.78.0.14", "--yes", "--parallel", "2"}, &status);
        QCOMPARE(status, 2);
        QCOMPARE(AddressChanges(sim, "10.78.0.11"), 0);

        const QString out =
            run({"--start", "10.78.0.14", "--yes", "--verify", "--format", "json"}, &status);
        // One failed device among three gives exit status 3, with one JSON line per device in list
        // order.
        QCOMPARE(status, 3);
        const QStringList lines = out.split('\n', Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 3);
        QStringList seen;
        for (const QString& line : lines) {
            const QJsonObject o = QJsonDocument::fromJson(line.toUtf8()).object();
            // Each line is flattened to pipe-joined fields: a null ret shows as "null" and an
            // absent "verified" key as "-", which tells the failed row from the verified ones.
            seen << QStringList{o["address"].toString(),
                                QString::number(o["port"].toInt()),
                                o["ok"].toBool() ? "ok" : "failed",
                                o["ret"].isNull() ? "null" : QString::number(o["ret"].toInt()),
                                o["text"].toString(),
                                o["newAddress"].toString(),
                                o["verified"].isUndefined()
                                    ? "-"
                                    : QString::number(o["verified"].toBool())}
                        .join('|');
        }
        QCOMPARE(seen, QStringList({"10.78.0.11|34567|ok|100|Новый IP: 10.78.0.14|10.78.0.14|1",
                                    "10.78.0.12|34567|failed|null|UDP ответ не получен||-",
                                    "10.78.0.13|34567|ok|100|Новый IP: 10.78.0.15|10.78.0.15|1"}));
        QCOMPARE(sim.device(d[2]).address().toString(), QString("10.78.0.15"));
    }
};

QTEST_MAIN(TestRenumber)
#include "tst_renumber.moc"
