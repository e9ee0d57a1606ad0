/*
 * Implements Prompts with Qt's message boxes, file and colour dialogs, desktop services and
 * detached processes. prompts() returns the object installed through SetPrompts when one is set,
 * otherwise a RealPrompts built on first use. Message and Question take their icon and default
 * caption from the Kind and turn CR line breaks into LF before showing.
 */
#include "ui/Prompts.h"

#include <QColorDialog>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QUrl>

namespace {

// Gives tr() the Prompts context, so these texts are looked up under that context in the installed
// translation.
class PromptText {
    Q_DECLARE_TR_FUNCTIONS(Prompts)
};

QMessageBox::Icon IconOf(Prompts::Kind kind) {
    switch (kind) {
    case Prompts::Information:
        return QMessageBox::Information;
    case Prompts::Warning:
        return QMessageBox::Warning;
    case Prompts::Error:
        return QMessageBox::Critical;
    case Prompts::Confirmation:
        return QMessageBox::Question;
    }
    // Reached only for a value outside the enum.
    return QMessageBox::NoIcon;
}

QString CaptionOf(Prompts::Kind kind, const QString& caption) {
    if (!caption.isEmpty())
        return caption;
    switch (kind) {
    case Prompts::Information:
        return PromptText::tr("Information");
    case Prompts::Warning:
        return PromptText::tr("Warning");
    case Prompts::Error:
        return PromptText::tr("Error");
    case Prompts::Confirmation:
        // A question carries the caption its caller gives it, an empty one too.
        return QString();
    }
    return QString();
}

// The program's texts break lines with CR (or CR LF); a message box wants LF.
QString Displayed(const QString& text) {
    QString t = text;
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    // CR LF must go first: otherwise "a\r\nb" would become "a\n\nb", a blank line, instead of
    // "a\nb".
    t.replace(u'\r', u'\n');
    return t;
}

class RealPrompts : public Prompts {
public:
    void Message(QWidget* parent, Kind kind, const QString& text, const QString& caption,
                 const QString& button) override {
        // Only "Yes" picks the Yes button; any other named text relabels the OK button, and an
        // empty one keeps its standard text.
        const QMessageBox::StandardButton only =
            button == QLatin1String("Yes") ? QMessageBox::Yes : QMessageBox::Ok;
        QMessageBox box(IconOf(kind), CaptionOf(kind, caption), Displayed(text), only, parent);
        if (!button.isEmpty() && only == QMessageBox::Ok)
            box.button(QMessageBox::Ok)->setText(button);
        box.exec();
    }

    int Question(QWidget* parent, Kind kind, const QString& text, const QStringList& buttons,
                 const QString& caption) override {
        QMessageBox box(IconOf(kind), CaptionOf(kind, caption), Displayed(text),
                        QMessageBox::NoButton, parent);
        QList<QAbstractButton*> made;
        for (const QString& b : buttons)
            made << box.addButton(b, QMessageBox::AcceptRole);
        if (!made.isEmpty())
            box.setDefaultButton(qobject_cast<QPushButton*>(made.first()));
        box.exec();
        // indexOf gives -1 when the clicked button is none of those added.
        return int(made.indexOf(box.clickedButton()));
    }

    QString OpenFileName(QWidget* parent, const QString& title, const QString& filter,
                         const QString& folder) override {
        return QFileDialog::getOpenFileName(parent, title, folder, filter);
    }

    QString SaveFileName(QWidget* parent, const QString& title, const QString& filter,
                         const QString& folder, const QString& defaultSuffix) override {
        QFileDialog d(parent, title, folder, filter);
        d.setAcceptMode(QFileDialog::AcceptSave);
        d.setDefaultSuffix(defaultSuffix);
        if (d.exec() != QDialog::Accepted || d.selectedFiles().isEmpty())
            return QString();
        return d.selectedFiles().first();
    }

    std::optional<QColor> Color(QWidget* parent, const QColor& initial) override {
        const QColor c = QColorDialog::getColor(initial, parent);
        // The dialog gives an invalid colour when cancelled.
        if (!c.isValid())
            return std::nullopt;
        return c;
    }

    bool OpenWithDefault(const QString& pathOrUrl) override {
        // An existing path becomes a file URL; any other text is parsed as a URL as given.
        const QUrl url =
            QFileInfo::exists(pathOrUrl) ? QUrl::fromLocalFile(pathOrUrl) : QUrl(pathOrUrl);
        return QDesktopServices::openUrl(url);
    }

    bool StartProgram(const QString& program, const QStringList& arguments) override {
        // The program runs on independently of this process; the result tells only whether it
        // started.
        return QProcess::startDetached(program, arguments);
    }
};

Prompts* g_installed = nullptr;

} // namespace

QStringList OkCancel() {
    return {PromptText::tr("OK"), PromptText::tr("Cancel")};
}

Prompts& prompts() {
    static RealPrompts real;
    return g_installed ? *g_installed : real;
}

void SetPrompts(Prompts* p) {
    // Stored as given; the caller keeps it alive until it passes nullptr again.
    g_installed = p;
}
