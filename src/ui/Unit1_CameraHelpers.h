#pragma once

// Small helpers shared by the Camera page's files (Unit1_Camera*.cpp).

#include "JsonText.h"

#include <QCheckBox>
#include <QComboBox>
#include <QSignalBlocker>
#include <QSlider>

namespace camera {

inline QString Latin(const char* s) {
    return s ? QString::fromLatin1(s) : QString();
}

// A value of a kept section text: `key` inside `object`/`sub` (both optional).
inline QString Key(const QString& text, const char* key, const char* object = nullptr,
                   const char* sub = nullptr) {
    return JsonField(text, Latin(object), Latin(sub), Latin(key), QString());
}

// Writes a value into a kept section text; an empty value leaves the key as it is.
inline void Set(QString& text, const char* key, const QString& value, const char* object = nullptr,
                const char* sub = nullptr) {
    JsonFieldSet(text, Latin(object), Latin(sub), Latin(key), value);
}

// Replaces a list's items; the text its edit part shows stays.
inline void ReplaceItems(QComboBox* c, const QStringList& items) {
    const QString shown = c->currentText();
    const QSignalBlocker block(c);
    c->clear();
    c->addItems(items);
    // The item that reads like the shown text is the one the drop-down marks.
    c->setCurrentIndex(c->findText(shown));
    c->setEditText(shown);
}

// No item selected and nothing shown.
inline void Unselect(QComboBox* c) {
    c->setCurrentIndex(-1);
    c->setEditText(QString());
}

// A loaded text value: shown in the edit part, the list enabled.
inline void ShowText(QComboBox* c, const QString& value) {
    c->setEditText(value);
    c->setEnabled(true);
}

// A loaded index: that item selected (none when the list has no such item), enabled.
inline void ShowIndex(QComboBox* c, int index) {
    if (index >= 0 && index < c->count())
        c->setCurrentIndex(index);
    else
        Unselect(c);
    c->setEnabled(true);
}

inline void ShowCheck(QCheckBox* c, bool checked) {
    c->setChecked(checked);
    c->setEnabled(true);
}

// A loaded number on a track bar: the bar keeps it within its range.
inline void ShowPosition(QSlider* s, const QString& value) {
    s->setValue(ValueToInt(value));
    s->setEnabled(true);
}

} // namespace camera
