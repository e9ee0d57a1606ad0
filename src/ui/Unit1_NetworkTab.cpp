#include "Unit1.h"

#include "Widgets.h"

#include <QGroupBox>
#include <QHeaderView>
#include <QTableWidget>
#include <QVBoxLayout>

void TForm1::BuildNetworkTab() {
    auto* page = new QVBoxLayout(TabSheet3);
    page->setContentsMargins(10, 10, 10, 10);
    page->addStretch(1);

    WifiGroupBox = Named<QGroupBox>("WifiGroupBox", QStringLiteral(" WiFi "));
    auto* wifi = new QVBoxLayout(WifiGroupBox);
    WifiTable = Named<QTableWidget>("WifiTable", 0, 5);
    WifiTable->verticalHeader()->hide();
    WifiTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    wifi->addStretch(1);
    wifi->addWidget(WifiTable);
    page->addWidget(WifiGroupBox);
}
