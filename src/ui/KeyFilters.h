#pragma once

#include <QObject>

class QWidget;

// Lets through only "0"-"9", "." and backspace; navigation keys pass untouched.
// Installed on the bit-rate fields and the numeric edits of the Settings page.
void InstallDigitKeyFilter(QWidget* w);
// Swallows every typed character, so a list can only be chosen from.
void InstallNoTypingFilter(QWidget* w);

class KeyFilter : public QObject {
    Q_OBJECT
public:
    enum Mode { DigitsOnly, NoTyping };
    KeyFilter(Mode mode, QObject* parent) : QObject(parent), m_mode(mode) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Mode m_mode;
};
