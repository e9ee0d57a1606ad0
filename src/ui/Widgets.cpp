#include "Widgets.h"

#include <QLabel>
#include <QRegularExpressionValidator>

IpEdit::IpEdit(QWidget* parent) : QLineEdit(parent) {
    static const QRegularExpression address(
        QStringLiteral("^(\\d{1,3})?(\\.(\\d{1,3})?){0,3}$"));
    setValidator(new QRegularExpressionValidator(address, this));
    setMaxLength(15);
}

QLabel* CaptionFor(QWidget* control, const QString& text) {
    auto* label = new QLabel(text);
    label->setObjectName(control->objectName() + QStringLiteral("Label"));
    label->setBuddy(control);
    return label;
}
