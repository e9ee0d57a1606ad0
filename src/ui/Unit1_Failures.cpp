/*
 * Reports a failure in one error box, built from an optional headline and the error's detail. The
 * session is ended first when the effect asks for it, and the normal cursor is always put back.
 */
#include "ui/Unit1.h"

#include "protocol/Errors.h"
#include "session/DeviceSession.h"
#include "ui/Prompts.h"

namespace {

// The box's text: the headline and the detail below it, or the message alone.
QString FailureText(const std::exception& error, const QString& headline) {
    if (headline.isEmpty())
        return ErrorText(error);
    // With a headline, a MessageError contributes its user detail and any other error its plain
    // text; an empty detail leaves the headline alone.
    const auto* typed = dynamic_cast<const MessageError*>(&error);
    const QString detail = typed ? typed->UserDetail() : ErrorText(error);
    return detail.isEmpty() ? headline : headline + QStringLiteral("\r\n") + detail;
}

} // namespace

void TForm1::ShowFailure(const std::exception& error, FailureEffect effect, const QString& headline,
                         const QString& button) {
    // The session is closed before the box opens.
    if (effect == FailureEffect::SessionEnds)
        Session->Disconnect();
    NormalCursor();
    prompts().Message(this, Prompts::Error, FailureText(error, headline), QString(), button);
}
