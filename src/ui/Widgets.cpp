/*
 * Small builders for the settings forms: controls named for lookup, captions tied to their
 * controls, combo boxes that only choose, and line-edit validators built from patterns kept
 * elsewhere. WholeNumber turns an edit's text into an int or raises ConversionError.
 */
#include "ui/Widgets.h"

#include "protocol/DeviceText.h"
#include "protocol/Errors.h"
#include "ui/TextAreas.h"

#include <QLabel>
#include <QPushButton>
#include <QRegularExpressionValidator>

IpEdit::IpEdit(QWidget* parent) : QLineEdit(parent) {
    // A whole address, or the beginning of one while it is typed or pasted.
    setValidator(new QRegularExpressionValidator(QRegularExpression(IPv4Pattern()), this));
    // 15 is the longest dotted address: four three-digit parts and three dots.
    setMaxLength(15);
}

QPushButton* PushButton(const char* name, const QString& caption) {
    auto* b = Named<QPushButton>(name, caption);
    b->setAutoDefault(false);
    return b;
}

QLabel* CaptionFor(QWidget* control, const QString& text) {
    auto* label = new QLabel(text);
    // The label's name comes from the control's, so the control must be named before this call.
    label->setObjectName(control->objectName() + QStringLiteral("Label"));
    label->setBuddy(control);
    return label;
}

#include "ui/KeyFilters.h"

#include <QComboBox>
#include <QGridLayout>

void AddLabelled(QGridLayout* grid, int row, int column, QWidget* control, const QString& caption) {
    grid->addWidget(CaptionFor(control, caption), row, column);
    grid->addWidget(control, row, column + 1);
}

QComboBox* PickList(const char* name, const QStringList& items) {
    auto* c = Named<QComboBox>(name);
    c->setEditable(true);
    // Editable with a read-only line edit, and both the combo and its line edit get the no-typing
    // filter, so text can only come from the items.
    c->lineEdit()->setReadOnly(true);
    c->addItems(items);
    InstallNoTypingFilter(c);
    InstallNoTypingFilter(c->lineEdit());
    return c;
}

void RefuseQuoteBreakers(QLineEdit* edit) {
    edit->setValidator(
        new QRegularExpressionValidator(QRegularExpression(DeviceTextPattern()), edit));
}

void PortsOnly(QLineEdit* edit) {
    edit->setValidator(new QRegularExpressionValidator(QRegularExpression(PortPattern()), edit));
}

int WholeNumber(const QLineEdit* edit) {
    bool ok = false;
    // toInt fails on "12.5", on empty text and on values beyond int's range, and each of these
    // throws.
    const int v = edit->text().toInt(&ok);
    if (!ok)
        throw ConversionError(
            MainWindowText::tr("'%1' is not a valid integer value").arg(edit->text()));
    return v;
}
