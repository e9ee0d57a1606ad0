/*
 * Runs the UDP device search from the main window and fills the device table with its result. A
 * scan clears the table, checks the timeout, count and range fields into a SearchPlan and starts
 * the search from the selected local address; datagrams are handed to the search as they arrive,
 * the timer handler asks it to finish, and SearchEnded moves the found devices into the table,
 * sorts them and writes the report to the Log page. A wait cursor is held from start to end, with
 * m_searchCursor making sure it is set and restored once.
 */
#include "ui/Unit1.h"

#include "discovery/AddressRanges.h"
#include "discovery/DeviceListModel.h"
#include "discovery/UdpSearch.h"
#include "protocol/Errors.h"
#include "ui/DeviceGrid.h"
#include "ui/Prompts.h"
#include "ui/TextAreas.h"
#include "ui/Widgets.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTableWidget>

namespace {

// Where the search looked and what it heard, for the Log page.
QStringList ReportLines(const SearchReport& r) {
    // One line per adapter; the address is added in parentheses only when it is known and not
    // already part of the adapter's name, and a reason follows when the request could not be sent.
    QStringList lines;
    for (const SearchReport::Adapter& a : r.adapters)
        lines << DeviceListText::tr("Поиск: широковещательный запрос с %1%2%3")
                     .arg(a.name,
                          a.address.isEmpty() || a.name.contains(a.address)
                              ? QString()
                              : QStringLiteral(" (") + a.address + u')',
                          a.failure.isEmpty()
                              ? QString()
                              : DeviceListText::tr(" - не отправлен: %1").arg(a.failure));
    if (!r.ranges.isEmpty())
        lines << DeviceListText::tr("Поиск: диапазоны %1 (адресов: %2)")
                     .arg(r.ranges, QString::number(r.rangeAddresses));
    // The total is the sum of both kinds: 3 broadcast and 250 range requests give 253.
    lines << DeviceListText::tr("Поиск: отправлено запросов %1 (%2 широковещательных, %3 по "
                                "диапазонам)")
                 .arg(r.broadcastRequests + r.rangeRequests)
                 .arg(r.broadcastRequests)
                 .arg(r.rangeRequests);
    lines << DeviceListText::tr("Поиск: принято датаграмм %1, найдено устройств %2")
                 .arg(r.datagramsHeard)
                 .arg(r.found);
    lines << DeviceListText::tr("Поиск: пропущено датаграмм: коротких %1, не ответов на поиск %2, "
                                "повторных %3, сверх списка %4")
                 .arg(r.tooShort)
                 .arg(r.notReply)
                 .arg(r.duplicate)
                 .arg(r.overCap);
    return lines;
}

} // namespace

void TForm1::ScanButtonClick() {
    // Ignored while requests are still going out or a session is open.
    if (Search->Sending() || SessionOpen())
        return;
    // The table, log and pages are cleared before the fields are checked, so a bad value still
    // leaves an empty list.
    SetDefault(PageReset::All);
    LogStatusBar(DeviceListText::tr("Поиск устройств..."));
    TableStrings->Clear();
    Search->Reset();
    ActiveIndex = 0;
    ListFileName.clear();
    LogMemo1->clear();

    SearchPlan plan;
    try {
        WholeNumber(
            EditTCP_ReadTimeout); // checked like the others; the search reads nothing with it
        plan.timeoutMs = WholeNumber(EditUDPSearchTimeOut);
        plan.count = WholeNumber(EditUDPSearchCount);
        plan.ranges = ParseAddressRanges(EditUDPSearchRanges->text());
    } catch (const ConversionError& e) {
        LogStatusBar(QString());
        ShowFailure(e, FailureEffect::SessionStays);
        return;
    }
    // The broadcast goes out from the one selected local address; the adapter is named by the
    // interface box, or by that address when the box is empty.
    plan.broadcastFrom = {SelectIP->currentText()};
    plan.adapterNames = {SelectInterfaces->currentText().isEmpty()
                             ? SelectIP->currentText()
                             : SelectInterfaces->currentText()};

    // The flag keeps a single override cursor per search, so a second scan does not stack another
    // one.
    if (!m_searchCursor) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        m_searchCursor = true;
    }
    m_searchSendFailed = false;
    QStringList failures;
    try {
        // Only the first failure is looked at; value(0) yields an empty string when the list is
        // empty.
        failures = Search->Start(plan);
    } catch (const SocketError& e) {
        LogStatusBar(QString());
        if (m_searchCursor) {
            QApplication::restoreOverrideCursor();
            m_searchCursor = false;
        }
        ShowFailure(e, FailureEffect::SessionStays);
        return;
    }
    // The search goes on: replies to requests that went out, and to the ranges, are listed.
    if (!failures.value(0).isEmpty())
        SearchSendFailed(0, failures.value(0));
}

// At most one failure is shown per search, since each scan resets the flag; the index is not used.
void TForm1::SearchSendFailed(int, const QString& reason) {
    if (m_searchSendFailed)
        return;
    m_searchSendFailed = true;
    ShowFailure(SocketError(reason), FailureEffect::SessionStays);
}

void TForm1::IdUDPServerUDPRead(const QByteArray& data, const QHostAddress& from, quint16 port) {
    Search->HandleDatagram(data, from, port);
}

void TForm1::SearchFound(int count) {
    // Painted with the window's next update: a burst of replies does not repaint the status
    // bar once for each.
    SetPanelText(PanelCount() - 1, DeviceListText::tr("Поиск устройств... найдено: %1").arg(count));
}

void TForm1::SearchListFull() {
    LogStatusBar(DeviceListText::tr("Поиск устройств... найдено: %1 (список заполнен)")
                     .arg(Search->Found().size()));
}

void TForm1::TimerUDPTimer() {
    Search->Finish();
}

void TForm1::SearchEnded() {
    // The table shows the devices found once the search is over, sorted.
    TableStrings->Replace(Search->TakeFound());
    SortingIP();
    LogStatusBar(QString());
    if (m_searchCursor) {
        QApplication::restoreOverrideCursor();
        m_searchCursor = false;
    }
    for (const QString& line : ReportLines(Search->Report()))
        LogMemo1->appendPlainText(line);
    // MaxDevices fills both %1 places in the warning.
    if (Search->ListFull())
        prompts().Message(
            this, Prompts::Warning,
            DeviceListText::tr("Ответили больше %1 устройств: в список внесены первые "
                               "%1, ответы остальных пропущены.")
                .arg(UdpSearch::MaxDevices));
}
