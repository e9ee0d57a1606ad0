#include "Unit1.h"

#include "DeviceSession.h"
#include "JsonText.h"
#include "Prompts.h"
#include "RetText.h"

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
        const QString reply = Session->Request(
            QStringLiteral("Set Reboot"),
            QStringLiteral(
                "{ \"Name\" : \"OPMachine\", \"OPMachine\" : { \"Action\" : \"Reboot\" }, "
                "\"SessionID\" : \"") +
                Session->SessionId() + QStringLiteral("\" }"),
            QString::fromLatin1(MsgId::Operation));
        NormalCursor();
        const QString ret = RetOf(reply);
        if (ret != QLatin1String("100")) {
            prompts().Message(this, Prompts::Error, RetText(ValueToInt(ret)));
            return;
        }
        Session->Disconnect();
        LogStatusBar(QStringLiteral("Устройство перезагружено"));
    } catch (const std::exception&) {
        ExchangeFailed();
    }
}
