/*
 * Builds and drives the device grid: DeviceListModel TableStrings is the data and DeviceGrid Table
 * is the view. Clicks reach TableSelectCell through the grid's selector, and keyboard or program
 * moves reach it through currentChanged. Column 1 toggles an entry's tick rather than selecting
 * it. The delegate asks RowConnected and the tick state to mark rows. UDP_UpdatePages copies the
 * active entry's listed values into the parameter widgets.
 */
#include "ui/Unit1.h"

#include "discovery/DeviceList.h"
#include "discovery/DeviceListModel.h"
#include "protocol/Errors.h"
#include "protocol/JsonText.h"
#include "session/DeviceSession.h"
#include "ui/DeviceGrid.h"
#include "ui/Widgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

// Table rows are counted as the user sees them: row 0 is the header, row r shows entry
// r - 1 (the model's row r - 1).

void TForm1::BuildDeviceTable() {
    TableStrings = new DeviceListModel(this);
    Table = Named<DeviceGrid>("Table");
    Table->setModel(TableStrings);
    Table->verticalHeader()->hide();
    Table->verticalHeader()->setDefaultSectionSize(22);
    Table->setSelectionBehavior(QAbstractItemView::SelectRows);
    Table->setSelectionMode(QAbstractItemView::SingleSelection);
    Table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Table->setContextMenuPolicy(Qt::CustomContextMenu);
    Table->horizontalHeader()->setHighlightSections(false);
    Table->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    Table->setWordWrap(false);
    // Pixel widths of the first four columns; the rest keep the header's defaults.
    const int widths[] = {30, 20, 103, 60};
    for (int c = 0; c < 4; ++c)
        Table->setColumnWidth(c, widths[c]);
    // The result column shows once a bulk run wrote results, until the next run.
    Table->setColumnHidden(DeviceListModel::Result, true);
    // When results show, the column fits its text; when they hide, FormResize spreads the space
    // again.
    connect(TableStrings, &DeviceListModel::resultsShownChanged, this, [this](bool shown) {
        Table->setColumnHidden(DeviceListModel::Result, !shown);
        if (shown)
            Table->resizeColumnToContents(DeviceListModel::Result);
        else
            FormResize(); // the other columns get their room back
    });
    // The delegate works in model rows: the first callback adds 1 for RowConnected, and the second
    // checks the range before reading the tick.
    Table->setItemDelegate(new DeviceCellDelegate([this](int row) { return RowConnected(row + 1); },
                                                  [this](int row) {
                                                      return row >= 0 &&
                                                             row < TableStrings->Count() &&
                                                             TableStrings->Checked(row);
                                                  },
                                                  Table));
    // The grid asks TableSelectCell whether a clicked cell may become selected.
    Table->SetSelector([this](int col, int row) { return TableSelectCell(col, row); });
    connect(Table->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& now) { TableCurrentChanged(now.row(), now.column()); });
}

QString TForm1::CellText(int ACol, int ARow) const {
    return TableStrings->index(ARow - 1, ACol).data().toString();
}

// value() gives an empty string for a missing item, so a shorter list leaves the last cells blank.
void TForm1::SetTableRow(int ARow, const QStringList& columns2to6) {
    TableStrings->SetCells(ARow - 1,
                           {columns2to6.value(0), columns2to6.value(1), columns2to6.value(2),
                            columns2to6.value(3), columns2to6.value(4)});
}

bool TForm1::RowConnected(int ARow) const {
    // Out-of-range rows are never marked connected.
    if (ARow < 1 || ARow > TableStrings->Count())
        return false;
    if (BulkRowShown(ARow))
        return true;
    // The session the connection panel shows: the row it works with has its host and port.
    const DeviceSession* shown = m_panelSession ? m_panelSession : Session;
    if (shown->State() == SessionState::Idle)
        return false;
    const DeviceRow cells = TableStrings->Cells(ARow - 1);
    bool portOk = false;
    // The port must parse as unsigned and equal the session's, and the address must match its host
    // text exactly; port "abc" never matches.
    const uint port = cells.port.toUInt(&portOk);
    return portOk && port == shown->Port() && cells.ip == shown->Host();
}

void TForm1::SortingIP() {
    if (TableStrings->IsEmpty())
        return;
    ActiveIndex = 0;
    TableStrings->SortByAddress();
    {
        // The current row is moved to the first row without signals, so TableCurrentChanged cannot
        // change ActiveIndex during the sort.
        const QSignalBlocker block(Table->selectionModel());
        Table->setCurrentCell(0, 0);
    }
    Table->viewport()->update();
    ActiveIndex = 0;
    UDP_UpdatePages();
    Table->setFocus();
}

// Returns whether the grid may select the cell; the header row (0) and the tick column never are.
bool TForm1::TableSelectCell(int ACol, int ARow) {
    if (ARow < 1)
        return false;
    if (ACol == 1 && !TableStrings->IsEmpty()) {
        // The ticks say which devices a run works on: they keep still while one goes on.
        if (ARow - 1 < TableStrings->Count() && !BulkRunning())
            TableStrings->ToggleChecked(ARow - 1);
        return false;
    }
    // With a session open the cell is selected but the active entry and pages stay as they are.
    if (!SessionOpen() && ACol != 1 && !TableStrings->IsEmpty() &&
        ARow - 1 < TableStrings->Count()) {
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
    TableStrings->SetAllChecked(true);
}

void TForm1::CancelAllClick() {
    TableStrings->SetAllChecked(false);
}

void TForm1::SortTableClick() {
    if (!SessionOpen())
        SortingIP();
}

void TForm1::UDP_UpdatePages() {
    // Saving is offered only on TabSheet3 and only when the list has entries.
    SaveParamButton->setEnabled(PageControl1->currentWidget() == TabSheet3 &&
                                !TableStrings->IsEmpty());
    // Stops after the button state if ActiveIndex points at no entry, so the widgets keep their
    // old values.
    if (ActiveIndex < 0 || ActiveIndex >= TableStrings->Count())
        return;
    const ListedValues v = ListedValuesOf(TableStrings->Entry(ActiveIndex));
    // Line edits get their text and combo boxes their edit text; any widget is disabled when its
    // value is empty.
    auto show = [](QWidget* w, const QString& value) {
        if (auto* e = qobject_cast<QLineEdit*>(w))
            e->setText(value);
        else if (auto* c = qobject_cast<QComboBox*>(w))
            c->setEditText(value);
        w->setEnabled(!value.isEmpty());
    };
    show(IP, v.ip);
    // The start address is left as it was when the entry has no address.
    if (!v.ip.isEmpty())
        StartIP->setText(v.nextIp);
    show(GateWay, v.gateway);
    show(Submask, v.submask);
    show(CloudID, v.serialNo);
    show(TcpPort, v.tcpPort);
    show(UdpPort, v.udpPort);
    show(HttpPort, v.httpPort);
    show(HostName, v.hostName);
    show(TransferPlan, v.transferPlan);
    show(SoftWareVersion, v.version);
    show(BuildTime, v.buildDate);
    show(ChannelNum, v.channelNum);
    show(DeviceType, v.deviceType);
    // The default-address button depends on the HTTP port being known.
    IPDefaultButton->setEnabled(!v.httpPort.isEmpty());
}
