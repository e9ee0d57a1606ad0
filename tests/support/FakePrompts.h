#pragma once

#include "ui/Prompts.h"

#include <QList>
#include <QPair>
#include <QStringList>
#include <QTest>
#include <functional>

// Answers in the order given and records every text shown. A question, file or colour
// dialog that finds no scripted answer, and a message box whose text the test never
// looked at (through Texts()), fail the test that was running when the fake is destroyed.
class FakePrompts : public Prompts {
public:
    struct Shown {
        Kind kind;
        QString text;
        QStringList buttons; // a question's; a message box's only when it is not "OK"
        QString caption;
    };

    FakePrompts() { SetPrompts(this); }
    ~FakePrompts() override {
        SetPrompts(nullptr);
        QStringList unseen;
        for (qsizetype i = qMin(m_seen, shown.size()); i < shown.size(); ++i)
            unseen << shown[i].text;
        if (!unexpected.isEmpty())
            QTest::qFail(qPrintable("dialogs nobody scripted: " + unexpected.join(" | ")), __FILE__,
                         __LINE__);
        else if (!unseen.isEmpty())
            QTest::qFail(qPrintable("messages the test never checked: " + unseen.join(" | ")),
                         __FILE__, __LINE__);
    }

    // Scripted answers, consumed in order.
    QList<int> questionAnswers; // index of the button to press
    QStringList fileAnswers;    // file names (empty text = cancelled)
    QList<std::optional<QColor>> colorAnswers;

    // What happened.
    QList<Shown> shown;
    QStringList opened; // OpenWithDefault arguments
    QList<QPair<QString, QStringList>> started;
    QStringList unexpected;
    // Runs as each box or question is shown, before it is answered: a test can look at
    // the window while the box would be up.
    std::function<void(const Shown&)> onShow;

    // Every box shown so far, kind, text and buttons; they count as checked from here on.
    const QList<Shown>& All() const {
        m_seen = shown.size();
        return shown;
    }

    // Every text shown so far; they count as checked from here on.
    QStringList Texts() const {
        m_seen = shown.size();
        QStringList t;
        for (const Shown& s : shown)
            t << s.text;
        return t;
    }

    void Message(QWidget*, Kind kind, const QString& text, const QString& caption,
                 const QString& button) override {
        shown.append({kind, text, button.isEmpty() ? QStringList() : QStringList{button}, caption});
        if (onShow)
            onShow(shown.last());
    }
    int Question(QWidget*, Kind kind, const QString& text, const QStringList& buttons,
                 const QString& caption) override {
        shown.append({kind, text, buttons, caption});
        if (onShow)
            onShow(shown.last());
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
    mutable qsizetype m_seen = 0;
    QString NextFile(const QString& title) {
        if (fileAnswers.isEmpty()) {
            unexpected << title;
            return QString();
        }
        return fileAnswers.takeFirst();
    }
};
