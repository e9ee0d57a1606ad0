#pragma once

#include "fleet/FleetEngine.h"

#include <QObject>

#include <memory>

Q_DECLARE_METATYPE(FleetSummary)
Q_DECLARE_METATYPE(FleetProgress)

// The engine as an object for a thread of its own (the window's runs): move it to a
// QThread and call Start() there (a queued call, or the thread's started signal). Each
// result, the progress and the end arrive as signals, queued to whoever listens on
// another thread. Cancel() may be called from any thread and takes effect at once.
class FleetRunner : public QObject {
    Q_OBJECT
public:
    FleetRunner(std::shared_ptr<FleetOperation> operation, QList<FleetTarget> targets,
                const FleetPolicy& policy, const DeviceLogin& login, QObject* parent = nullptr);
    ~FleetRunner() override;

    // Before Start(): a journal to write (kept alive while this runs), an earlier run's.
    void SetJournal(std::shared_ptr<FleetJournal> journal);
    void SetResume(const QList<FleetJournalState::Device>& devices);
    // Asked on the runner's thread after a failed result (the window answers it with its
    // question through a blocking queued call); false stops the run. Without it the run
    // goes on after every failure.
    void SetStopQuestion(std::function<bool(int index, const FleetResult& result)> ask);

    // Safe from any thread.
    void Cancel();

public slots:
    // Runs the whole run; returns when it is over, after finished().
    void Start();

signals:
    void result(int index, const FleetResult& result);
    void progress(const FleetProgress& progress);
    void finished(const FleetSummary& summary);

private:
    std::shared_ptr<FleetOperation> m_operation;
    QList<FleetTarget> m_targets;
    FleetEngine m_engine;
    std::function<bool(int, const FleetResult&)> m_ask;
    std::shared_ptr<FleetJournal> m_journal;
};
