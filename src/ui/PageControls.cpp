/*
 * Moves optional loaded values into combo boxes, check boxes, sliders and line edits and reads
 * them back. Each Show overload leaves its control untouched on nullopt and enables it on a value;
 * each reader goes through IfEnabled, which gives nullopt for a disabled control. The swatch
 * helpers keep a colour in a widget's Window palette role.
 */
#include "ui/PageControls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QSlider>

void ReplaceItems(QComboBox* list, const QStringList& items) {
    const QString shown = list->currentText();
    // Blocked signals keep clearing and refilling from reaching connected slots as index or text
    // changes.
    const QSignalBlocker block(list);
    list->clear();
    list->addItems(items);
    // The item that reads like the shown text is the one the drop-down marks.
    list->setCurrentIndex(list->findText(shown));
    list->setEditText(shown);
}

void ShowItems(QComboBox* list, const std::optional<QStringList>& items) {
    if (items)
        ReplaceItems(list, *items);
}

void Unselect(QComboBox* list) {
    list->setCurrentIndex(-1);
    list->setEditText(QString());
}

void Show(QComboBox* list, const std::optional<QString>& text) {
    if (!text)
        return;
    list->setEditText(*text);
    list->setEnabled(true);
}

void ShowIndex(QComboBox* list, const std::optional<int>& index) {
    if (!index)
        return;
    // An index out of range, such as 5 in a three-item list or -1, leaves nothing selected or
    // shown, yet the list is still enabled as loaded.
    if (*index >= 0 && *index < list->count())
        list->setCurrentIndex(*index);
    else
        Unselect(list);
    list->setEnabled(true);
}

void Show(QCheckBox* box, const std::optional<bool>& checked) {
    if (!checked)
        return;
    box->setChecked(*checked);
    box->setEnabled(true);
}

void Show(QSlider* bar, const std::optional<int>& position) {
    if (!position)
        return;
    bar->setValue(*position);
    bar->setEnabled(true);
}

void Show(QLineEdit* edit, const std::optional<QString>& text) {
    if (!text)
        return;
    edit->setText(*text);
    edit->setEnabled(true);
}

namespace {

template <typename Control, typename Read>
auto IfEnabled(const Control* c, Read read) -> std::optional<decltype(read(c))> {
    if (!c->isEnabled())
        return std::nullopt;
    return read(c);
}

} // namespace

std::optional<QString> Shown(const QComboBox* list) {
    return IfEnabled(list, [](const QComboBox* c) { return c->currentText(); });
}

std::optional<int> IndexShown(const QComboBox* list) {
    return IfEnabled(list, [](const QComboBox* c) { return c->currentIndex(); });
}

std::optional<bool> Shown(const QCheckBox* box) {
    return IfEnabled(box, [](const QCheckBox* c) { return c->isChecked(); });
}

std::optional<int> Shown(const QSlider* bar) {
    return IfEnabled(bar, [](const QSlider* c) { return c->value(); });
}

std::optional<QString> Shown(const QLineEdit* edit) {
    return IfEnabled(edit, [](const QLineEdit* c) { return c->text(); });
}

void SetSwatchColor(QWidget* swatch, const QColor& color) {
    QPalette p = swatch->palette();
    p.setColor(QPalette::Window, color);
    swatch->setPalette(p);
}

QColor SwatchColor(const QWidget* swatch) {
    return swatch->palette().color(QPalette::Window);
}
