/*
 * Fills and uses the Wi-Fi table on the network page, along with the address helpers beside it.
 * BuildWifiTable makes a five-column, read-only, single-row-select table whose cells are all
 * painted through WifiCellPainter, which calls WifiTableDrawCell with 1-based rows.
 * WiFiScanButtonClick fills the table from a device scan. WifiTableSelectCell stores the chosen
 * row in WifiRow, and WifiTableDblClick copies columns 0, 3 and 4 of that row into Wifi_SSID,
 * Wifi_Auth and Wifi_Encrypt. The other handlers set a PC-based next address, fill in LAN
 * defaults, or write fixed DNS values into the address edits.
 */
#include "ui/Unit1.h"

#include "maintenance/AddressHelpers.h"
#include "maintenance/WifiScan.h"
#include "session/DeviceSession.h"
#include "ui/GridCells.h"
#include "ui/Prompts.h"
#include "ui/TextAreas.h"
#include "ui/Widgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QPainter>
#include <QPlainTextEdit>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTableWidget>

namespace {

// The Wi-Fi table's cells are painted by the window's handler.
class WifiCellPainter : public QStyledItemDelegate {
public:
    // The painter keeps a pointer to the window without owning it. The table is its Qt parent.
    WifiCellPainter(TForm1* form, QObject* parent) : QStyledItemDelegate(parent), m_form(form) {}
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        // Rows are passed 1-based, so table row 0 arrives as 1, and WifiTableDrawCell subtracts
        // one to find the item.
        m_form->WifiTableDrawCell(painter, option.rect, index.column(), index.row() + 1,
                                  option.state.testFlag(QStyle::State_Selected));
    }

private:
    TForm1* m_form;
};

// Cream is the table's base colour, and so the ground of every unselected cell.
const QColor Cream(255, 251, 240);

} // namespace

QTableWidget* TForm1::BuildWifiTable() {
    auto* table = Named<QTableWidget>("WifiTable", 0, 5);
    table->verticalHeader()->hide();
    table->verticalHeader()->setDefaultSectionSize(18);
    table->horizontalHeader()->setFixedHeight(18);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    // Five width hints, one per column, go to KeepColumnsFitted.
    KeepColumnsFitted(table, {201, 57, 32, 64, 34});
    QPalette palette = table->palette();
    palette.setColor(QPalette::Base, Cream);
    table->setPalette(palette);
    table->horizontalHeader()->setStyleSheet(
        QStringLiteral("QHeaderView::section { background-color: silver; color: black; }"));
    // The table is the delegate's parent.
    table->setItemDelegate(new WifiCellPainter(this, table));
    return table;
}

bool TForm1::WifiTableSelectCell(int ACol, int ARow) {
    Q_UNUSED(ACol);
    WifiRow = ARow;
    // Row 0 is refused by the false return, though WifiRow is still set to it.
    return ARow != 0;
}

void TForm1::WifiTableDrawCell(QPainter* Canvas, const QRect& Rect, int ACol, int ARow,
                               bool selected) {
    const QTableWidgetItem* item = WifiTable->item(ARow - 1, ACol);
    // A missing item draws as empty. Text is cut to 255 characters and drawn on one line, 2 pixels
    // in from the left and 1 down.
    const QString text = item ? item->text().left(255) : QString();
    // save and restore keep this cell's pen from carrying over to the next cell drawn with the
    // same painter.
    Canvas->save();
    Canvas->fillRect(Rect,
                     selected ? QColor(Qt::gray) : WifiTable->palette().color(QPalette::Base));
    Canvas->setPen(selected ? QColor(Qt::white) : WifiTable->palette().color(QPalette::Text));
    Canvas->drawText(Rect.adjusted(2, 1, 0, 0), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                     text);
    Canvas->restore();
}

void TForm1::WiFiScanButtonClick() {
    if (!MaintenanceReady())
        return;
    try {
        BusyCursor();
        const WifiScan scan = ScanWifi(*Session);
        // When the scan finds nothing, the table is left as it was.
        if (!scan.found) {
            NormalCursor();
            return;
        }
        // The old contents are cleared and the row count is set before filling, so no rows from an
        // earlier scan remain.
        WifiTable->clearContents();
        WifiTable->setRowCount(int(scan.rows.size()));
        // The scan's member text is also appended to Memo2 on the test tab.
        Memo2->appendPlainText(scan.member);
        for (int r = 0; r < scan.rows.size(); ++r)
            for (int c = 0; c < 5; ++c)
                WifiTable->setItem(r, c, new QTableWidgetItem(scan.rows[r].value(c)));
        WifiTable->viewport()->repaint();
        WifiTable->setFocus();
        NormalCursor();
    } catch (const std::exception& e) {
        ShowFailure(e, FailureEffect::SessionEnds, SessionText::tr("Ошибка обмена"));
    }
}

void TForm1::WifiTableDblClick() {
    // WifiRow is 1-based like the painter's rows. A stored 0, or a row past the table's end, does
    // nothing.
    if (WifiTable->rowCount() < 1 || WifiRow < 1 || WifiRow > WifiTable->rowCount())
        return;
    const auto cell = [this](int column) {
        const QTableWidgetItem* item = WifiTable->item(WifiRow - 1, column);
        return item ? item->text() : QString();
    };
    Wifi_SSID->setText(cell(0));
    Wifi_Auth->setText(cell(3));
    Wifi_Encrypt->setText(cell(4));
}

void TForm1::SetPcAddressPlusOne(IpEdit* ip, IpEdit* submask, IpEdit* gateway) {
    const int adapter = SelectInterfaces->currentIndex();
    const int address = SelectIP->currentIndex();
    QString mask, pcGateway;
    // The mask and gateway come from the chosen adapter's lists at the chosen address index. An
    // adapter index out of range leaves both empty.
    if (adapter >= 0 && adapter < InterfaceLists.size()) {
        mask = InterfaceLists[adapter].Mask.value(address);
        pcGateway = InterfaceLists[adapter].Getaway.value(address);
    }
    const PcNextAddress next =
        PcAddressPlusOne(IP->text(), SelectIP->currentText(), mask, pcGateway);
    // Nothing returns silently. OutOfRange warns and changes no edit.
    switch (next.outcome) {
    case PcNextAddress::Outcome::Nothing:
        return;
    case PcNextAddress::Outcome::OutOfRange:
        prompts().Message(this, Prompts::Warning, NetworkPageText::tr("IP выходит за диапазон"));
        return;
    case PcNextAddress::Outcome::Address:
        ip->setText(next.ip);
        submask->setText(next.submask);
        gateway->setText(next.gateway);
        return;
    }
}

void TForm1::IPSetButtonClick() {
    SetPcAddressPlusOne(IP, Submask, GateWay);
}

void TForm1::WiFiIPSetButtonClick() {
    SetPcAddressPlusOne(Wifi_IP, Wifi_Submask, Wifi_GateWay);
}

void TForm1::IPDefaultButtonClick() {
    // WithLanDefaults gets the five shown values and the five default values, and its result
    // replaces all five edits.
    const LanAddresses shown =
        WithLanDefaults({IP->text(), Submask->text(), GateWay->text(), DNS1->text(), DNS2->text()},
                        {DefaultIPAddress->text(), DefaultSubmask->text(), DefaultGateWay->text(),
                         DefailtDNS1->text(), DefailtDNS2->text()});
    IP->setText(shown.ip);
    Submask->setText(shown.submask);
    GateWay->setText(shown.gateway);
    DNS1->setText(shown.dns1);
    DNS2->setText(shown.dns2);
    if (!DefaultDHCP_IPAdaptive->isChecked())
        return;
    // IPAdapt and DHCP are unchecked only when DefaultDHCP_IPAdaptive is checked, and a disabled
    // box keeps its state.
    for (QCheckBox* box : {IPAdapt, DHCP})
        if (box->isEnabled())
            box->setChecked(false);
}

void TForm1::CopyDNSButtonClick() {
    // Both DNS fields take the gateway address.
    DNS1->setText(GateWay->text());
    DNS2->setText(GateWay->text());
}

void TForm1::GoogleDNSButtonClick() {
    DNS1->setText(QString::fromLatin1(GoogleDns1));
    DNS2->setText(QString::fromLatin1(GoogleDns2));
}
