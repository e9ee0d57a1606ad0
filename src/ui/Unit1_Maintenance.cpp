#include "Unit1.h"

#include "DeviceSession.h"
#include "Maintenance.h"
#include "Prompts.h"

void TForm1::RebootButtonClick() {
    RebootDevice(QStringLiteral("Перезагрузить устройство?"));
}

void TForm1::RebootDevice(const QString& question) {
    if (!SessionOpen())
        return;
    const int answer = prompts().Question(
        this, Prompts::Warning, question, {QStringLiteral("OK"), QStringLiteral("Cancel")},
        Session->Host() + QStringLiteral(": ") + QString::number(Session->Port()));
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
        Session->Disconnect();
        LogStatusBar(result.text);
    } catch (const std::exception& e) {
        ExchangeFailed(e);
    }
}
