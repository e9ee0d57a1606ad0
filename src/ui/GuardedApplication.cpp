#include "ui/GuardedApplication.h"

#include "protocol/Errors.h"
#include "ui/Prompts.h"

#include <QWidget>

namespace {

void Report(const QString& reason) {
    qCritical("Unhandled error in an event handler: %s", qUtf8Printable(reason));
    prompts().Message(QApplication::activeWindow(), Prompts::Error,
                      QStringLiteral("Внутренняя ошибка программы: ") + reason);
}

} // namespace

bool GuardedApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
        Report(ErrorText(e));
    } catch (...) {
        Report(QStringLiteral("unknown exception"));
    }
    return false;
}
