#include "ui/StopWorker.h"

#include <QDeadlineTimer>
#include <QThread>

bool StopWorker(QThread* thread, int ms) {
    if (!thread)
        return true;
    // Connected before the wait, so that an end just after it is not missed; a deletion
    // below drops the call still queued.
    QObject::connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    thread->requestInterruption();
    if (thread->wait(QDeadlineTimer(ms))) {
        delete thread;
        return true;
    }
    thread->setParent(nullptr);
    return false;
}
