// The window's runs over many devices on the fleet engine, off the window's thread.
#include "ui/FleetWindowRun.h"

#include "protocol/Clock.h"
#include "ui/BulkRun.h"
#include "ui/Prompts.h"
#include "ui/StopWorker.h"
#include "ui/Unit1.h"

#include <QFile>
#include <QPointer>
#include <QThread>

// The BulkRun is made in the initializer list, so the window is in its safe form as soon as this
// exists, and a stop request calls Cancel. The runner has no parent and moves to a new thread,
// which deletes it when it finishes. The runner's signals reach this object queued on the window's
// thread.
FleetWindowRun::FleetWindowRun(TForm1& window, const QString& title, QList<int> rows,
                               QList<FleetTarget> targets,
                               std::shared_ptr<FleetOperation> operation, const FleetPolicy& policy,
                               const DeviceLogin& login, Hooks hooks)
    : QObject(&window), m_f(window), m_operation(operation->Name()), m_rows(std::move(rows)),
      m_targets(std::move(targets)), m_results(m_targets.size()), m_hooks(std::move(hooks)),
      m_bulk(std::make_unique<BulkRun>(window, title, int(m_targets.size()))) {
    m_bulk->SetStop([this] { Cancel(); });
    m_runner = new FleetRunner(std::move(operation), m_targets, policy, login);
    if (m_hooks.goOn) {
        QPointer<FleetWindowRun> self(this);
        const std::shared_ptr<std::atomic<bool>> gone = m_gone;
        // The question runs on the runner's thread, which blocks until Ask answers on the window's
        // thread. When this is gone or going, no question is posted and the answer is false, which
        // stops the run.
        m_runner->SetStopQuestion([self, gone](int index, const FleetResult& result) {
            bool goOn = false;
            if (!*gone && self)
                QMetaObject::invokeMethod(
                    self.data(), [&] { goOn = self && self->Ask(index, result); },
                    Qt::BlockingQueuedConnection);
            return goOn;
        });
    }
    m_thread = new QThread;
    m_thread->setObjectName(QStringLiteral("fleet run"));
    m_runner->moveToThread(m_thread);
    connect(m_thread, &QThread::finished, m_runner, &QObject::deleteLater);
    connect(m_runner, &FleetRunner::result, this, &FleetWindowRun::OnResult);
    connect(m_runner, &FleetRunner::progress, this, &FleetWindowRun::OnProgress);
    connect(m_runner, &FleetRunner::finished, this, &FleetWindowRun::OnFinished);
}

// gone is set first, so a question arriving now gets false without waiting on this object. The
// runner is then cancelled and its thread stopped while this still exists.
FleetWindowRun::~FleetWindowRun() {
    *m_gone = true;
    if (m_thread) {
        if (m_runner)
            m_runner->Cancel();
        StopWorker(m_thread);
    }
}

void FleetWindowRun::UseJournal(const QString& path, const QJsonObject& settings,
                                const FleetJournalState* resume) {
    // What the earlier run finished is skipped even when its journal cannot go on.
    if (resume)
        m_runner->SetResume(resume->devices);
    // A resumed run appends to the existing journal. A new one records the operation's name, the
    // targets and the settings. The journal is kept here so OnFinished can close and remove it.
    auto journal = std::make_shared<FleetJournal>();
    if (resume) {
        journal->Append(path);
    } else {
        journal->Create(path, m_operation, m_targets, settings);
    }
    m_journal = journal;
    m_journalPath = path;
    m_runner->SetJournal(std::move(journal));
}

void FleetWindowRun::Start() {
    m_f.BusyCursor();
    Show(0);
    // The thread must be running before Start is queued. The queued call then runs
    // FleetRunner::Start on the runner's thread.
    m_thread->start();
    QMetaObject::invokeMethod(m_runner, &FleetRunner::Start, Qt::QueuedConnection);
}

void FleetWindowRun::Cancel() {
    if (m_runner && m_thread)
        m_runner->Cancel();
}

QString FleetWindowRun::ResultText(const FleetResult& result) {
    if (result.outcome == FleetOutcome::NotVerified)
        return OutcomeLabel(result.outcome) + QStringLiteral(": ") + result.text;
    return result.text;
}

// Runs on the window's thread while the runner waits. A stop requested before or during the
// question turns the answer into false. The cursor is normal while asking, and afterwards turns
// busy again with the next device shown.
bool FleetWindowRun::Ask(int index, const FleetResult& result) {
    if (!m_bulk || m_bulk->StopRequested())
        return false;
    m_f.NormalCursor();
    Show(index);
    const bool goOn = m_hooks.goOn(index, result);
    if (!m_bulk || m_bulk->StopRequested())
        return false;
    m_f.BusyCursor();
    Show(index + 1);
    return goOn;
}

void FleetWindowRun::Show(int index) {
    if (m_hooks.shown && m_bulk && index >= 0 && index < m_targets.size())
        m_bulk->ShowRow(m_rows[index], m_hooks.shown(index));
}

void FleetWindowRun::OnResult(int index, const FleetResult& result) {
    // A result with an index outside the list is ignored.
    if (index < 0 || index >= m_results.size())
        return;
    m_results[index] = result;
    // A device the run never got to keeps an empty result.
    if (result.outcome == FleetOutcome::NotRun || !m_bulk)
        return;
    DeviceOutcome outcome;
    // ok() maps to Done and anything else to Refused. When the runner gave no time, the current
    // local time is used.
    outcome.stage = result.ok() ? DeviceOutcome::Done : DeviceOutcome::Refused;
    outcome.text = ResultText(result);
    outcome.ret = result.ret;
    outcome.time = result.time.isValid() ? result.time : LocalNow();
    m_bulk->Result(m_rows.value(index), m_targets[index].Text(), outcome);
    if (m_hooks.result)
        m_hooks.result(index, result);
    Show(index + 1);
}

void FleetWindowRun::OnProgress(const FleetProgress& p) {
    QString text = tr("%1 из %2, ошибок: %3").arg(p.reported).arg(p.total).arg(p.failures);
    // The remaining time is rounded up to whole seconds, so 1500 ms shows as 2 s. It is shown only
    // while reports are outstanding and LeftMs is not negative.
    if (const qint64 left = p.LeftMs(); left >= 0 && p.reported < p.total)
        text += tr(", осталось %1 с").arg((left + 999) / 1000);
    m_f.SetPanelText(TForm1::Panel::Message, text);
}

void FleetWindowRun::OnFinished(const FleetSummary& summary) {
    // The runner has returned from its run: its thread ends at once.
    m_thread->quit();
    StopWorker(m_thread);
    m_thread = nullptr;
    m_runner = nullptr; // deleted by the end of its thread
    m_f.KeepRunResults(m_targets, m_results);
    // A journal is removed when the run was not cancelled, even if it was stopped. A cancelled run
    // leaves its journal for the next start.
    if (m_journal && !summary.cancelled) {
        m_journal->Close();
        QFile::remove(m_journalPath);
    }
    // The summary text is made only for a run that was neither cancelled, stopped nor asked to
    // stop. It is made before the BulkRun ends, because Finished writes it to the Log page.
    const bool whole = !summary.cancelled && !summary.stopped && !m_bulk->StopRequested();
    const QString text = whole && m_hooks.summary ? m_hooks.summary(summary) : QString();
    if (whole)
        m_bulk->Finished(text);
    // Without a summary the Log page says "Прервано"; the window closes now if it was asked.
    m_bulk.reset();
    m_f.SetPanelText(TForm1::Panel::Message, QString());
    // deleteLater lets this finish the handler. text is a local, so the message below still has it
    // after the safe form has ended.
    deleteLater();
    if (!whole)
        return;
    if (m_hooks.ended)
        m_hooks.ended();
    prompts().Message(&m_f, Prompts::Information, text);
}
