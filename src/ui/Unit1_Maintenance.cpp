/*
 * Runs maintenance actions on the open session: reboot, factory reset of chosen groups, and
 * setting the device clock. Each runs on the window's thread between BusyCursor and NormalCursor.
 * RunSessionOperation shows a good result's text in the status bar and a failed one in an error
 * box, and any thrown exception ends the session through ShowFailure. An optional "then" callback
 * sees the result first and can stop that handling by returning false.
 */
#include "ui/Unit1.h"

#include "discovery/DeviceListModel.h"
#include "maintenance/DeviceRun.h"
#include "maintenance/Maintenance.h"
#include "protocol/Clock.h"
#include "protocol/JsonText.h"
#include "session/DeviceSession.h"
#include "ui/Prompts.h"
#include "ui/TextAreas.h"
#include "ui/Unit3.h"

void TForm1::RebootButtonClick() {
    RebootDevice(MaintenanceText::tr("Перезагрузить устройство?"));
}

void TForm1::RebootDevice(const QString& question) {
    if (!SessionOpen())
        return;
    const int answer = prompts().Question(
        this, Prompts::Warning, question,
        {MaintenanceText::tr("OK"), MaintenanceText::tr("Cancel")},
        Session->Host() + QStringLiteral(": ") + QString::number(Session->Port()));
    // Only answer 0, the OK button, goes on; any other answer leaves the device untouched.
    if (answer != 0)
        return;
    try {
        BusyCursor();
        const OpResult result = Reboot(*Session);
        NormalCursor();
        if (!result.ok()) {
            prompts().Message(this, Prompts::Error, result.text);
            return;
        }
        // After an accepted reboot the connection is dropped, and the result text goes to the
        // status bar instead of a box.
        Session->Disconnect();
        LogStatusBar(result.text);
    } catch (const std::exception& e) {
        ShowFailure(e, FailureEffect::SessionEnds, SessionText::tr("Ошибка обмена"));
    }
}

void TForm1::ResetSettingsButtonClick() {
    if (!SessionOpen())
        return;
    const QList<ResetGroupDef> offered = ResetGroupsFor(SessionDevice().Channel);
    QStringList captions;
    for (const ResetGroupDef& g : offered)
        captions << MaintenanceText::tr(g.caption);
    Form3->setWindowTitle(MaintenanceText::tr("Сбросить настройки"));
    Form3->SetItems(captions);
    // The session is checked again because it can end while the dialog is open.
    if (Form3->exec() != QDialog::Accepted || !SessionOpen())
        return;
    QList<ResetGroup> groups;
    // Checked() gives indexes into the captions, which were built in the order of offered, so each
    // index selects its group.
    for (int i : Form3->Checked())
        groups << offered[i].group;
    RunSessionOperation([&] { return FactoryReset(*Session, groups, ListedHost(SessionDevice())); },
                        [this](const OpResult& result) {
                            // A reset always ends the session; one that needs a restart asks for it
                            // first.
                            const bool restart = IsRet(result.ret, Ret::NeedsReboot);
                            if (restart)
                                RebootDevice(
                                    MaintenanceText::tr("Требуется перезагрузить устройство"));
                            Session->Disconnect();
                            // Returning false when a restart was asked for skips
                            // RunSessionOperation's own message, so only the reboot's outcome is
                            // shown.
                            return !restart;
                        });
}

void TForm1::SetCurrentTimeButtonClick() {
    if (SessionOpen())
        RunSessionOperation([this] { return SetDeviceTime(*Session, LocalNow()); });
}

void TForm1::RunSessionOperation(const std::function<OpResult()>& operation,
                                 const std::function<bool(const OpResult&)>& then) {
    try {
        BusyCursor();
        const OpResult result = operation();
        NormalCursor();
        // An empty "then" (as from SetCurrentTimeButtonClick) goes straight to the default
        // handling.
        if (then && !then(result))
            return;
        if (result.ok())
            LogStatusBar(result.text);
        else
            prompts().Message(this, Prompts::Error, result.text);
    } catch (const std::exception& e) {
        ShowFailure(e, FailureEffect::SessionEnds, SessionText::tr("Ошибка обмена"));
    }
}
