/*
 * Wraps FleetEngine in a QObject. The constructor builds the engine over the operation, the
 * setters pass the journal and resume state on or keep the stop question, and Start runs the
 * engine synchronously, turning each engine hook into a signal.
 */
#include "fleet/FleetRunner.h"

// m_operation is declared before m_engine, so it is initialised first. The engine receives a
// reference to *m_operation, which this runner's shared_ptr keeps alive.
FleetRunner::FleetRunner(std::shared_ptr<FleetOperation> operation, QList<FleetTarget> targets,
                         const FleetPolicy& policy, const DeviceLogin& login, QObject* parent)
    : QObject(parent), m_operation(std::move(operation)), m_targets(std::move(targets)),
      m_engine(*m_operation, policy, login) {
    // Registered so these types can travel in queued signals between threads.
    qRegisterMetaType<FleetResult>();
    qRegisterMetaType<FleetSummary>();
    qRegisterMetaType<FleetProgress>();
}

FleetRunner::~FleetRunner() = default;

void FleetRunner::SetJournal(std::shared_ptr<FleetJournal> journal) {
    // The engine gets only a raw pointer, so this shared_ptr is what keeps the journal alive.
    m_journal = std::move(journal);
    m_engine.SetJournal(m_journal.get());
}

void FleetRunner::SetResume(const QList<FleetJournalState::Device>& devices) {
    m_engine.SetResume(devices);
}

void FleetRunner::SetStopQuestion(std::function<bool(int, const FleetResult&)> ask) {
    m_ask = std::move(ask);
}

void FleetRunner::Cancel() {
    m_engine.Cancel();
}

void FleetRunner::Start() {
    FleetEngine::Hooks hooks;
    hooks.result = [this](int i, const FleetResult& r) { emit result(i, r); };
    hooks.progress = [this](const FleetProgress& p) { emit progress(p); };
    // Without a question, hooks.goOn keeps the engine's default.
    if (m_ask)
        hooks.goOn = m_ask;
    const FleetSummary summary = m_engine.Run(m_targets, hooks);
    emit finished(summary);
}
