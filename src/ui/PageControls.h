#pragma once

// Putting a page's loaded device values into its controls and reading them back: a
// control that gets a value is enabled (enabled means loaded), and only an enabled control
// gives a value back.

#include <QColor>
#include <QStringList>
#include <optional>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QSlider;
class QWidget;

// Replaces a list's items; the text its edit part shows stays.
void ReplaceItems(QComboBox* list, const QStringList& items);
// The same when a section gave items for the list.
void ShowItems(QComboBox* list, const std::optional<QStringList>& items);
// No item selected and nothing shown.
void Unselect(QComboBox* list);

// A loaded text shown in the edit part of a list.
void Show(QComboBox* list, const std::optional<QString>& text);
// A loaded item index: that item selected (none when the list has no such item).
void ShowIndex(QComboBox* list, const std::optional<int>& index);
void Show(QCheckBox* box, const std::optional<bool>& checked);
// The bar keeps a position within its range.
void Show(QSlider* bar, const std::optional<int>& position);
void Show(QLineEdit* edit, const std::optional<QString>& text);

std::optional<QString> Shown(const QComboBox* list);
std::optional<int> IndexShown(const QComboBox* list);
std::optional<bool> Shown(const QCheckBox* box);
std::optional<int> Shown(const QSlider* bar);
std::optional<QString> Shown(const QLineEdit* edit);

// A colour swatch: a panel whose background is the colour.
void SetSwatchColor(QWidget* swatch, const QColor& color);
QColor SwatchColor(const QWidget* swatch);
