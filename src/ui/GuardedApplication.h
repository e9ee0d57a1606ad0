#pragma once

#include <QApplication>

// The program's application object. No exception may leave an event handler (each handles
// its own failures); one that still gets out is caught here as a last resort: it is
// written to the program's error output and shown, and the program goes on instead of
// ending.
class GuardedApplication : public QApplication {
    Q_OBJECT
public:
    GuardedApplication(int& argc, char** argv) : QApplication(argc, argv) {}
    bool notify(QObject* receiver, QEvent* event) override;
};
