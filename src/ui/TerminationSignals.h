#pragma once

#include <QObject>

class QSocketNotifier;

// SIGTERM and SIGINT as a Qt signal on the thread that made this object. The handler does
// only what a signal handler may: it writes the signal's number to a pipe, whose other end
// a QSocketNotifier reads in the event loop. The handler gives itself up as it runs, so a
// second signal ends the program at once should the first not manage it. One per process;
// nothing happens on systems without POSIX signals.
class TerminationSignals : public QObject {
    Q_OBJECT
public:
    explicit TerminationSignals(QObject* parent = nullptr);
    ~TerminationSignals() override; // the default actions again

    // Whether the handlers are in place.
    bool Installed() const { return m_notifier != nullptr; }

signals:
    void received(int signal);

private:
    void Read();
    QSocketNotifier* m_notifier = nullptr;
};
