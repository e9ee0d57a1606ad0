// The password change: on the connected device, or on every ticked device through the
// fleet engine, off the window's thread.
#include "ui/Unit1.h"

#include "discovery/DeviceList.h"
#include "discovery/DeviceListModel.h"
#include "fleet/FleetJournal.h"
#include "fleet/FleetOperations.h"
#include "maintenance/Maintenance.h"
#include "protocol/Errors.h"
#include "protocol/PasswordHash.h"
#include "ui/BulkRun.h"
#include "ui/FleetWindowRun.h"
#include "ui/Prompts.h"
#include "ui/TextAreas.h"
#include "ui/Widgets.h"

#include <QLineEdit>

void TForm1::UserDblClick() {
    User->clear();
}

void TForm1::PasswordDblClick() {
    Password->clear();
}

void TForm1::NewPasswordDblClick() {
    NewPassword->clear();
}

// Ignored while a bulk run is under way. With a session open only the connected device is changed;
// without one, the change goes to the ticked rows, or to the rows of a resumed run.
void TForm1::ChangePassButtonClick() {
    if (BulkRunning())
        return;
    if (SessionOpen())
        ChangePasswordSingle();
    else
        ChangePasswordBulk();
}

void TForm1::ChangePasswordSingle() {
    // The two entries are compared by PasswordHash rather than as text, and equal hashes stop the
    // change before anything is sent.
    if (PasswordHash(Password->text()) == PasswordHash(NewPassword->text())) {
        prompts().Message(this, Prompts::Warning, MaintenanceText::tr("Пароли одинаковые"));
        return;
    }
    // The three fields are read inside the lambda, at the moment RunSessionOperation calls it.
    RunSessionOperation([this] {
        return ChangePassword(*Session, User->text(), Password->text(), NewPassword->text());
    });
}

void TForm1::ChangePasswordBulk() {
    if (SearchRunning())
        return;
    // A run cut short and chosen for resumption at start goes on over its own devices.
    const bool resuming = FleetResumeArmed(QStringLiteral("passwd"));
    const QList<int> rows = resuming ? ResumeRows() : TableStrings->CheckedRows();
    if (rows.isEmpty()) {
        prompts().Message(this, Prompts::Warning, FleetText::tr("Устройство не выбрано"));
        return;
    }
    if (PasswordHash(Password->text()) == PasswordHash(NewPassword->text())) {
        prompts().Message(this, Prompts::Warning, MaintenanceText::tr("Пароли одинаковые"));
        return;
    }
    // Question returns 0 for the OK button and any other answer cancels; the row count fills %1 in
    // either text.
    if (prompts().Question(this, Prompts::Confirmation,
                           (resuming ? FleetText::tr("Продолжить смену пароля: устройств %1?")
                                     : FleetText::tr("Сменить пароль %1 устройств?"))
                               .arg(rows.size()),
                           OkCancel()) != 0)
        return;

    DeviceLogin login{User->text(), Password->text()};
    try {
        // A timeout field that is not a whole number stops here, before any row is read or any
        // device contacted, and the session is left as it was.
        login.connectTimeoutMs = WholeNumber(EditTCP_ConnectTimeout);
        login.readTimeoutMs = WholeNumber(EditTCP_ReadTimeout);
    } catch (const ConversionError& e) {
        ShowFailure(e, FailureEffect::SessionStays);
        return;
    }
    // The devices, all read before the run starts: a row that cannot be read stops it
    // before any device is changed.
    QList<FleetTarget> targets = resuming ? m_fleetResume->targets : QList<FleetTarget>();
    for (int row : resuming ? QList<int>() : rows) {
        try {
            const DeviceTarget t = TargetOf(TableStrings->Entry(row));
            const DeviceRow cells = TableStrings->Cells(row);
            targets << FleetTarget{t.host, t.port, cells.mac, cells.name};
        } catch (const ConversionError& e) {
            const DeviceRow cells = TableStrings->Cells(row);
            {
                // The inner block ends the BulkRun, with its single failed result recorded, before
                // ShowFailure reports the error.
                BulkRun run(*this, FleetText::tr("Смена пароля"), int(rows.size()));
                run.Result(row, cells.ip + u':' + cells.port, FailedOutcome(e.message()));
            }
            ShowFailure(e, FailureEffect::SessionStays);
            return;
        }
    }

    // One device at a time, so that the questions come in the list's order.
    FleetPolicy policy;
    policy.parallel = 1;
    policy.verify = true;
    // The counts sit in a shared object because the result and summary hooks both keep it after
    // this method has returned.
    auto summary = std::make_shared<RunSummary>();
    summary->selected = int(rows.size());
    auto targetOf = [targets](int i) { return DeviceTarget{targets[i].host, targets[i].port}; };
    FleetWindowRun::Hooks hooks;
    // A failure is stored with the device's host and port; a result that is neither ok nor failed
    // is counted nowhere.
    hooks.result = [summary, targetOf](int i, const FleetResult& r) {
        if (r.ok())
            ++summary->done;
        else if (r.failed())
            summary->AddError(targetOf(i), FleetWindowRun::ResultText(r));
    };
    // Returns whether the run moves on: a refused login or a silent device asks the user, and only
    // OK (answer 0) continues; every other outcome continues without asking.
    hooks.goOn = [this, targets](int i, const FleetResult& r) {
        const QString caption = targets[i].Text();
        if (r.outcome == FleetOutcome::LoginRefused)
            return prompts().Question(this, Prompts::Error,
                                      FleetText::tr("%1, продолжить?").arg(r.text), OkCancel(),
                                      caption) == 0;
        if (r.outcome == FleetOutcome::NoAnswer)
            return prompts().Question(this, Prompts::Error,
                                      FleetText::tr("Устройство не отвечает, продолжить дальше?"),
                                      OkCancel(), caption) == 0;
        return true;
    };
    hooks.summary = [summary](const FleetSummary&) { return summary->PasswordText(); };
    // The new password is read from its field once, here, when the operation is built.
    auto* run =
        new FleetWindowRun(*this, FleetText::tr("Смена пароля"), rows, targets,
                           PasswordOperation(NewPassword->text()), policy, login, std::move(hooks));
    JournalFleetRun(*run, {});
    run->Start();
}
