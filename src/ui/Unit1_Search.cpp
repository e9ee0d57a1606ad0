#include "ui/Unit1.h"

#include "discovery/DeviceListModel.h"
#include "discovery/UdpSearch.h"
#include "protocol/Errors.h"
#include "ui/DeviceGrid.h"
#include "ui/Prompts.h"
#include "ui/Widgets.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTableWidget>
#include <QTimer>

void TForm1::ScanButtonClick() {
    if (Search->Sending() || SessionOpen())
        return;
    SetDefault(PageReset::All);
    LogStatusBar(QStringLiteral("Поиск устройств..."));
    TableStrings->Clear();
    m_found.clear();
    Search->Reset();
    ActiveIndex = 0;
    ListFileName.clear();
    LogMemo1->clear();

    int timeout = 0;
    int count = 0;
    try {
        WholeNumber(
            EditTCP_ReadTimeout); // checked like the others; the search reads nothing with it
        timeout = WholeNumber(EditUDPSearchTimeOut);
        count = WholeNumber(EditUDPSearchCount);
    } catch (const ConversionError& e) {
        LogStatusBar(QString());
        ShowFailure(e, FailureEffect::SessionStays);
        return;
    }

    if (!m_searchCursor) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        m_searchCursor = true;
    }
    try {
        Search->StartListening();
    } catch (const SocketError& e) {
        LogStatusBar(QString());
        QApplication::restoreOverrideCursor();
        m_searchCursor = false;
        ShowFailure(e, FailureEffect::SessionStays);
        return;
    }
    TimerUDP->start(qMax(timeout, 0));
    try {
        Search->SendRequests(SelectIP->currentText(), count);
    } catch (const SocketError& e) {
        // The search goes on: replies to requests that went out are still listed.
        ShowFailure(e, FailureEffect::SessionStays);
    }
}

void TForm1::IdUDPServerUDPRead(const QByteArray& data, const QHostAddress& from, quint16 port) {
    const bool wasFull = Search->ListFull();
    switch (Search->HandleReply(m_found, data, from, port)) {
    case UdpSearch::Reply::Added:
        LogStatusBar(QStringLiteral("Поиск устройств... найдено: ") +
                     QString::number(m_found.size()));
        break;
    case UdpSearch::Reply::ListFull:
        if (!wasFull)
            LogStatusBar(QStringLiteral("Поиск устройств... найдено: ") +
                         QString::number(m_found.size()) + QStringLiteral(" (список заполнен)"));
        break;
    case UdpSearch::Reply::Ignored:
        break;
    }
}

void TForm1::TimerUDPTimer() {
    TimerUDP->stop();
    Search->StopListening();
    // The table shows the devices found once the search is over, sorted.
    TableStrings->Replace(std::move(m_found));
    m_found.clear();
    SortingIP();
    LogStatusBar(QString());
    if (m_searchCursor) {
        QApplication::restoreOverrideCursor();
        m_searchCursor = false;
    }
    if (Search->ListFull())
        prompts().Message(this, Prompts::Warning,
                          QStringLiteral("Ответили больше %1 устройств: в список внесены первые "
                                         "%1, ответы остальных пропущены.")
                              .arg(UdpSearch::MaxDevices));
}
