/*
 * Catches any exception that leaves QApplication::notify, writes it to the error output and shows
 * it in an error box over the active window.
 */
#include "ui/GuardedApplication.h"

#include "protocol/Errors.h"
#include "ui/Prompts.h"
#include "ui/TextAreas.h"

#include <QWidget>

namespace {

void Report(const QString& reason) {
    qCritical("Unhandled error in an event handler: %s", qUtf8Printable(reason));
    prompts().Message(QApplication::activeWindow(), Prompts::Error,
                      MainWindowText::tr("Внутренняя ошибка программы: %1").arg(reason));
}

} // namespace

bool GuardedApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
        Report(ErrorText(e));
    } catch (...) {
        Report(MainWindowText::tr("unknown exception"));
    }
    // Reached only after a catch: the event counts as not handled.
    return false;
}
