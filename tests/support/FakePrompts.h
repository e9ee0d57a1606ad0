#pragma once

#include "Prompts.h"

#include <QList>
#include <QPair>
#include <QStringList>

// Answers in the order given and records every text shown. A question or file dialog
// that finds no scripted answer fails the test by recording it in `unexpected`.
class FakePrompts : public Prompts {
public:
    struct Shown {
        Kind kind;
        QString text;
        QStringList buttons; // empty for a message box
    };

    FakePrompts() { SetPrompts(this); }
    ~FakePrompts() override { SetPrompts(nullptr); }

    // Scripted answers, consumed in order.
    QList<int> questionAnswers; // index of the button to press
    QStringList fileAnswers;    // file names (empty text = cancelled)
    QList<std::optional<QColor>> colorAnswers;

    // What happened.
    QList<Shown> shown;
    QStringList opened; // OpenWithDefault arguments
    QList<QPair<QString, QStringList>> started;
    QStringList unexpected;

    QStringList Texts() const {
        QStringList t;
        for (const Shown& s : shown)
            t << s.text;
        return t;
    }

    void Message(QWidget*, Kind kind, const QString& text, const QString&) override {
        shown.append({kind, text, {}});
    }
    int Question(QWidget*, Kind kind, const QString& text, const QStringList& buttons,
                 const QString&) override {
        shown.append({kind, text, buttons});
        if (questionAnswers.isEmpty()) {
            unexpected << text;
            return -1;
        }
        return questionAnswers.takeFirst();
    }
    QString OpenFileName(QWidget*, const QString& title, const QString&, const QString&) override {
        return NextFile(title);
    }
    QString SaveFileName(QWidget*, const QString& title, const QString&, const QString&,
                         const QString&) override {
        return NextFile(title);
    }
    std::optional<QColor> Color(QWidget*, const QColor&) override {
        if (colorAnswers.isEmpty()) {
            unexpected << QStringLiteral("colour dialog");
            return std::nullopt;
        }
        return colorAnswers.takeFirst();
    }
    bool OpenWithDefault(const QString& pathOrUrl) override {
        opened << pathOrUrl;
        return true;
    }
    bool StartProgram(const QString& program, const QStringList& arguments) override {
        started.append({program, arguments});
        return true;
    }

private:
    QString NextFile(const QString& title) {
        if (fileAnswers.isEmpty()) {
            unexpected << title;
            return QString();
        }
        return fileAnswers.takeFirst();
    }
};
