// Pictures the window in a language, page by page, with its dialogs and message boxes, and
// lists every text that does not fit its widget (scripts/language-shots runs it in the
// demo's network).
//
//   language-shots [--language en|designed] [--offline] [--check] OUTDIR
//
// --offline: no search and no device (the pages empty), for a test without a network.
// --check:   exits with 1 when a text does not fit.
#include "Shots.h"
#include "TextFit.h"
#include "ui/Language.h"
#include "ui/Unit2.h"
#include "ui/Unit3.h"
#include "ui/Unit4.h"

#include <QLineEdit>
#include <QMessageBox>
#include <QTabWidget>

namespace {

int Fail(const QString& text) {
    fprintf(stderr, "language-shots: %s\n", qPrintable(text));
    return 2;
}

// Pictures and checks each message box the window opens, then closes it: a question
// without an answer (as a closed box), unless `answerFirst` is set.
class BoxWatcher : public QObject {
public:
    BoxWatcher(const QDir& out, QStringList& cut) : m_out(out), m_cut(cut) {
        m_timer.setInterval(50);
        connect(&m_timer, &QTimer::timeout, this, [this] { Look(); });
        m_timer.start();
    }
    // The file name of the next box (without .png) and whether it gets its first answer.
    void Expect(const QString& name, bool answerFirst = false) {
        m_name = name;
        m_answerFirst = answerFirst;
    }
    int seen = 0;

private:
    void Look() {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || box == m_current)
            return;
        m_current = box;
        const QString name = m_name.isEmpty() ? QStringLiteral("box-%1").arg(seen) : m_name;
        m_name.clear();
        ++seen;
        QTimer::singleShot(300, box, [this, box, name] {
            box->grab().save(m_out.filePath(name + QStringLiteral(".png")));
            printf("language-shots: %s\n", qPrintable(m_out.filePath(name + ".png")));
            for (const CutText& c : CutTexts(box))
                m_cut << name + QStringLiteral(": ") + c.Line();
            const QList<QAbstractButton*> buttons = box->buttons();
            if (m_answerFirst && !buttons.isEmpty())
                buttons.first()->click();
            else
                box->reject();
            m_answerFirst = false;
        });
    }
    QDir m_out;
    QStringList& m_cut;
    QTimer m_timer;
    QPointer<QMessageBox> m_current;
    QString m_name;
    bool m_answerFirst = false;
};

struct Shots {
    QDir out;
    QStringList cut;

    bool Take(QWidget& w, const QString& name) {
        for (const CutText& c : CutTexts(&w))
            cut << name + QStringLiteral(": ") + c.Line();
        return SaveShot(w, out.filePath(name + QStringLiteral(".png")), "language-shots");
    }

    // A dialog shown beside the window as the window shows it, pictured, then hidden.
    bool Dialog(QDialog& d, const QString& name) {
        d.show();
        if (!QTest::qWaitForWindowExposed(&d))
            return false;
        const bool saved = Take(d, name);
        d.hide();
        return saved;
    }

    bool Pages(TForm1& form, const QString& prefix) {
        for (int i = 0; i < form.PageControl1->count(); ++i) {
            form.PageControl1->setCurrentIndex(i);
            const QString name = QStringLiteral("%1-%2-%3")
                                     .arg(prefix)
                                     .arg(i + 1)
                                     .arg(form.PageControl1->widget(i)->objectName());
            if (!Take(form, name))
                return false;
        }
        return true;
    }
};

} // namespace

int main(int argc, char* argv[]) {
    ShotApplication shots(argc, argv);
    QString language = QString::fromLatin1(ProgramLanguage::English);
    bool offline = false;
    bool checkOnly = false;
    QString outDir;
    const QStringList args = QCoreApplication::arguments().mid(1);
    for (int i = 0; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--language") && i + 1 < args.size())
            language = args[++i];
        else if (args[i] == QLatin1String("--offline"))
            offline = true;
        else if (args[i] == QLatin1String("--check"))
            checkOnly = true;
        else if (!args[i].startsWith(QLatin1String("--")) && outDir.isEmpty())
            outDir = args[i];
        else
            return Fail(QStringLiteral("usage: language-shots [--language en|designed] "
                                       "[--offline] [--check] OUTDIR"));
    }
    if (outDir.isEmpty() || ProgramLanguage::Known(language).isEmpty())
        return Fail(QStringLiteral("usage: language-shots [--language en|designed] "
                                   "[--offline] [--check] OUTDIR"));
    if (!QDir().mkpath(outDir))
        return Fail(QStringLiteral("cannot make ") + outDir);
    if (!ProgramLanguage::Install(language))
        return Fail(QStringLiteral("the translation of %1 did not load").arg(language));

    Shots s{QDir(outDir), {}};
    BoxWatcher boxes(s.out, s.cut);
    TForm1 form;
    if (offline) {
        form.show();
        if (!QTest::qWaitForWindowExposed(&form))
            return Fail(QStringLiteral("the window did not show"));
        if (!s.Pages(form, QStringLiteral("page")))
            return Fail(QStringLiteral("could not save a page"));
        // Asks for the ticked devices; none is ticked.
        boxes.Expect(QStringLiteral("box-no-device"));
        form.NewPassword->setText(QStringLiteral("x"));
        form.ChangePassButtonClick();
    } else {
        if (!ShowAndSearch(form))
            return Fail(QStringLiteral("the window did not show"));
        int row = RowNamed(*form.TableStrings, QStringLiteral("Entrance"));
        for (int again = 0; again < 4 && row < 0; ++again) {
            // The simulator may still be starting on a busy machine: searches again.
            QSignalSpy ended(form.TimerUDP, &QTimer::timeout);
            QTest::mouseClick(form.ScanButton, Qt::LeftButton);
            if (ended.isEmpty())
                (void)ended.wait(30000);
            row = RowNamed(*form.TableStrings, QStringLiteral("Entrance"));
        }
        if (row < 0) {
            s.Take(form, QStringLiteral("search-failed"));
            return Fail(QStringLiteral("the search did not find the demo's devices"));
        }
        if (!s.Pages(form, QStringLiteral("search")))
            return Fail(QStringLiteral("could not save a page"));
        DoubleClickCell(form, row, 2);
        if (!form.SessionOpen())
            return Fail(QStringLiteral("could not log in to the camera"));
        if (!s.Pages(form, QStringLiteral("page")))
            return Fail(QStringLiteral("could not save a page"));

        boxes.Expect(QStringLiteral("box-question-reboot"));
        form.RebootButtonClick();
        DoubleClickCell(form, row, 2); // logs out
        QTest::qWait(500);

        // A device that does not answer: the error box of a failed login.
        TableString absent;
        absent.NetWork_NetCommon_udp = AddedEntryText(
            QStringLiteral("192.168.1.99"), QStringLiteral("Absent"), QStringLiteral("34567"));
        form.TableStrings->Append(absent);
        form.EditTCP_ConnectTimeout->setText(QStringLiteral("1000"));
        boxes.Expect(QStringLiteral("box-error-login"));
        DoubleClickCell(form, form.TableStrings->Count() - 1, 2);
        QTest::qWait(500);

        // A password change over the ticked devices, answered, to its summary. The demo's
        // cameras keep the new password until the demo starts again.
        form.SelectAllClick();
        form.TableStrings->RemoveAt(form.TableStrings->Count() - 1); // the absent device
        form.NewPassword->setText(QStringLiteral("demo-new"));
        boxes.Expect(QStringLiteral("box-question-bulk"), true);
        const int before = boxes.seen;
        form.ChangePassButtonClick();
        if (!QTest::qWaitFor([&] { return boxes.seen > before; }, 10000))
            return Fail(QStringLiteral("the password change over the devices asked nothing"));
        boxes.Expect(QStringLiteral("box-summary-bulk"));
        if (!QTest::qWaitFor([&] { return !form.BulkRunning() && boxes.seen >= before + 2; },
                             60000))
            return Fail(QStringLiteral("the password change over the devices did not end"));
    }
    QTest::qWait(500);

    if (!s.Dialog(*form.Form2, QStringLiteral("dialog-TForm2")) ||
        !s.Dialog(*form.Form3, QStringLiteral("dialog-TForm3")))
        return Fail(QStringLiteral("could not picture a dialog"));
    TForm4 channels(&form);
    if (!s.Dialog(channels, QStringLiteral("dialog-TForm4")))
        return Fail(QStringLiteral("could not picture a dialog"));

    for (const QString& c : s.cut)
        printf("cut: %s\n", qPrintable(c));
    printf("language-shots: %lld text(s) cut, %d message box(es)\n", qlonglong(s.cut.size()),
           boxes.seen);
    form.close();
    return checkOnly && !s.cut.isEmpty() ? 1 : 0;
}
