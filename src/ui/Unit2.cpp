/*
 * A fixed-size dialog for a device's name, IP address, TCP port, MAC address and cloud ID, laid
 * out as a labelled form above Ok and Cancel. The constructor builds the fields, applies input
 * filters and connects the two buttons. Ok accepts the dialog and Cancel rejects it.
 */
#include "ui/Unit2.h"

#include "ui/Widgets.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TForm2::TForm2(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("Form2"));
    auto* outer = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    HostName = Named<QLineEdit>("HostName");
    QFont bold = HostName->font();
    bold.setBold(true);
    HostName->setFont(bold);
    IP = Named<IpEdit>("IP");
    TcpPort = Named<QLineEdit>("TcpPort");
    MacAddress = Named<QLineEdit>("MacAddress");
    CloudID = Named<QLineEdit>("CloudID");
    // RefuseQuoteBreakers goes on the three free-text fields and PortsOnly on the port field. The
    // IP field is an IpEdit.
    for (QLineEdit* e : {HostName, MacAddress, CloudID})
        RefuseQuoteBreakers(e);
    PortsOnly(TcpPort);
    form->addRow(CaptionFor(HostName, tr("Name")), HostName);
    form->addRow(CaptionFor(IP, tr("IP address")), IP);
    form->addRow(CaptionFor(TcpPort, tr("TCP port")), TcpPort);
    form->addRow(CaptionFor(MacAddress, tr("MAC address")), MacAddress);
    form->addRow(CaptionFor(CloudID, tr("Cloud ID")), CloudID);
    outer->addLayout(form);

    auto* buttons = new QHBoxLayout;
    ButtonOk = Named<QPushButton>("ButtonOk", tr("Ok"));
    // Ok is the default button, so Enter accepts. With auto-default off, Cancel does not become
    // the default when it takes focus.
    ButtonOk->setDefault(true);
    ButtonCancel = Named<QPushButton>("ButtonCancel", tr("Cancel"));
    ButtonCancel->setAutoDefault(false);
    buttons->addStretch(1);
    buttons->addWidget(ButtonOk);
    buttons->addWidget(ButtonCancel);
    outer->addLayout(buttons);

    connect(ButtonOk, &QPushButton::clicked, this, &TForm2::ButtonOkClick);
    connect(ButtonCancel, &QPushButton::clicked, this, &TForm2::ButtonCancelClick);
    // The width is fixed at 300 and the height at the layout's size hint, so the dialog cannot be
    // resized.
    setFixedSize(300, sizeHint().height());
}

void TForm2::ButtonOkClick() {
    accept();
}

void TForm2::ButtonCancelClick() {
    reject();
}
