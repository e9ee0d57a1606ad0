// Bulk renumbering: consecutive addresses for the ticked devices by the UDP address change.
#include "ui/Unit1.h"

#include "discovery/DeviceList.h"
#include "discovery/DeviceListModel.h"
#include "maintenance/Renumber.h"
#include "protocol/Errors.h"
#include "protocol/JsonText.h"
#include "ui/BulkRun.h"
#include "ui/Prompts.h"
#include "ui/Widgets.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>

void TForm1::AutorenumButtonClick() {
    if (BulkRunning())
        return;
    if (SessionOpen()) {
        prompts().Message(this, Prompts::Warning, QStringLiteral("Возможно только в режиме UDP"));
        return;
    }
    // The search holds the same port and fills the list anew when it ends.
    if (SearchRunning())
        return;
    const QList<int> rows = TableStrings->CheckedRows();
    int skipped = 0;
    for (int row : rows)
        skipped += !Renumber::Reachable(TableStrings->Entry(row));
    if (IP->text().isEmpty() || rows.isEmpty()) {
        prompts().Message(this, Prompts::Warning, QStringLiteral("Устройство не выбрано"));
        return;
    }
    Renumber::Plan p;
    try {
        p = Renumber::MakePlan(StartIP->text(), Submask->text(), GateWay->text(), int(rows.size()),
                               skipped);
    } catch (const ConversionError& e) {
        ShowFailure(e, FailureEffect::SessionStays);
        return;
    }
    if (const QString refusal = Renumber::PlanRefusal(p); !refusal.isEmpty()) {
        prompts().Message(this, Prompts::Warning, refusal);
        return;
    }
    if (prompts().Question(this, Prompts::Confirmation, Renumber::Question(p),
                           {QStringLiteral("OK"), QStringLiteral("Cancel")}, IP->text()) != 0)
        return;

    const int selected = SelectInterfaces->currentIndex();
    const QString pcMac = selected >= 0 && selected < InterfaceLists.size()
                              ? InterfaceLists[selected].MAC
                              : QString();
    const QString localAddress = SelectIP->currentText();
    BulkRun run(*this, QStringLiteral("Автонумерация"), int(rows.size()));
    BusyCursor();
    RunSummary summary;
    summary.selected = p.selected;
    summary.skipped = p.skipped;
    QString current = p.start;
    for (int row : rows) {
        if (run.StopRequested())
            return;
        const TableString entry = TableStrings->Entry(row);
        const DeviceRow cells = TableStrings->Cells(row);
        QString oldIp = cells.ip;
        QString address = cells.ip + u':' + cells.port;
        try {
            oldIp = ListedHost(entry);
            address = oldIp + u':' + cells.port;
            run.ShowRow(row, QStringLiteral("UDP ") + address);
            if (!Renumber::Reachable(entry)) {
                run.Result(row, address, FailedOutcome(Renumber::SkippedText()));
                run.EndDevice();
                continue;
            }
            const Renumber::Step step = Renumber::ChangeAddress(
                entry.NetWork_NetCommon_udp, current, p, pcMac, User->text(), Password->text(),
                localAddress, [] { QCoreApplication::processEvents(); });
            const DeviceOutcome outcome = Renumber::OutcomeOf(step, current);
            run.Result(row, address, outcome);
            if (!step.ret) {
                NormalCursor();
                prompts().Message(this, Prompts::Error, outcome.text);
                BusyCursor();
            } else if (outcome.ok()) {
                DeviceRow moved = cells;
                moved.ip = current;
                TableStrings->SetCells(row, moved);
                TableStrings->SetText(row, step.changedText);
                current = IPAddLast(current, 1);
                ++summary.done;
            } else {
                NormalCursor();
                if (prompts().Question(
                        this, Prompts::Error, outcome.text + QStringLiteral(", продолжить?"),
                        {QStringLiteral("OK"), QStringLiteral("Cancel")}, oldIp) != 0)
                    return;
                BusyCursor();
                ++summary.errors;
            }
        } catch (const ConversionError& e) {
            run.Result(row, address, FailedOutcome(e.message()));
            ShowFailure(e, FailureEffect::SessionStays);
            return;
        } catch (const SocketError& e) {
            // The socket cannot be had: no other device would fare better.
            run.Result(row, address, Renumber::OutcomeOf(e));
            ShowFailure(e, FailureEffect::SessionStays);
            return;
        }
        run.EndDevice();
    }
    run.Finished(summary.RenumberText());
    NormalCursor();
    UDP_UpdatePages();
    prompts().Message(this, Prompts::Information, summary.RenumberText());
}
