#include "Unit1.h"

#include "DeviceGrid.h"
#include "DeviceList.h"
#include "DeviceSession.h"
#include "Errors.h"
#include "JsonText.h"
#include "Widgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

// Table rows are counted as the user sees them: row 0 is the header, row r shows entry
// r - 1 (the widget's own row r - 1).

void TForm1::BuildDeviceTable() {
    Table = Named<DeviceGrid>("Table", 0, 7);
    Table->verticalHeader()->hide();
    Table->verticalHeader()->setDefaultSectionSize(22);
    Table->setSelectionBehavior(QAbstractItemView::SelectRows);
    Table->setSelectionMode(QAbstractItemView::SingleSelection);
    Table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Table->setContextMenuPolicy(Qt::CustomContextMenu);
    Table->horizontalHeader()->setHighlightSections(false);
    Table->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    Table->setWordWrap(false);
    const int widths[] = {30, 20, 103, 60};
    for (int c = 0; c < 4; ++c)
        Table->setColumnWidth(c, widths[c]);
    Table->setItemDelegate(new DeviceCellDelegate([this](int row) { return RowConnected(row + 1); },
                                                  [this](int row) {
                                                      return row >= 0 &&
                                                             row < TableStrings.size() &&
                                                             TableStrings[row].check;
                                                  },
                                                  Table));
    Table->SetSelector([this](int col, int row) { return TableSelectCell(col, row); });
    connect(Table, &QTableWidget::currentCellChanged, this,
            [this](int row, int column, int, int) { TableCurrentChanged(row, column); });
}

QString TForm1::CellText(int ACol, int ARow) const {
    const QTableWidgetItem* item = Table->item(ARow - 1, ACol);
    return item ? item->text() : QString();
}

void TForm1::SetTableRow(int ARow, const QStringList& columns2to6) {
    auto set = [this, ARow](int col, const QString& text) {
        auto* item = Table->item(ARow - 1, col);
        if (!item) {
            item = new QTableWidgetItem;
            Table->setItem(ARow - 1, col, item);
        }
        item->setText(text);
    };
    set(0, QString::number(ARow));
    set(1, QString());
    for (int c = 0; c < 5; ++c)
        set(c + 2, columns2to6.value(c));
}

bool TForm1::RowConnected(int ARow) const {
    if (ARow < 1 || ARow > Table->rowCount())
        return false;
    // The address the connection panel shows, as text: a row whose address and port occur
    // in it counts as connected.
    const DeviceSession* shown = m_panelSession ? m_panelSession : Session;
    return shown->State() != SessionState::Idle &&
           shown->StateText().contains(CellText(2, ARow) + u':' + CellText(3, ARow));
}

void TForm1::SortingIP() {
    if (TableStrings.isEmpty())
        return;
    Table->setRowCount(0);
    ActiveIndex = 0;
    SortByAddress(TableStrings);
    Table->setRowCount(int(TableStrings.size()));
    for (int i = 0; i < TableStrings.size(); ++i)
        SetTableRow(i + 1, RowOf(TableStrings[i]).Fields());
    {
        const QSignalBlocker block(Table);
        Table->setCurrentCell(0, 0);
    }
    Table->viewport()->update();
    ActiveIndex = 0;
    UDP_UpdatePages();
    Table->setFocus();
}

bool TForm1::TableSelectCell(int ACol, int ARow) {
    if (ARow < 1)
        return false;
    if (ACol == 1 && !TableStrings.isEmpty()) {
        if (ARow - 1 < TableStrings.size())
            TableStrings[ARow - 1].check = !TableStrings[ARow - 1].check;
        Table->viewport()->update();
        return false;
    }
    if (!SessionOpen() && ACol != 1 && !TableStrings.isEmpty() && ARow - 1 < TableStrings.size()) {
        ActiveIndex = ARow - 1;
        UDP_UpdatePages();
    }
    return true;
}

void TForm1::TableCurrentChanged(int row, int column) {
    // Moves by keyboard or by the program; clicks were asked about already.
    if (row < 0 || row == ActiveIndex || column == 1)
        return;
    TableSelectCell(column, row + 1);
}

void TForm1::SelectAllClick() {
    if (TableStrings.isEmpty())
        return;
    for (TableString& e : TableStrings)
        e.check = true;
    Table->viewport()->update();
}

void TForm1::CancelAllClick() {
    if (TableStrings.isEmpty())
        return;
    for (TableString& e : TableStrings)
        e.check = false;
    Table->viewport()->update();
}

void TForm1::SortTableClick() {
    if (!SessionOpen())
        SortingIP();
}

void TForm1::UDP_UpdatePages() {
    SaveParamButton->setEnabled(PageControl1->currentWidget() == TabSheet3 &&
                                !TableStrings.isEmpty());
    if (ActiveIndex < 0 || ActiveIndex >= TableStrings.size())
        return;
    const QString& text = TableStrings[ActiveIndex].NetWork_NetCommon_udp;
    auto key = [&text](const char* k) {
        return JsonField(text, QString(), QString(), QString::fromLatin1(k), QString());
    };
    auto show = [](QWidget* w, const QString& value) {
        if (auto* e = qobject_cast<QLineEdit*>(w))
            e->setText(value);
        else if (auto* c = qobject_cast<QComboBox*>(w))
            c->setEditText(value);
        w->setEnabled(!value.isEmpty());
    };
    auto dotted = [](const QString& hex) {
        try {
            return HexToIP(hex);
        } catch (const ConversionError&) {
            return QString();
        }
    };

    const QString ip = dotted(key("HostIP"));
    show(IP, ip);
    if (!ip.isEmpty()) {
        try {
            StartIP->setText(IPAddLast(ip, 1));
        } catch (const ConversionError&) {
            StartIP->clear();
        }
    }
    show(GateWay, dotted(key("GateWay")));
    show(Submask, dotted(key("Submask")));
    show(CloudID, key("SN"));
    show(TcpPort, key("TCPPort"));
    show(UdpPort, key("UDPPort"));
    show(HttpPort, key("HttpPort"));
    show(HostName, key("HostName"));
    show(TransferPlan, key("TransferPlan"));
    show(SoftWareVersion, key("Version"));
    show(BuildTime, key("BuildDate"));
    show(ChannelNum, key("ChannelNum"));
    show(DeviceType, key("DeviceType"));
    IPDefaultButton->setEnabled(!HttpPort->text().isEmpty());
}
