// The password change: on the connected device, or on every ticked device one after the
// other, each over a short session of its own.
#include "ui/Unit1.h"

#include "discovery/DeviceList.h"
#include "discovery/DeviceListModel.h"
#include "maintenance/Maintenance.h"
#include "protocol/Errors.h"
#include "protocol/PasswordHash.h"
#include "session/DeviceSession.h"
#include "ui/BulkRun.h"
#include "ui/Prompts.h"
#include "ui/Widgets.h"

#include <QLineEdit>

namespace {

const QStringList OkCancel = {QStringLiteral("OK"), QStringLiteral("Cancel")};

} // namespace

void TForm1::UserDblClick() {
    User->clear();
}

void TForm1::PasswordDblClick() {
    Password->clear();
}

void TForm1::NewPasswordDblClick() {
    NewPassword->clear();
}

void TForm1::ChangePassButtonClick() {
    if (BulkRunning())
        return;
    if (SessionOpen())
        ChangePasswordSingle();
    else
        ChangePasswordBulk();
}

void TForm1::ChangePasswordSingle() {
    if (PasswordHash(Password->text()) == PasswordHash(NewPassword->text())) {
        prompts().Message(this, Prompts::Warning, QStringLiteral("Пароли одинаковые"));
        return;
    }
    RunSessionOperation([this] {
        return ChangePassword(*Session, User->text(), Password->text(), NewPassword->text());
    });
}

void TForm1::ChangePasswordBulk() {
    if (SearchRunning())
        return;
    const QList<int> rows = TableStrings->CheckedRows();
    if (rows.isEmpty()) {
        prompts().Message(this, Prompts::Warning, QStringLiteral("Устройство не выбрано"));
        return;
    }
    if (PasswordHash(Password->text()) == PasswordHash(NewPassword->text())) {
        prompts().Message(this, Prompts::Warning, QStringLiteral("Пароли одинаковые"));
        return;
    }
    if (prompts().Question(this, Prompts::Confirmation,
                           QStringLiteral("Сменить пароль ") + QString::number(rows.size()) +
                               QStringLiteral(" устройств?"),
                           OkCancel) != 0)
        return;

    DeviceLogin login{User->text(), Password->text()};
    try {
        login.connectTimeoutMs = WholeNumber(EditTCP_ConnectTimeout);
        login.readTimeoutMs = WholeNumber(EditTCP_ReadTimeout);
    } catch (const ConversionError& e) {
        ShowFailure(e, FailureEffect::SessionStays);
        return;
    }
    const QString user = User->text();
    const QString oldPassword = Password->text();
    const QString newPassword = NewPassword->text();
    auto change = [&](DeviceSession& s) {
        return ChangePassword(s, user, oldPassword, newPassword);
    };

    BulkRun run(*this, QStringLiteral("Смена пароля"), int(rows.size()));
    BusyCursor();
    RunSummary summary;
    summary.selected = int(rows.size());
    for (int row : rows) {
        if (run.StopRequested())
            return;
        DeviceTarget target;
        try {
            target = TargetOf(TableStrings->Entry(row));
        } catch (const ConversionError& e) {
            const DeviceRow cells = TableStrings->Cells(row);
            run.Result(row, cells.ip + u':' + cells.port, FailedOutcome(e.message()));
            ShowFailure(e, FailureEffect::SessionStays);
            return;
        }
        const DeviceOutcome outcome = RunOnDevice(
            run.Session(), target, login, change,
            [this](const DeviceSession::Login& l) { SetPanelText(Panel::SessionId, l.sessionId); });
        run.Result(row, target.Text(), outcome);
        const QString caption = target.Text();
        switch (outcome.stage) {
        case DeviceOutcome::Done:
            ++summary.done;
            break;
        case DeviceOutcome::Refused:
            summary.AddError(target, outcome.text);
            break;
        case DeviceOutcome::LoginRefused:
            NormalCursor();
            if (prompts().Question(this, Prompts::Error,
                                   outcome.text + QStringLiteral(", продолжить?"), OkCancel,
                                   caption) != 0)
                return;
            BusyCursor();
            summary.AddError(target, outcome.text);
            break;
        case DeviceOutcome::NoAnswer:
            summary.AddError(target, NoAnswerText());
            NormalCursor();
            if (prompts().Question(this, Prompts::Error,
                                   QStringLiteral("Устройство не отвечает, продолжить дальше?"),
                                   OkCancel, caption) != 0)
                return;
            BusyCursor();
            break;
        }
        run.EndDevice();
    }
    run.Finished(summary.PasswordText());
    NormalCursor();
    prompts().Message(this, Prompts::Information, summary.PasswordText());
}
