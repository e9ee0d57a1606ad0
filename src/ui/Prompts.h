#pragma once

#include <QColor>
#include <QString>
#include <QStringList>
#include <optional>

class QWidget;

// Everything a person answers or the desktop opens goes through here, so tests can
// answer in their place and see every text that would have been shown.
class Prompts {
public:
    enum Kind { Information, Warning, Error, Confirmation };

    virtual ~Prompts() = default;

    // A box with one button: "OK", or the one named ("Yes" for the page loader's and the
    // save-refusal boxes).
    virtual void Message(QWidget* parent, Kind kind, const QString& text,
                         const QString& caption = QString(), const QString& button = QString()) = 0;
    // A question with the given button texts; the index of the button pressed,
    // -1 when the box was closed without an answer.
    virtual int Question(QWidget* parent, Kind kind, const QString& text,
                         const QStringList& buttons, const QString& caption = QString()) = 0;
    // A file to open or to save, empty when cancelled.
    virtual QString OpenFileName(QWidget* parent, const QString& title, const QString& filter,
                                 const QString& folder) = 0;
    virtual QString SaveFileName(QWidget* parent, const QString& title, const QString& filter,
                                 const QString& folder, const QString& defaultSuffix) = 0;
    // A colour, nothing when cancelled.
    virtual std::optional<QColor> Color(QWidget* parent, const QColor& initial) = 0;
    // A file, folder or web address with the desktop's default program.
    virtual bool OpenWithDefault(const QString& pathOrUrl) = 0;
    // A program with an argument list (never through a shell).
    virtual bool StartProgram(const QString& program, const QStringList& arguments) = 0;
};

// The "OK" and "Cancel" buttons of a question, in the window's language.
QStringList OkCancel();

// The prompts in use: the real ones unless a test installed others.
Prompts& prompts();
// Installs `p` (not owned); nullptr restores the real prompts.
void SetPrompts(Prompts* p);
