// The window's settings templates: captured from the connected camera, the ticked devices
// audited (result column, differences on a double click) and the template applied.
#include "ResultColumn.h"
#include "SessionFixture.h"
#include "templates/SettingsTemplate.h"

#include <QAction>
#include <QLineEdit>
#include <QTemporaryDir>

// A single scenario runs over a simulator with two cameras, a and b. Each form keeps its settings
// under a temporary home, set through TORVIN_LQ_HOME before any form is built.
class TestTemplatesUi : public QObject {
    Q_OBJECT
    QTemporaryDir home;

    // Audit and apply run in the background. Their prompts and result column are read only after
    // BulkRunning turns false, waiting up to 20 seconds.
    static void WaitForRun(TForm1& f) { QTRY_VERIFY_WITH_TIMEOUT(!f.BulkRunning(), 20000); }

private slots:
    void initTestCase() { qputenv("TORVIN_LQ_HOME", home.path().toLocal8Bit()); }

    void captureAuditApply() {
        devsim::Simulator sim;
        const int a = AddDevice(sim, "camera,ip=127.0.0.197,tcp=0");
        const int b = AddDevice(sim, "camera,ip=127.0.0.198,tcp=0");
        VERIFY_STARTS(sim);
        // Device b's parameter section gets two keys changed. The check makes sure both
        // replacements took effect, because the later counts of 2 differing keys rest on it.
        const QString param = sim.device(b).section("Camera.Param.[0]");
        QString changed = param;
        changed.replace("\"AeSensitivity\" : 5", "\"AeSensitivity\" : 2");
        changed.replace("\"DncThr\" : 30", "\"DncThr\" : 40");
        QVERIFY(changed != param && sim.device(b).setSection("Camera.Param.[0]", changed));

        FakePrompts fake;
        // Counts the prompt texts already compared, so each call to shown returns only the new
        // ones.
        qsizetype seen = 0;
        // The texts shown since the last look.
        const auto shown = [&] {
            const QStringList texts = fake.Texts().mid(seen);
            seen += texts.size();
            return texts;
        };
        TForm1 f;
        // Without a session there is nothing to capture from.
        f.TemplateCapture->trigger();
        QCOMPARE(shown(), QStringList({"Нет подключения к устройству"}));

        // Capturing from device a means the template holds a's values, 5 and 30.
        OpenSession(f, sim, a, f.TabSheet1);
        const QString file = home.filePath("site.json");
        // Each file dialog takes the next queued path. Capture, audit and each apply ask once.
        fake.fileAnswers << file;
        f.TemplateCapture->trigger();
        QCOMPARE(ReadTemplate(file).kind, QString("camera"));
        QCOMPARE(f.TemplateFile, file);
        DoubleClick(f); // the session ends
        QVERIFY(!f.SessionOpen());

        // Device b becomes row 1 and device a stays row 0, so the results read a first.
        ListDevice(f, sim, b);
        f.TableStrings->SetAllChecked(true);
        fake.fileAnswers << file;
        f.TemplateAudit->trigger();
        WaitForRun(f);
        // Both ticked devices are audited: a matches the template it was captured from, and b
        // differs in the two changed keys.
        QCOMPARE(shown(), QStringList({"Выбрано устройств: 2\rКак в шаблоне: 1\rОтличаются: "
                                       "1\rОбнаружены ошибки: 0"}));
        QCOMPARE(ResultColumn(*f.TableStrings), QStringList({"ok same", "failed 2 keys differ"}));

        // A double click on the result shows the differences; elsewhere it opens a session.
        const QRect cell = f.Table->visualRect(f.Table->model()->index(1, DeviceListModel::Result));
        // The clicks land on the cell only if the result cell lies inside the viewport.
        QVERIFY(f.Table->viewport()->rect().contains(cell.center()));
        QTest::mouseClick(f.Table->viewport(), Qt::LeftButton, {}, cell.center());
        QTest::mouseDClick(f.Table->viewport(), Qt::LeftButton, {}, cell.center());
        QCOMPARE(shown(), QStringList({"Camera.Param.[0] AeSensitivity: 2 -> 5\rCamera.Param.[0] "
                                       "DncThr: 40 -> 30"}));
        // The differences prompt is captioned with b's address and its simulator TCP port.
        QCOMPARE(fake.shown.last().caption, QString("127.0.0.198:%1").arg(sim.device(b).tcpPort()));
        QVERIFY(!f.SessionOpen());

        // Apply to the one that differs: asked first, with the count of devices and keys.
        f.TableStrings->SetChecked(0, false);
        fake.fileAnswers << file << file;
        // The first question answer, 1, cancels, as the unchanged section shows. The second, 0,
        // goes ahead with the write.
        fake.questionAnswers << 1 << 0;
        f.TemplateApply->trigger();
        QCOMPARE(shown(), QStringList({"Записать 2 отличающихся ключей на 1 устройств?"}));
        QCOMPARE(sim.device(b).section("Camera.Param.[0]"), changed); // Cancel: nothing sent
        f.TemplateApply->trigger();
        WaitForRun(f);
        QCOMPARE(shown(), QStringList({"Записать 2 отличающихся ключей на 1 устройств?",
                                       "Выбрано устройств: 1\rЗаписано и проверено: "
                                       "1\rОбнаружены ошибки: 0"}));
        // Unticked row a takes no part in the run and shows "-".
        QCOMPARE(ResultColumn(*f.TableStrings), QStringList({"-", "ok 2 keys applied"}));
        // b's section is back to its original text, which a's template holds.
        QCOMPARE(sim.device(b).section("Camera.Param.[0]"), param);

        // A last audit over both devices confirms that the write took.
        f.TableStrings->SetAllChecked(true);
        fake.fileAnswers << file;
        f.TemplateAudit->trigger();
        WaitForRun(f);
        QCOMPARE(shown(), QStringList({"Выбрано устройств: 2\rКак в шаблоне: 2\rОтличаются: "
                                       "0\rОбнаружены ошибки: 0"}));
        QCOMPARE(ResultColumn(*f.TableStrings), QStringList({"ok same", "ok same"}));
    }
};

QTEST_MAIN(TestTemplatesUi)
#include "tst_templates_ui.moc"
