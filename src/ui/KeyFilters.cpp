#include "ui/KeyFilters.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QWidget>

bool KeyFilter::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress)
        return QObject::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    const QString text = key->text();
    // Arrows, backspace, delete, Enter and shortcuts carry no printable character.
    const QChar c = text.isEmpty() ? QChar() : text.at(0);
    if (text.isEmpty() || c.unicode() < 0x20 || c.unicode() == 0x7f)
        return false;
    // Shortcuts (paste among them) are not typing; a pasted text meets the field's validator.
    if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return m_mode == NoTyping && key->matches(QKeySequence::Paste);
    if (m_mode == NoTyping)
        return true;
    const bool allowed = text.size() == 1 && ((c >= u'0' && c <= u'9') || c == u'.');
    return !allowed;
}

void InstallDigitKeyFilter(QWidget* w) {
    w->installEventFilter(new KeyFilter(KeyFilter::DigitsOnly, w));
    // Pasted text passes no key filter: the same rule as a validator.
    if (auto* edit = qobject_cast<QLineEdit*>(w))
        edit->setValidator(
            new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.]*")), edit));
}

void InstallNoTypingFilter(QWidget* w) {
    w->installEventFilter(new KeyFilter(KeyFilter::NoTyping, w));
}
