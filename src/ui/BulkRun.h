#pragma once

#include "maintenance/DeviceRun.h"
#include "session/DeviceSession.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <functional>

class QAction;
class QWidget;
class TForm1;

// A run over the ticked devices (password change, renumbering; FleetWindowRun runs them).
// While it lives the window is in its safe form: the commands that would start another
// exchange or change the list are disabled, while the window still repaints and the run's own
// questions still work. Each device's outcome goes to the table's result column and to the Log
// page. Every way out of a run (the end, Cancel, an error) ends the safe form by destroying this.
class BulkRun {
public:
    // Clears the results of the last run and writes "title: N устройств" to the Log page.
    BulkRun(TForm1& window, const QString& title, int devices);
    ~BulkRun();
    BulkRun(const BulkRun&) = delete;
    BulkRun& operator=(const BulkRun&) = delete;

    // The run's private connection; the connection panel and the table follow it.
    DeviceSession& Session() { return m_session; }

    // A UDP step: the connection panel shows `panelText`, the table paints `row` connected.
    void ShowRow(int row, const QString& panelText);
    int ShownRow() const { return m_row; }

    // The device in table row `row` (0 = first device) came to `outcome`.
    void Result(int row, const QString& address, const DeviceOutcome& outcome);

    // The window wants to close: the run is cancelled, and once it has ended the window
    // closes.
    void RequestStop() {
        m_stop = true;
        if (m_onStop)
            m_onStop();
    }
    // What else a stop request does (a run on another thread: cancel it).
    void SetStop(std::function<void()> onStop) { m_onStop = std::move(onStop); }
    bool StopRequested() const { return m_stop; }

    // The run reached its summary (a run that ends without one was cut short); the window
    // leaves its safe form before the summary is shown.
    void Finished(const QString& summary);

private:
    void Log(const QString& line);
    void End();

    TForm1& m_f;
    DeviceSession m_session;
    QList<QPointer<QWidget>> m_disabled;
    QList<QPointer<QAction>> m_disabledActions;
    int m_row = -1;
    bool m_stop = false;
    std::function<void()> m_onStop;
    bool m_finished = false;
    bool m_ended = false;
    int m_resultWidth = 0;
};
