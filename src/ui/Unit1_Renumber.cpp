// Bulk renumbering: consecutive addresses for the ticked devices by the UDP address change,
// one device after the other through the fleet engine, off the window's thread.
#include "ui/Unit1.h"

#include "discovery/DeviceList.h"
#include "discovery/DeviceListModel.h"
#include "fleet/FleetJournal.h"
#include "fleet/FleetOperations.h"
#include "maintenance/Renumber.h"
#include "protocol/Errors.h"
#include "protocol/JsonText.h"
#include "ui/BulkRun.h"
#include "ui/FleetWindowRun.h"
#include "ui/Prompts.h"
#include "ui/TextAreas.h"
#include "ui/Widgets.h"

#include <QComboBox>
#include <QLineEdit>

void TForm1::AutorenumButtonClick() {
    if (BulkRunning())
        return;
    if (SessionOpen()) {
        prompts().Message(this, Prompts::Warning, FleetText::tr("Возможно только в режиме UDP"));
        return;
    }
    // The search holds the same port and fills the list anew when it ends.
    if (SearchRunning())
        return;
    // A run cut short and chosen for resumption at start goes on over its own devices,
    // with the addresses it was started with.
    const bool resuming = FleetResumeArmed(QStringLiteral("renumber"));
    const QList<int> rows = resuming ? ResumeRows() : TableStrings->CheckedRows();
    auto reachable = [this](int row) {
        return row >= 0 && Renumber::Reachable(TableStrings->Entry(row));
    };
    int skipped = 0;
    for (int row : rows)
        skipped += !reachable(row);
    if (IP->text().isEmpty() || rows.isEmpty()) {
        prompts().Message(this, Prompts::Warning, FleetText::tr("Устройство не выбрано"));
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
    if (prompts().Question(this, Prompts::Confirmation, Renumber::Question(p), OkCancel(),
                           IP->text()) != 0)
        return;

    const int selected = SelectInterfaces->currentIndex();
    const QString pcMac = selected >= 0 && selected < InterfaceLists.size()
                              ? InterfaceLists[selected].MAC
                              : QString();
    const QString localAddress = SelectIP->currentText();
    // The devices in list order; those the UDP change cannot reach are skipped by the run.
    QList<FleetTarget> targets = resuming ? m_fleetResume->targets : QList<FleetTarget>();
    QStringList entries;
    for (int row : rows) {
        entries << (reachable(row) ? TableStrings->Entry(row).NetWork_NetCommon_udp : QString());
        if (resuming)
            continue;
        const TableString entry = TableStrings->Entry(row);
        const DeviceRow cells = TableStrings->Cells(row);
        try {
            targets << FleetTarget{ListedHost(entry), quint16(cells.port.toUInt()), cells.mac,
                                   cells.name};
        } catch (const ConversionError& e) {
            {
                BulkRun run(*this, FleetText::tr("Автонумерация"), int(rows.size()));
                run.Result(row, cells.ip + u':' + cells.port, FailedOutcome(e.message()));
            }
            ShowFailure(e, FailureEffect::SessionStays);
            return;
        }
    }

    auto summary = std::make_shared<RunSummary>();
    summary->selected = p.selected;
    summary->skipped = p.skipped;
    FleetWindowRun::Hooks hooks;
    hooks.shown = [targets](int i) { return QStringLiteral("UDP ") + targets[i].Text(); };
    hooks.result = [this, summary, rows, entries, p](int i, const FleetResult& r) {
        if (r.ok() && rows[i] >= 0 && !entries[i].isEmpty()) {
            // The row follows the device to its new address.
            const QString ip = r.extra.value(QStringLiteral("newAddress")).toString();
            DeviceRow moved = TableStrings->Cells(rows[i]);
            moved.ip = ip;
            TableStrings->SetCells(rows[i], moved);
            TableStrings->SetText(rows[i], Renumber::ChangedText(entries[i], ip, p));
        }
        if (r.ok()) {
            ++summary->done;
        } else if (r.failed() && r.outcome != FleetOutcome::NoAnswer) {
            // A device that did not answer keeps its address and counts neither way.
            ++summary->errors;
        }
    };
    hooks.goOn = [this, targets](int i, const FleetResult& r) {
        if (r.outcome == FleetOutcome::NoAnswer) {
            prompts().Message(this, Prompts::Error, r.text);
            return true;
        }
        if (r.outcome == FleetOutcome::Refused || r.outcome == FleetOutcome::LoginRefused)
            return prompts().Question(this, Prompts::Error,
                                      FleetText::tr("%1, продолжить?").arg(r.text), OkCancel(),
                                      targets[i].host) == 0;
        return true;
    };
    hooks.summary = [summary](const FleetSummary&) { return summary->RenumberText(); };
    hooks.ended = [this] { UDP_UpdatePages(); };
    // One device at a time by nature: the replies do not say which device answered.
    FleetPolicy policy;
    policy.parallel = 1;
    auto operation = std::make_shared<RenumberOperation>(p, entries, pcMac, localAddress);
    if (resuming)
        operation->ResumeAfter(m_fleetResume->devices);
    auto* run = new FleetWindowRun(*this, FleetText::tr("Автонумерация"), rows, targets,
                                   std::move(operation), policy,
                                   DeviceLogin{User->text(), Password->text()}, std::move(hooks));
    JournalFleetRun(*run, {{QStringLiteral("start"), StartIP->text()},
                           {QStringLiteral("mask"), Submask->text()},
                           {QStringLiteral("gateway"), GateWay->text()}});
    run->Start();
}
