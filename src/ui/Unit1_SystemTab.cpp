#include "Unit1.h"

#include "Widgets.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QPushButton>
#include <QVBoxLayout>

void TForm1::BuildSystemTab() {
    auto* page = new QVBoxLayout(TabSheet1);
    page->setContentsMargins(10, 10, 10, 10);

    auto* service = new QGridLayout;
    RebootButton = Named<QPushButton>("RebootButton", QStringLiteral("Reboot device"));
    TelnetEnButton = Named<QPushButton>("TelnetEnButton", QStringLiteral("Enable Telnet"));
    Uart0EnButton = Named<QPushButton>("Uart0EnButton", QStringLiteral("Enable UART0"));
    Uart1EnButton = Named<QPushButton>("Uart1EnButton", QStringLiteral("Enable UART1"));
    DumpButton = Named<QPushButton>("DumpButton", QStringLiteral("Make a Flash copy"));
    DumpPart = Named<QCheckBox>("DumpPart", QStringLiteral("+ copy by partitions"));
    ClearMtdButton = Named<QPushButton>("ClearMtdButton", QStringLiteral("Clear mtd"));
    service->addWidget(RebootButton, 0, 0);
    service->addWidget(TelnetEnButton, 1, 0);
    service->addWidget(Uart0EnButton, 1, 1);
    service->addWidget(Uart1EnButton, 1, 2);
    service->addWidget(DumpButton, 2, 0);
    service->addWidget(DumpPart, 2, 1);
    service->addWidget(ClearMtdButton, 2, 2);
    page->addLayout(service);
    page->addStretch(1);
}
