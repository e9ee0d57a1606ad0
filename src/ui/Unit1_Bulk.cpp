// Runs over the ticked devices: the safe form of the window while one goes on, and the
// result of every device in the table and on the Log page.
#include "ui/Unit1.h"

#include "app/DatedFileName.h"
#include "app/ProgramFolder.h"
#include "discovery/DeviceListModel.h"
#include "discovery/UdpSearch.h"
#include "fleet/FleetReport.h"
#include "protocol/Clock.h"
#include "protocol/Errors.h"
#include "protocol/Packet.h"
#include "ui/BulkRun.h"
#include "ui/DeviceGrid.h"
#include "ui/Prompts.h"
#include "ui/TextAreas.h"

#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <QTimer>

namespace {

QString TimeText() {
    return LocalNow().toString(QStringLiteral("hh:mm:ss"));
}

} // namespace

BulkRun::BulkRun(TForm1& window, const QString& title, int devices) : m_f(window) {
    m_f.m_bulkRun = this;
    // The containers go grey as a whole, so that a control a page enables meanwhile stays
    // unusable; the table stays, to follow the run and scroll it, and so does the Log page.
    // The top panel goes control by control: its picture stays as it is.
    QList<QWidget*> off = {m_f.Panel5,    m_f.Panel1,    m_f.TabSheet1,
                           m_f.TabSheet2, m_f.TabSheet3, m_f.TabSheet4,
                           m_f.TabSheet5, m_f.TabSheet6, m_f.TabSheet7};
    for (QWidget* w : m_f.Panel3->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (w != m_f.HeaderImage)
            off << w;
    for (QWidget* w : off)
        if (w && w->isEnabled()) {
            w->setEnabled(false);
            m_disabled << w;
        }
    for (QAction* a : m_f.PopupMenu1->actions())
        if (a->isEnabled()) {
            a->setEnabled(false);
            m_disabledActions << a;
        }
    QObject::connect(&m_session, &DeviceSession::stateChanged, &m_f,
                     [this] { m_f.RenderSessionState(&m_session); });
    m_f.TableStrings->ClearResults();
    Log(TimeText() + u' ' + FleetText::tr("%1: %2 устройств").arg(title, QString::number(devices)));
}

BulkRun::~BulkRun() {
    if (!m_finished)
        Log(TimeText() + u' ' + FleetText::tr("Прервано"));
    End();
}

void BulkRun::End() {
    if (m_ended)
        return;
    m_ended = true;
    m_session.Disconnect();
    m_row = -1;
    m_f.m_bulkRun = nullptr;
    for (const QPointer<QWidget>& w : std::as_const(m_disabled))
        if (w)
            w->setEnabled(true);
    for (const QPointer<QAction>& a : std::as_const(m_disabledActions))
        if (a)
            a->setEnabled(true);
    m_f.NormalCursor();
    m_f.SetPanelText(TForm1::Panel::SessionId, QString::fromLatin1(Packet::NoSession));
    m_f.RenderSessionState(m_f.Session);
    if (m_stop)
        QTimer::singleShot(0, &m_f, &QWidget::close);
}

void BulkRun::ShowRow(int row, const QString& panelText) {
    m_row = row;
    m_f.SetPanelText(TForm1::Panel::Connection, panelText);
    m_f.StatusBar1->repaint();
    m_f.Table->viewport()->repaint();
}

void BulkRun::Result(int row, const QString& address, const DeviceOutcome& outcome) {
    const RowResult result{outcome.text, outcome.RetCode(), outcome.time, outcome.ok()};
    // A device of a resumed run that the list no longer holds has its result on the Log
    // page only.
    if (row >= 0 && row < m_f.TableStrings->Count()) {
        m_f.TableStrings->SetResult(row, result);
        // The column takes room for the widest result from the columns right of the port.
        m_resultWidth = qMax(m_resultWidth, m_f.ResultTextWidth(result));
        m_f.FitResultColumn(m_resultWidth);
    }
    Log(outcome.time.toString(QStringLiteral("hh:mm:ss")) + u' ' + address + QStringLiteral(" - ") +
        outcome.text + (result.ret ? FleetText::tr(" (Ret %1)").arg(*result.ret) : QString()));
}

void BulkRun::Finished(const QString& summary) {
    m_finished = true;
    QString line = summary;
    line.replace(u'\r', QStringLiteral(", "));
    Log(TimeText() + u' ' + line);
    End();
}

void BulkRun::Log(const QString& line) {
    // The run's list is written whether or not the exchange log is switched on.
    m_f.LogMemo1->appendPlainText(line);
}

bool TForm1::BulkRowShown(int ARow) const {
    return m_bulkRun && m_bulkRun->ShownRow() >= 0 && m_bulkRun->ShownRow() == ARow - 1;
}

bool TForm1::SearchRunning() const {
    return Search->Sending() || Search->Running();
}

int TForm1::ResultTextWidth(const RowResult& result) const {
    return Table->fontMetrics().horizontalAdvance(DeviceListModel::ResultText(result)) + 12;
}

void TForm1::FitResultColumn(int width) {
    int spare = Table->viewport()->width();
    for (int c = 0; c < DeviceListModel::Mac; ++c)
        spare -= Table->columnWidth(c);
    // MAC, Cloud ID and name keep what their header and texts need; the result gets the
    // width of its longest text. What is left is shared by the three; when nothing is left,
    // the table scrolls sideways instead of cutting a column.
    const QAbstractItemView* view = Table;
    int needs[3] = {};
    int needed = 0;
    for (int c = DeviceListModel::Mac; c <= DeviceListModel::Name; ++c) {
        int& need = needs[c - DeviceListModel::Mac];
        need = qMax(Table->horizontalHeader()->sectionSizeHint(c), view->sizeHintForColumn(c));
        needed += need;
    }
    const int result = qMax(60, width);
    const int share = qMax(0, spare - result - needed) / 3;
    Table->setColumnWidth(DeviceListModel::Result, result);
    for (int c = DeviceListModel::Mac; c <= DeviceListModel::Name; ++c)
        Table->setColumnWidth(c, needs[c - DeviceListModel::Mac] + share);
}

void TForm1::KeepRunResults(const QList<FleetTarget>& targets, const QList<FleetResult>& results) {
    m_runTargets = targets;
    m_runResults = results;
}

void TForm1::SaveResultsButtonClick() {
    if (BulkRunning())
        return;
    if (m_runResults.isEmpty()) {
        prompts().Message(this, Prompts::Warning, FleetText::tr("Нет данных для сохранения"));
        return;
    }
    QString path = prompts().SaveFileName(
        this, FleetText::tr("Save Results"), FleetText::tr("CSV (*.csv);;JSON (*.json)"),
        QDir(ProgramFolder())
            .filePath(QFileInfo(DatedFileName(false, QStringLiteral("csv"))).fileName()),
        QStringLiteral("csv"));
    if (path.isEmpty())
        return;
    if (!IsFleetReportName(path))
        path += QStringLiteral(".csv");
    try {
        WriteFleetReport(path, m_runTargets, m_runResults);
    } catch (const FileError& e) {
        ShowFailure(e, FailureEffect::SessionStays);
        return;
    }
    LogStatusBar(FleetText::tr("Результаты: %1").arg(QFileInfo(path).fileName()));
}
