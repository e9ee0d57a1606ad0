#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;
class IpEdit;

// Adding or editing one device of the list. The caller sets the caption and the fields.
class TForm2 : public QDialog {
    Q_OBJECT
public:
    explicit TForm2(QWidget* parent = nullptr);

    QLineEdit* HostName = nullptr;
    IpEdit* IP = nullptr;
    QLineEdit* TcpPort = nullptr;
    QLineEdit* MacAddress = nullptr;
    QLineEdit* CloudID = nullptr;
    QPushButton* ButtonOk = nullptr;
    QPushButton* ButtonCancel = nullptr;

public slots:
    void ButtonOkClick();
    void ButtonCancelClick();
};
