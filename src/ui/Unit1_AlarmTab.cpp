#include "Unit1.h"

#include "Widgets.h"

#include <QHeaderView>
#include <QTableWidget>
#include <QVBoxLayout>

void TForm1::BuildAlarmTab() {
    auto* page = new QVBoxLayout(TabSheet4);
    page->setContentsMargins(4, 4, 4, 4);
    EventTable = Named<QTableWidget>("EventTable", 0, 4);
    EventTable->verticalHeader()->hide();
    EventTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    page->addStretch(1);
    page->addWidget(EventTable);
}
