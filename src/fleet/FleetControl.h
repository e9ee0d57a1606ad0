#pragma once

#include <QMutex>
#include <QWaitCondition>

#include <atomic>

// A run's cancellation: set from any thread, seen by every device's work between its
// steps and inside its waits, which it ends at once.
class FleetControl {
public:
    void Cancel() {
        QMutexLocker lock(&m_mutex);
        m_cancelled = true;
        m_wake.wakeAll();
    }
    bool Cancelled() const { return m_cancelled; }
    // Waits `ms` milliseconds; false when the run is (or gets) cancelled.
    bool Wait(int ms) {
        QDeadlineTimer deadline(qMax(ms, 0));
        QMutexLocker lock(&m_mutex);
        while (!m_cancelled && !deadline.hasExpired())
            m_wake.wait(&m_mutex, deadline);
        return !m_cancelled;
    }

private:
    std::atomic<bool> m_cancelled{false};
    QMutex m_mutex;
    QWaitCondition m_wake;
};
