#pragma once

#include <QLineEdit>
#include <QString>

class QLabel;
class QWidget;

// An IPv4 address editor: a line edit that accepts only a dotted address being typed.
class IpEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit IpEdit(QWidget* parent = nullptr);
};

// Creates a control of type T with its objectName set, as every named control has.
template <typename T, typename... Args> T* Named(const char* name, Args&&... args) {
    T* w = new T(std::forward<Args>(args)...);
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

class QPushButton;

// A named push button that does not take Enter for itself.
QPushButton* PushButton(const char* name, const QString& caption);

// The label of a labelled control, named "<control>Label" so tests can find it.
QLabel* CaptionFor(QWidget* control, const QString& text);

class QGridLayout;
class QComboBox;

// Puts a caption at (row, column) and the control right of it.
void AddLabelled(QGridLayout* grid, int row, int column, QWidget* control, const QString& caption);

// A text that goes into a device's JSON text as a quoted value: a double quote, a
// backslash or a control character would end or escape the value early, so the field
// takes none of them, typed or pasted.
void RefuseQuoteBreakers(QLineEdit* edit);
// A port number field: digits only, typed or pasted.
void PortsOnly(QLineEdit* edit);

// The whole number a settings edit holds; raises ConversionError for any other text.
int WholeNumber(const QLineEdit* edit);

// A drop-down list that can only be chosen from, with its items.
QComboBox* PickList(const char* name, const QStringList& items = {});
