// The device operations of single and bulk runs against simulated devices on loopback.
#include "DevsimTestSupport.h"
#include "Simulator.h"
#include "maintenance/DeviceRun.h"
#include "maintenance/Maintenance.h"
#include "maintenance/Renumber.h"
#include "protocol/JsonText.h"
#include "protocol/PasswordHash.h"
#include "protocol/RetText.h"

#include <QTcpSocket>
#include <QTest>

namespace {

DeviceTarget TargetOf(devsim::Simulator& sim, int d) {
    // The address and port come from the simulator's device rather than being written into the
    // test.
    return {sim.device(d).address().toString(), sim.device(d).tcpPort()};
}

DeviceLogin Login(const QString& password, int readTimeoutMs = 3000) {
    // The user is admin with a 3000 ms connect time-out. Tests lower the read time-out where a
    // device stays silent, so NoAnswer comes quickly.
    return {QStringLiteral("admin"), password, 3000, readTimeoutMs};
}

// Logs in, runs `op` and closes again.
DeviceOutcome Run(devsim::Simulator& sim, int d, const DeviceLogin& login,
                  const std::function<OpResult(DeviceSession&)>& op) {
    DeviceSession s;
    // The session lives only in this call and is disconnected after the outcome has been taken
    // from it.
    const DeviceOutcome o = RunOnDevice(s, TargetOf(sim, d), login, op);
    s.Disconnect();
    return o;
}

QString Member(const QString& text, const char* key) {
    // Reads one key from the OPDefaultConfig object inside a reset request text.
    return JsonField(text, "OPDefaultConfig", "", key, "");
}

} // namespace

// Lets DeviceOutcome::Stage be a QTest data column.
Q_DECLARE_METATYPE(DeviceOutcome::Stage)

class TestMaintenance : public QObject {
    Q_OBJECT

private slots:
    void resetGroupsAndRequest() {
        // The argument changes the list: 4 gives 8 groups, while 1 gives 10, whose last two are
        // compression and camera settings.
        QCOMPARE(ResetGroupsFor(4).size(), 8);
        QCOMPARE(ResetGroupsFor(1).size(), 10);
        QCOMPARE(QString::fromUtf8(ResetGroupsFor(1)[8].caption), QString("Компрессия"));
        QCOMPARE(QString::fromUtf8(ResetGroupsFor(1)[9].caption), QString("Настройки камеры"));

        const QString general = FactoryResetText({ResetGroup::General}, "0x00000007");
        // All eleven keys appear in alphabetical order. Only the chosen groups are true, and the
        // session id goes at the end.
        QCOMPARE(general,
                 QString("{ \"Name\" : \"OPDefaultConfig\", \"OPDefaultConfig\" : { "
                         "\"Account\" : false, \"Alarm\" : false, \"CameraPARAM\" : false, "
                         "\"CommPtz\" : false, \"Encode\" : false, \"Factory\" : false, "
                         "\"General\" : true, \"NetCommon\" : false, \"NetServer\" : false, "
                         "\"Preview\" : false, \"Record\" : false }, \"SessionID\" : "
                         "\"0x00000007\" }"));
        const QString all = FactoryResetText(
            {ResetGroup::General, ResetGroup::Account, ResetGroup::NetCommon, ResetGroup::NetServer,
             ResetGroup::Alarm, ResetGroup::Record, ResetGroup::Preview, ResetGroup::CommPtz,
             ResetGroup::Encode, ResetGroup::CameraPARAM},
            "0x00000007");
        // Choosing all ten groups still leaves Factory false, since it is none of the ResetGroup
        // values passed.
        QCOMPARE(all.count("true"), 10);
        QCOMPARE(Member(all, "Factory"), QString("false"));
    }

    void resetWaitsForReply_data() {
        QTest::addColumn<bool>("network");
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("waits");
        // A reset that includes NetCommon does not wait for a reply unless the device is already
        // at 192.168.1.10. Without NetCommon it always waits.
        QTest::newRow("network elsewhere") << true << "192.168.1.20" << false;
        QTest::newRow("network at the factory address") << true << "192.168.1.10" << true;
        QTest::newRow("other groups") << false << "192.168.1.20" << true;
    }
    void resetWaitsForReply() {
        QFETCH(bool, network);
        QFETCH(QString, address);
        QList<ResetGroup> groups = {ResetGroup::General};
        if (network)
            groups << ResetGroup::NetCommon;
        QFETCH(bool, waits);
        QCOMPARE(ResetWaitsForReply(groups, address), waits);
    }

    void passwordChangeOnOneDevice_data() {
        QTest::addColumn<QString>("faults");
        QTest::addColumn<QString>("oldPassword");
        QTest::addColumn<DeviceOutcome::Stage>("stage");
        QTest::addColumn<QString>("ret");
        QTest::addColumn<QString>("text");
        QTest::newRow("done") << ""
                              << "old" << DeviceOutcome::Done << "100"
                              << "Пароль успешно изменен";
        // A wrong password stops at login with the device's code 106. ChangePassword is then never
        // sent.
        QTest::newRow("login refused")
            << ""
            << "wrong" << DeviceOutcome::LoginRefused << "106" << RetText(106);
        QTest::newRow("change refused") << "refuse=ChangePassword:107"
                                        << "old" << DeviceOutcome::Refused << "107" << RetText(107);
        // Silent rows have an empty ret: no code came, only the no-answer text.
        QTest::newRow("change unanswered")
            << "silent=ChangePassword"
            << "old" << DeviceOutcome::NoAnswer << "" << NoAnswerText();
        QTest::newRow("login unanswered")
            << "silent=Login"
            << "old" << DeviceOutcome::NoAnswer << "" << NoAnswerText();
    }
    void passwordChangeOnOneDevice() {
        QFETCH(QString, faults);
        QFETCH(QString, oldPassword);
        QFETCH(DeviceOutcome::Stage, stage);
        devsim::Simulator sim;
        const int d = AddDevice(sim, "camera,ip=127.0.0.150,tcp=0,pass=old");
        sim.device(d).setFaults(FaultsOf(faults));
        VERIFY_STARTS(sim);
        // A 300 ms read time-out keeps the silent rows short.
        const DeviceOutcome o = Run(sim, d, Login(oldPassword, 300), [&](DeviceSession& s) {
            return ChangePassword(s, "admin", oldPassword, "new");
        });
        QCOMPARE(o.stage, stage);
        QFETCH(QString, ret);
        QCOMPARE(o.ret, ret);
        QFETCH(QString, text);
        QCOMPARE(o.text, text);
        QVERIFY(o.time.isValid());
        // The stored hash changes only when the run reached Done. Every failure leaves the old
        // password in place.
        QCOMPARE(sim.device(d).passwordHash(),
                 PasswordHash(stage == DeviceOutcome::Done ? "new" : "old"));
    }

    void unreachableDeviceGivesNoAnswer() {
        // A loopback address nobody listens on refuses the connection at once.
        DeviceSession s;
        const DeviceOutcome o =
            RunOnDevice(s, {"127.0.0.151", 9}, Login(""), [](DeviceSession&) -> OpResult {
                return {"100", ""};
            });
        QCOMPARE(o.stage, DeviceOutcome::NoAnswer);
        QCOMPARE(o.text, NoAnswerText());
        // No code is present in a NoAnswer outcome.
        QVERIFY(!o.RetCode());
    }

    // The simulator's side: a rebooted device goes away for its pause; a reset takes the
    // chosen groups back to what the device started with.
    void simulatedRebootAndReset() {
        devsim::Simulator sim;
        // reboot=300 sets how long the device stays away after a reboot.
        const int d = AddDevice(sim, "camera,ip=127.0.0.156,tcp=0,pass=pw,reboot=300");
        VERIFY_STARTS(sim);
        // The original location is kept so the reset can be checked to restore it after the change
        // to NTSC.
        const QString location = sim.device(d).section("General.Location");
        QVERIFY(sim.device(d).setSection("General.Location", "{ \"VideoFormat\" : \"NTSC\" }"));
        const DeviceOutcome changed = Run(sim, d, Login("pw"), [](DeviceSession& s) {
            return ChangePassword(s, "admin", "pw", "other");
        });
        QVERIFY(changed.ok());
        // Login uses "other", the password set just before. Resetting Account below brings back
        // "pw".
        const DeviceOutcome reset = Run(sim, d, Login("other"), [](DeviceSession& s) {
            return FactoryReset(s, {ResetGroup::General, ResetGroup::Account}, "127.0.0.156");
        });
        QCOMPARE(reset.text, QString("Настройки сброшены"));
        // The groups are listed alphabetically, although General was passed first.
        QCOMPARE(sim.device(d).lastReset(), QStringList({"Account", "General"}));
        QCOMPARE(sim.device(d).section("General.Location"), location);
        QCOMPARE(sim.device(d).passwordHash(), PasswordHash("pw"));

        const DeviceOutcome reboot =
            Run(sim, d, Login("pw"), [](DeviceSession& s) { return Reboot(s); });
        QCOMPARE(reboot.text, QString("Устройство перезагружено"));
        QCOMPARE(sim.device(d).reboots(), 1);
        // Each probe waits 200 ms for a connection. The device must first stop answering within 2
        // s, then answer again within 5 s.
        auto answers = [&] {
            QTcpSocket probe;
            probe.connectToHost(sim.device(d).address(), sim.device(d).tcpPort());
            return probe.waitForConnected(200);
        };
        QTRY_VERIFY_WITH_TIMEOUT(!answers(), 2000);
        QTRY_VERIFY_WITH_TIMEOUT(answers(), 5000);
    }

    void renumberPlan_data() {
        QTest::addColumn<QString>("start");
        QTest::addColumn<int>("selected");
        QTest::addColumn<int>("skipped");
        QTest::addColumn<QString>("mask");
        QTest::addColumn<QString>("last");
        QTest::addColumn<QString>("refusal");
        const QString range = "IP выходит за диапазон";
        // Three devices from .100 end at .102. With four selected and one skipped, three addresses
        // are still used, so the last is again .102.
        QTest::newRow("three") << "192.168.1.100" << 3 << 0 << "255.255.255.0"
                               << "192.168.1.102"
                               << "";
        QTest::newRow("one hand-added of four") << "192.168.1.100" << 4 << 1 << "255.255.255.0"
                                                << "192.168.1.102"
                                                << "";
        QTest::newRow("to .255") << "192.168.1.253" << 3 << 0 << "255.255.255.0"
                                 << "192.168.1.255"
                                 << "";
        // .254, .255 and .256: the third address does not fit, so last is empty and the range
        // refusal is given.
        QTest::newRow("past .255") << "192.168.1.254" << 3 << 0 << "255.255.255.0"
                                   << "" << range;
        QTest::newRow("no start") << "" << 3 << 0 << "255.255.255.0"
                                  << "" << range;
        QTest::newRow("no mask") << "192.168.1.100" << 3 << 0 << "0.0.0.0"
                                 << "192.168.1.102"
                                 << "Отсутсвует маска или шлюз";
    }
    void renumberPlan() {
        QFETCH(QString, start);
        QFETCH(int, selected);
        QFETCH(int, skipped);
        QFETCH(QString, mask);
        // The gateway is fixed here, so only start, mask and counts vary between rows.
        const Renumber::Plan p = Renumber::MakePlan(start, mask, "192.168.1.1", selected, skipped);
        QFETCH(QString, last);
        QCOMPARE(p.last, last);
        QFETCH(QString, refusal);
        QCOMPARE(Renumber::PlanRefusal(p), refusal);
    }

    // A mask or gateway left empty (a row added by hand) or no address: refused before
    // anything is sent, with the field named.
    void renumberPlanNamesTheField_data() {
        QTest::addColumn<QString>("mask");
        QTest::addColumn<QString>("gateway");
        QTest::addColumn<QString>("refusal");
        // The mask is checked before the gateway, so when both are empty only the mask is named.
        QTest::newRow("both empty") << ""
                                    << ""
                                    << "Не указана маска (поле Submask пусто)";
        QTest::newRow("gateway empty") << "255.255.255.0"
                                       << ""
                                       << "Не указан шлюз (поле GateWay пусто)";
        QTest::newRow("mask no address") << "255.255"
                                         << "192.168.1.1"
                                         << "Неверная маска: «255.255»";
        QTest::newRow("gateway no address") << "255.255.255.0"
                                            << "gw"
                                            << "Неверный шлюз: «gw»";
    }
    void renumberPlanNamesTheField() {
        QFETCH(QString, mask);
        QFETCH(QString, gateway);
        QFETCH(QString, refusal);
        // Start and counts are valid here, so any refusal comes from the mask or gateway alone.
        QCOMPARE(Renumber::PlanRefusal(Renumber::MakePlan("192.168.1.100", mask, gateway, 3, 0)),
                 refusal);
    }

    void renumberQuestionAndText() {
        const Renumber::Plan p =
            Renumber::MakePlan("192.168.1.100", "255.255.255.0", "192.168.1.1", 4, 1);
        // Lines are separated by a bare \r. The count is all selected devices, while the range
        // covers only those not skipped.
        QCOMPARE(Renumber::Question(p),
                 QString("Автонумеровать 4 устройств?\rБудет пропущено: 1\rIP диапазон: "
                         "192.168.1.100 - 192.168.1.102\rМаска: 255.255.255.0\rШлюз: "
                         "192.168.1.1"));
        // Addresses are hex with the first octet in the lowest byte. For example, 0x0101A8C0 is
        // C0.A8.01.01, that is 192.168.1.1.
        const QString entry = "\"NetWork.NetCommon\" : { \"GateWay\" : \"0x0101A8C0\", "
                              "\"HostIP\" : \"0x0A01A8C0\", \"HostName\" : \"Вход\", "
                              "\"Submask\" : \"0x00FFFFFF\", \"TCPPort\" : 34567 }";
        const Renumber::Plan moved =
            Renumber::MakePlan("10.78.0.100", "255.255.0.0", "10.78.0.254", 1, 0);
        QCOMPARE(Renumber::ChangedText(entry, "10.78.0.100", moved),
                 QString("\"NetWork.NetCommon\" : { \"GateWay\" : \"0xFE004E0A\", "
                         "\"HostIP\" : \"0x64004E0A\", \"HostName\" : \"Вход\", "
                         "\"Submask\" : \"0x0000FFFF\", \"TCPPort\" : 34567 }"));
    }

    void summaries() {
        RunSummary s;
        s.selected = 3;
        s.done = 2;
        // Each error adds a line in the form "address: port - text" to the password summary.
        s.AddError({"10.78.0.3", 34567}, NoAnswerText());
        QCOMPARE(s.PasswordText(),
                 QString("Выбрано устройств: 3\rВыполнено успешно: 2\rОбнаружены ошибки: 1"
                         "\r10.78.0.3: 34567 - Устройство не отвечает"));
        s.skipped = 1;
        // The renumber summary adds a skipped line and gives the error count without the error
        // lines.
        QCOMPARE(s.RenumberText(), QString("Выбрано устройств: 3\rПропущено: 1\rВыполнено "
                                           "успешно: 2\rОбнаружены ошибки: 1"));
    }
};

QTEST_GUILESS_MAIN(TestMaintenance)
#include "tst_maintenance.moc"
