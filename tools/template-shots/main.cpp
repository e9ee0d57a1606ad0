// Goes through the settings templates in the window as a user does, inside the demo's
// private network (scripts/template-shots): search, capture a template from the camera
// "Entrance", audit the devices, look at the differences of the camera that differs,
// apply the template to it and audit again, saving a picture of the window (and of each
// box it shows) at every step. The file dialogs are answered with the template's name; the
// boxes are shown, pictured and closed. `template-shots OUTDIR`
//
// Before it starts, the camera "Yard" is made to differ in two keys of its picture
// settings, as if someone had changed them on site.
#include "Shots.h"
#include "discovery/DeviceListModel.h"
#include "protocol/JsonText.h"
#include "session/DeviceSession.h"
#include "ui/DeviceGrid.h"
#include "ui/Prompts.h"
#include "ui/Unit1.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

namespace {

int Fail(const QString& text) {
    fprintf(stderr, "template-shots: %s\n", qPrintable(text));
    return 1;
}

bool Save(QWidget& widget, const QString& path) {
    return SaveShot(widget, path, "template-shots");
}

// Answers the file dialogs with one file, shows each box, pictures it and closes it.
class ShotPrompts : public Prompts {
public:
    ShotPrompts(QDir out, QString file) : m_out(std::move(out)), m_file(std::move(file)) {}
    QString next; // the name of the next box's picture
    QStringList texts;

    void Message(QWidget* parent, Kind, const QString& text, const QString& caption,
                 const QString&) override {
        Show(parent, text, caption, QMessageBox::Information);
    }
    int Question(QWidget* parent, Kind, const QString& text, const QStringList& buttons,
                 const QString& caption) override {
        Show(parent, text, caption, QMessageBox::Question, buttons);
        return 0;
    }
    QString OpenFileName(QWidget*, const QString&, const QString&, const QString&) override {
        return m_file;
    }
    QString SaveFileName(QWidget*, const QString&, const QString&, const QString&,
                         const QString&) override {
        return m_file;
    }
    std::optional<QColor> Color(QWidget*, const QColor&) override { return std::nullopt; }
    bool OpenWithDefault(const QString&) override { return false; }
    bool StartProgram(const QString&, const QStringList&) override { return false; }

private:
    void Show(QWidget* parent, QString text, const QString& caption, QMessageBox::Icon icon,
              const QStringList& buttons = {}) {
        texts << text;
        printf("template-shots: box: %s\n", qPrintable(QString(text).replace(u'\r', u'|')));
        text.replace(u'\r', u'\n');
        QMessageBox box(icon, caption.isEmpty() ? QStringLiteral("Torvin_LQ") : caption, text,
                        buttons.isEmpty() ? QMessageBox::Ok : QMessageBox::NoButton, parent);
        for (const QString& b : buttons)
            box.addButton(b, QMessageBox::AcceptRole);
        box.show();
        if (QTest::qWaitForWindowExposed(&box) && !next.isEmpty())
            Save(box, m_out.filePath(next));
        next.clear();
    }
    QDir m_out;
    QString m_file;
};

bool WaitForRun(TForm1& form) {
    for (int i = 0; i < 300 && form.BulkRunning(); ++i)
        QTest::qWait(100);
    return !form.BulkRunning();
}

// Changes two keys of the camera's picture settings, as someone on site might have.
bool MakeDiffer(const QString& host) {
    DeviceSession s;
    try {
        s.Connect(host, 34567, 3000, 3000);
        if (OpenLogin(s, QStringLiteral("admin"), QString()).ret != QLatin1String("100"))
            return false;
        DeviceSession::Section param = s.GetSection(QStringLiteral("Camera.Param.[0]"));
        QString text = param.object;
        text.replace(QStringLiteral("\"AeSensitivity\" : 5"),
                     QStringLiteral("\"AeSensitivity\" : 8"));
        text.replace(QStringLiteral("\"DncThr\" : 30"), QStringLiteral("\"DncThr\" : 45"));
        const QString ret = s.SetSection(QStringLiteral("Camera.Param.[0]"), text);
        s.Disconnect();
        return ret == QLatin1String("100");
    } catch (const std::exception&) {
        return false;
    }
}

} // namespace

int main(int argc, char* argv[]) {
    ShotApplication shots(argc, argv);
    if (argc < 2)
        return Fail(QStringLiteral("usage: template-shots OUTDIR"));
    const QDir out(QString::fromLocal8Bit(argv[1]));
    ShotPrompts prompts(out, shots.home.filePath(QStringLiteral("site-template.json")));
    SetPrompts(&prompts);
    if (!MakeDiffer(QStringLiteral("192.168.1.11")))
        return Fail(QStringLiteral("could not change the camera Yard"));

    TForm1 form;
    if (!ShowAndSearch(form, QSize(1200, 700)))
        return Fail(QStringLiteral("the window did not show"));
    const int entrance = RowNamed(*form.TableStrings, QStringLiteral("Entrance"));
    const int yard = RowNamed(*form.TableStrings, QStringLiteral("Yard"));
    if (form.TableStrings->Count() < 3 || entrance < 0 || yard < 0)
        return Fail(QStringLiteral("the search did not find the demo's devices"));

    // Capture from the connected camera.
    DoubleClickCell(form, entrance, DeviceListModel::Address);
    if (!form.SessionOpen())
        return Fail(QStringLiteral("could not log in to the camera"));
    form.TemplateCapture->trigger();
    Save(form, out.filePath(QStringLiteral("1-captured.png")));
    DoubleClickCell(form, entrance, DeviceListModel::Address);

    // Audit the devices.
    form.TableStrings->SetAllChecked(true);
    prompts.next = QStringLiteral("2-audit-summary.png");
    form.TemplateAudit->trigger();
    if (!WaitForRun(form))
        return Fail(QStringLiteral("the audit did not end"));
    Save(form, out.filePath(QStringLiteral("2-audit.png")));
    prompts.next = QStringLiteral("3-differences.png");
    DoubleClickCell(form, yard, DeviceListModel::Result);

    // Apply to the camera that differs.
    form.TableStrings->SetAllChecked(false);
    form.TableStrings->SetChecked(yard, true);
    prompts.next = QStringLiteral("4-apply-question.png");
    form.TemplateApply->trigger();
    if (!WaitForRun(form))
        return Fail(QStringLiteral("the apply did not end"));
    Save(form, out.filePath(QStringLiteral("4-applied.png")));

    // And audit again.
    form.TableStrings->SetAllChecked(true);
    form.TemplateAudit->trigger();
    if (!WaitForRun(form))
        return Fail(QStringLiteral("the second audit did not end"));
    Save(form, out.filePath(QStringLiteral("5-audit-again.png")));
    form.close();
    SetPrompts(nullptr);
    return 0;
}
