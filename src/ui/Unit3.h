#pragma once

#include <QDialog>
#include <QList>
#include <QStringList>

class QListWidget;
class QPushButton;

// A check list: the caller sets the caption and the items, shows it and reads the ticks.
class TForm3 : public QDialog {
    Q_OBJECT
public:
    explicit TForm3(QWidget* parent = nullptr);

    // Replaces the items; every item starts unticked.
    void SetItems(const QStringList& items);
    // The indexes of the ticked items, in list order.
    QList<int> Checked() const;

    QListWidget* CheckListBox1 = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;
    QPushButton* ButtonCancel = nullptr;
    QPushButton* ButtonOk = nullptr;

public slots:
    void Button1Click();
    void Button2Click();
    void ButtonCancelClick();
    void ButtonOkClick();

private:
    void TickAll(bool ticked);
};
