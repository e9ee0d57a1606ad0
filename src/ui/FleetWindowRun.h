#pragma once

#include "fleet/FleetJournal.h"
#include "fleet/FleetRunner.h"

#include <QList>
#include <QObject>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>

class BulkRun;
class QThread;
class TForm1;

// A run over the ticked devices on the fleet engine, on a thread of its own: the window's
// event loop keeps running while the devices are worked on. The window stays in its safe
// form (BulkRun) meanwhile; each result goes to its table row and to the Log page as it
// arrives, and Cancel, or closing the window, cancels the run. A child of the window that
// deletes itself after the run's end (the window deletes one still running when it goes).
class FleetWindowRun : public QObject {
    Q_OBJECT
public:
    struct Hooks {
        // After a failed result, on the window's thread (the run waits for the answer):
        // false stops the run. Without it the run goes on.
        std::function<bool(int index, const FleetResult& result)> goOn = {};
        // Each result, after it went to the table.
        std::function<void(int index, const FleetResult& result)> result = {};
        // The summary of a run that was neither cancelled nor stopped: written to the Log
        // page, then, once the window left its safe form, shown.
        std::function<QString(const FleetSummary& summary)> summary = {};
        // For a run one device at a time: the connection panel's text for the device being
        // worked on, whose row the table paints connected. Without it no row is.
        std::function<QString(int index)> shown = {};
        // After the safe form ended, before the summary is shown.
        std::function<void()> ended = {};
    };

    // `rows[i]` is the table row (0 = first device) of `targets[i]`.
    FleetWindowRun(TForm1& window, const QString& title, QList<int> rows,
                   QList<FleetTarget> targets, std::shared_ptr<FleetOperation> operation,
                   const FleetPolicy& policy, const DeviceLogin& login, Hooks hooks);
    ~FleetWindowRun() override;

    // Before Start(): every step goes to the journal at `path`. Without `resume` a new
    // journal (with `settings`, what the run needs besides its devices to be resumed);
    // with it, the journal of the cut-short run that this run resumes, whose finished
    // devices it skips and whose unconfirmed changes it checks without sending them again.
    // The journal goes once the run has ended in the window (its summary, or a stop the
    // user answered for); a run cut short (the window closed, the program ended or died)
    // leaves it for the next start to offer. Raises FileError.
    void UseJournal(const QString& path, const QJsonObject& settings,
                    const FleetJournalState* resume = nullptr);

    void Start();
    // Cancels the run; it ends (without its summary) once the devices in work have stopped.
    void Cancel();

    const QList<FleetTarget>& Targets() const { return m_targets; }
    // The results so far, in list order (not run until known).
    const QList<FleetResult>& Results() const { return m_results; }

    // What the result column and the Log page say for a result.
    static QString ResultText(const FleetResult& result);

private:
    bool Ask(int index, const FleetResult& result);
    void Show(int index);
    void OnResult(int index, const FleetResult& result);
    void OnProgress(const FleetProgress& progress);
    void OnFinished(const FleetSummary& summary);

    TForm1& m_f;
    QString m_operation; // the operation's name, for its journal
    QString m_journalPath;
    std::shared_ptr<FleetJournal> m_journal; // shared with the runner, which may outlive this
    QList<int> m_rows;
    QList<FleetTarget> m_targets;
    QList<FleetResult> m_results;
    Hooks m_hooks;
    std::unique_ptr<BulkRun> m_bulk;
    QThread* m_thread = nullptr;
    FleetRunner* m_runner = nullptr;
    // Set when this goes away: the runner's question is not put to it any more.
    std::shared_ptr<std::atomic<bool>> m_gone = std::make_shared<std::atomic<bool>>(false);
};
