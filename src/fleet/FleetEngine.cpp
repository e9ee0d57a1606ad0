/*
 * Runs one FleetOperation over a list of targets on a small thread pool and hands the results back
 * in list order. Run fills a Shared block of per-device slots. Worker threads take slots through
 * pick, call WorkOn without the lock and file each result. Meanwhile the calling thread waits on
 * the same condition, reports each slot in order and asks the goOn hook about failures. WorkOn
 * applies the resume journal and the retry rule around Attempt, which walks login, Prepare, Change
 * and Verify and maps each step's kind to an outcome.
 */
#include "fleet/FleetEngine.h"

#include "protocol/Clock.h"
#include "protocol/Errors.h"
#include "protocol/RetCode.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHash>
#include <QThread>

#include <algorithm>
#include <set>
#include <vector>

namespace {

// Falls back to the ConversionError's message when RefusalText cannot read the Ret.
QString RefusalOf(const QString& ret) {
    try {
        return RefusalText(ret);
    } catch (const ConversionError& e) {
        return e.message(); // a "Ret" that is not a number
    }
}

QString NotVerifiedText(const QString& changed, const QString& why) {
    return QCoreApplication::translate("Fleet", "%1; не подтверждено: %2").arg(changed, why);
}

} // namespace

// Scales the elapsed time by the share still to report: 3000 ms after 2 of 10 gives 3000 * 8 / 2 =
// 12000 ms. Returning -1 before any result avoids dividing by zero.
qint64 FleetProgress::LeftMs() const {
    if (reported <= 0)
        return -1;
    return elapsedMs * (total - reported) / reported;
}

// What the threads of one run share, guarded by `mutex`.
struct FleetEngine::Shared {
    // One target's place in the run. Its state goes Waiting, Running, then back to Waiting on a
    // retry, and ends at Finished, which the reporting loop also sets itself once no worker is
    // left.
    struct Slot {
        enum State { Waiting, Running, Finished } state = Waiting;
        int before = -1; // the same device earlier in the list
        int attempts = 0;
        qint64 notBefore = 0; // a retry waits until then (run clock)
        std::optional<FleetResult> result;
    };
    QMutex mutex;
    QWaitCondition changed;
    std::vector<Slot> devices;
    std::set<int> waiting; // not started, or waiting for a retry
    std::set<int> unasked; // failed, the stop question not yet asked
    bool stopping = false;
    int failures = 0;
    // Threads still in their loop; the reporting loop stops waiting for an unfinished slot once
    // this reaches zero.
    int workersLeft = 0;
    QElapsedTimer clock;
};

FleetEngine::FleetEngine(FleetOperation& operation, const FleetPolicy& policy,
                         const DeviceLogin& login)
    : m_op(operation), m_policy(policy), m_login(login) {}

FleetEngine::~FleetEngine() = default;

// Sets the control first so device work sees it inside its waits. Then, while a run is active, it
// raises stopping under the shared lock and wakes every waiter, so idle workers and the reporting
// loop notice.
void FleetEngine::Cancel() {
    m_control.Cancel();
    QMutexLocker lock(&m_sharedMutex);
    if (m_shared) {
        QMutexLocker inner(&m_shared->mutex);
        m_shared->stopping = true;
        m_shared->changed.wakeAll();
    }
}

FleetSummary FleetEngine::Run(const QList<FleetTarget>& targets, const Hooks& hooks) {
    const int count = int(targets.size());
    Shared s;
    s.clock.start();
    s.devices.resize(size_t(count));
    QHash<QString, int> last;
    for (int i = 0; i < count; ++i) {
        // Links each target to its latest earlier entry with the same Key, so the two never run at
        // once: for keys A, B, A the third slot gets before = 0.
        s.devices[size_t(i)].before = last.value(targets[i].Key(), -1);
        last.insert(targets[i].Key(), i);
        // Indices arrive in ascending order, so the end hint keeps each insert cheap.
        s.waiting.insert(s.waiting.end(), i);
    }
    {
        QMutexLocker lock(&m_sharedMutex);
        m_shared = &s;
    }
    // A Cancel that came before m_shared was set could not reach s, so it is carried over here.
    if (m_control.Cancelled())
        s.stopping = true;

    // The first device that may start now; -1 with `wakeAt` set when one waits for its
    // retry pause, -1 without when none may start until something changes.
    auto pick = [&](qint64& wakeAt) {
        wakeAt = -1;
        const qint64 now = s.clock.elapsed();
        for (const int i : s.waiting) {
            // While a failure awaits its question, only the devices before it go on.
            if (!s.unasked.empty() && i > *s.unasked.begin())
                return -1;
            const Shared::Slot& slot = s.devices[size_t(i)];
            // A duplicate waits until its earlier entry is Finished, which comes only after all of
            // that entry's retries.
            if (slot.before >= 0 && s.devices[size_t(slot.before)].state != Shared::Slot::Finished)
                continue;
            // A retry still in its pause is passed over, and wakeAt keeps the earliest such time
            // so the worker sleeps only until then.
            if (slot.notBefore > now) {
                wakeAt = wakeAt < 0 ? slot.notBefore : qMin(wakeAt, slot.notBefore);
                continue;
            }
            return i;
        }
        return -1;
    };

    auto work = [&] {
        QMutexLocker lock(&s.mutex);
        // A cancel is seen here before Cancel() gets to `stopping`: no device starts after it.
        while (!s.stopping && !m_control.Cancelled() && !s.waiting.empty()) {
            qint64 wakeAt = -1;
            const int i = pick(wakeAt);
            // Nothing may start: sleep until the nearest retry time, or until another thread
            // signals a change.
            if (i < 0) {
                if (wakeAt >= 0)
                    s.changed.wait(&s.mutex, QDeadlineTimer(wakeAt - s.clock.elapsed()));
                else
                    s.changed.wait(&s.mutex);
                continue;
            }
            Shared::Slot& slot = s.devices[size_t(i)];
            s.waiting.erase(i);
            slot.state = Shared::Slot::Running;
            const int attempt = ++slot.attempts;
            // The device's work runs unlocked, so other workers and the reporting loop keep going
            // during its exchanges.
            lock.unlock();
            bool retry = false;
            FleetResult r = WorkOn(i, targets[i], attempt, retry);
            lock.relock();
            slot.result = std::move(r);
            // Once the run is stopping no retry is queued, and this attempt's result becomes
            // final.
            if (retry && !s.stopping) {
                slot.state = Shared::Slot::Waiting;
                slot.notBefore = s.clock.elapsed() + m_policy.retryPauseMs;
                s.waiting.insert(i);
            } else {
                slot.state = Shared::Slot::Finished;
                // Only finished failures count. With goOn set, the failure blocks later starts
                // until the reporting loop asks about it. With maxFailures 3, the third failure
                // stops the run.
                if (slot.result->failed()) {
                    ++s.failures;
                    if (hooks.goOn)
                        s.unasked.insert(i);
                    if (m_policy.maxFailures > 0 && s.failures >= m_policy.maxFailures)
                        s.stopping = true;
                }
            }
            s.changed.wakeAll();
        }
        // The reporting loop needs this count at zero before it fills in slots that never
        // finished, so each leaving worker wakes it.
        --s.workersLeft;
        s.changed.wakeAll();
    };

    // Never more threads than parallel, the operation's MaxParallel or the targets, and at least
    // one: parallel 8, MaxParallel 4 and 2 targets give 2.
    const int workers = qMax(1, std::min({m_policy.parallel, m_op.MaxParallel(), count}));
    std::vector<std::unique_ptr<QThread>> threads;
    if (count > 0) {
        s.workersLeft = workers;
        for (int w = 0; w < workers; ++w) {
            threads.emplace_back(QThread::create(work));
            if (const uint stack = m_op.StackBytes(); stack > 0)
                threads.back()->setStackSize(stack);
            threads.back()->start();
        }
    }

    FleetSummary summary;
    summary.total = count;
    FleetProgress progress;
    progress.total = count;
    QMutexLocker lock(&s.mutex);
    // Reports strictly in list order: the loop holds on next until that slot is Finished, even
    // when later slots are already done.
    for (int next = 0; next < count;) {
        Shared::Slot& slot = s.devices[size_t(next)];
        if (slot.state != Shared::Slot::Finished) {
            if (s.workersLeft > 0) {
                s.changed.wait(&s.mutex);
                continue;
            }
            // The run stopped before this device was done: what its last try gave, or
            // not run at all.
            if (!slot.result) {
                slot.result = FleetResult();
                slot.result->time = LocalNow();
            }
            slot.state = Shared::Slot::Finished;
        }
        const FleetResult r = *slot.result;
        const bool ask = s.unasked.count(next) > 0;
        // Hooks run unlocked, so they can take time or call Cancel without blocking the workers.
        lock.unlock();
        if (hooks.result)
            hooks.result(next, r);
        // goOn is asked only for failures put in unasked, that is, when the hook was set as the
        // failure finished.
        const bool goOn = !ask || hooks.goOn(next, r);
        switch (r.outcome) {
        case FleetOutcome::Done:
            ++summary.done;
            break;
        case FleetOutcome::Skipped:
            ++summary.skipped;
            break;
        case FleetOutcome::NotRun:
            ++summary.notRun;
            break;
        // NotVerified counts both on its own and among the failures.
        case FleetOutcome::NotVerified:
            ++summary.notVerified;
            ++summary.failed;
            break;
        default:
            ++summary.failed;
        }
        ++progress.reported;
        progress.failures = summary.failed;
        progress.elapsedMs = s.clock.elapsed();
        if (hooks.progress)
            hooks.progress(progress);
        lock.relock();
        // Erasing the answered failure lets pick move past it; a false answer stops the run and
        // marks the summary stopped.
        if (ask) {
            s.unasked.erase(next);
            if (!goOn) {
                s.stopping = true;
                summary.stopped = true;
            }
            s.changed.wakeAll();
        }
        ++next;
    }
    // A stop from maxFailures or goOn counts as stopped; a cancel is reported separately below.
    summary.stopped = summary.stopped || (s.stopping && !m_control.Cancelled());
    lock.unlock();
    // Threads are joined before m_shared is cleared, since s lives in this stack frame.
    for (auto& t : threads)
        t->wait();
    {
        QMutexLocker shared(&m_sharedMutex);
        m_shared = nullptr;
    }
    summary.cancelled = m_control.Cancelled();
    return summary;
}

// Wraps one Attempt with the resume state, the session close, the time stamp and the retry
// decision. A device the journal marks Done is returned as it stands with a new time. A device
// marked Sent, for an operation that changes devices, is only checked in this run.
FleetResult FleetEngine::WorkOn(int index, const FleetTarget& target, int attempt, bool& retry) {
    const FleetJournalState::Device* resumed = index < m_resume.size() ? &m_resume[index] : nullptr;
    if (resumed && resumed->state == FleetJournalState::Device::Done) {
        FleetResult r = resumed->result;
        r.fromJournal = true;
        r.time = LocalNow();
        return r;
    }
    const bool checkOnly =
        resumed && resumed->state == FleetJournalState::Device::Sent && m_op.Changes();
    FleetDevice d(index, target, m_login, m_policy, m_control, checkOnly,
                  checkOnly ? resumed->facts : QJsonObject());
    if (m_journal)
        d.m_stepEnded = [this, index](const QString& step, qint64 ms) {
            m_journal->Write(FleetJournalLine::StepEnded(index, step, ms));
        };
    FleetResult r = Attempt(d, checkOnly);
    if (d.m_session)
        d.m_session->Disconnect();
    r.attempts = attempt;
    r.extra = d.Extra();
    r.time = LocalNow();
    // Retries only a NoAnswer where nothing went out, while attempt is within retries: with
    // retries 2, attempts 1 and 2 may retry and the third result is final.
    retry = r.outcome == FleetOutcome::NoAnswer && !r.sent && attempt <= m_policy.retries &&
            !m_control.Cancelled();
    // The retry line carries no result and is not a Sending line, so ReadFleetJournal leaves this
    // device's earlier lines in force.
    if (m_journal)
        m_journal->Write(retry ? QJsonObject{{QStringLiteral("device"), index},
                                             {QStringLiteral("retry"), attempt}}
                               : FleetJournalLine::Result(index, r, d.Facts()));
    return r;
}

// Walks login, Prepare, Change and Verify for one device, turning each step's kind and every
// caught exception into one FleetResult.
FleetResult FleetEngine::Attempt(FleetDevice& d, bool checkOnly) {
    FleetResult r;
    // Records the step the device reached and ends its step timings into the result.
    auto finish = [&](FleetOutcome outcome, const QString& ret, const QString& text) {
        r.outcome = outcome;
        r.ret = ret;
        r.text = text;
        r.step = d.CurrentStep();
        r.steps = d.EndSteps();
        return r;
    };
    auto noAnswer = [&](const QString& why) {
        if (!why.isEmpty())
            d.Extra().insert(QStringLiteral("error"), why);
        return finish(FleetOutcome::NoAnswer, QString(), NoAnswerText());
    };
    // Exchange and conversion errors become a Failure step, so a failed check never leaves as an
    // exception.
    auto check = [&]() {
        d.CheckCancel();
        d.Step(QStringLiteral("verify"));
        try {
            return m_op.Verify(d);
        } catch (const ExchangeError& e) {
            return FleetStep::Failure(NoAnswerText() + QStringLiteral(" (") + e.message() + u')');
        } catch (const ConversionError& e) {
            return FleetStep::Failure(e.message());
        }
    };
    try {
        if (checkOnly) {
            // The change went out in the run that stopped: check it, never send it again.
            r.sent = true;
            // Without verification the earlier change is taken as done, but marked unverified.
            if (!m_policy.verify) {
                r.verified = false;
                d.Step(QStringLiteral("change"));
                return finish(
                    FleetOutcome::Done, QString(),
                    QCoreApplication::translate("Fleet", "Отправлено до остановки, не проверено"));
            }
            const FleetStep v = check();
            r.verified = v.kind == FleetStep::Ok;
            if (v.kind == FleetStep::Ok)
                return finish(FleetOutcome::Done, v.ret, v.text);
            return finish(
                FleetOutcome::NotVerified, v.ret,
                NotVerifiedText(QCoreApplication::translate("Fleet", "Отправлено до остановки"),
                                v.text));
        }
        if (m_op.LogsIn()) {
            const FleetDevice::Access a = d.Open(m_op.Passwords(d));
            if (a.state == FleetDevice::Access::NoAnswer)
                return noAnswer(a.why);
            if (a.state == FleetDevice::Access::Refused)
                return finish(FleetOutcome::LoginRefused, a.ret, RefusalOf(a.ret));
        }
        d.CheckCancel();
        const FleetStep prepared = m_op.Prepare(d);
        switch (prepared.kind) {
        case FleetStep::Ok:
            break;
        case FleetStep::NoAnswer:
            return noAnswer(prepared.text);
        case FleetStep::Refused:
            return finish(FleetOutcome::Refused, prepared.ret, prepared.text);
        case FleetStep::Failed:
            return finish(FleetOutcome::Failed, prepared.ret, prepared.text);
        case FleetStep::Skip:
            return finish(FleetOutcome::Skipped, prepared.ret, prepared.text);
        }
        d.CheckCancel();
        // An operation that changes nothing runs Change directly: no Sending line, no sent flag
        // and no check, and a Skip counts as Failed here.
        if (!m_op.Changes()) {
            const FleetStep done = m_op.Change(d);
            switch (done.kind) {
            case FleetStep::Ok:
                return finish(FleetOutcome::Done, done.ret, done.text);
            case FleetStep::NoAnswer:
                return noAnswer(done.text);
            case FleetStep::Refused:
                return finish(FleetOutcome::Refused, done.ret, done.text);
            case FleetStep::Failed:
            case FleetStep::Skip:
                return finish(FleetOutcome::Failed, done.ret, done.text);
            }
        }

        d.Step(QStringLiteral("change"));
        // The Sending line is written before the change. If the run dies in between, the device
        // reads back as Sent, and a resumed run only checks it.
        if (m_journal)
            m_journal->Write(FleetJournalLine::Sending(d.Index(), d.Facts()));
        r.sent = true;
        FleetStep changed;
        try {
            changed = m_op.Change(d);
        } catch (const ExchangeError& e) {
            changed = {FleetStep::NoAnswer, QString(), NoAnswerText()};
            d.Extra().insert(QStringLiteral("error"), e.message());
        }
        if (changed.kind == FleetStep::Refused || changed.kind == FleetStep::Skip) {
            r.sent = false; // the device did nothing: a resumed run does it again
            return finish(changed.kind == FleetStep::Refused ? FleetOutcome::Refused
                                                             : FleetOutcome::Skipped,
                          changed.ret, changed.text);
        }
        // No answer, and the change surely did not take: sent stays true unless the step says
        // nothing went out, which is what lets the retry rule try again.
        if (changed.kind == FleetStep::NoAnswer && !changed.mayHaveTaken) {
            r.sent = !changed.nothingSent;
            return finish(FleetOutcome::NoAnswer, QString(), changed.text);
        }
        if (changed.kind == FleetStep::Failed)
            return finish(FleetOutcome::Failed, changed.ret, changed.text);
        // With no check, an unanswered change stays NoAnswer, and an answered one is Done but
        // unverified.
        if (!m_policy.verify) {
            if (changed.kind == FleetStep::NoAnswer)
                return finish(FleetOutcome::NoAnswer, QString(), changed.text);
            r.verified = false;
            return finish(FleetOutcome::Done, changed.ret, changed.text);
        }
        // Kept so that a NoAnswer result names the change step rather than verify.
        const QString changeStep = d.CurrentStep();
        const FleetStep v = check();
        r.verified = v.kind == FleetStep::Ok;
        if (changed.kind == FleetStep::NoAnswer) {
            // No answer to the change; the check says whether it took all the same.
            if (v.kind == FleetStep::Ok)
                return finish(FleetOutcome::Done, v.ret, v.text);
            // Built by hand to keep the change's step name and text instead of the check's, while
            // the step timings still end.
            r.outcome = FleetOutcome::NoAnswer;
            r.text = changed.text;
            r.step = changeStep;
            r.steps = d.EndSteps();
            return r;
        }
        if (v.kind == FleetStep::Ok)
            return finish(FleetOutcome::Done, changed.ret, changed.text);
        return finish(FleetOutcome::NotVerified, changed.ret,
                      NotVerifiedText(changed.text, v.text));
    } catch (const FleetCancelled&) {
        return finish(FleetOutcome::Cancelled, QString(),
                      QCoreApplication::translate("Fleet", "Отменено"));
    } catch (const ExchangeError& e) {
        return noAnswer(e.message());
    } catch (const ConversionError& e) {
        // The device answered, but with a text that cannot be used.
        return finish(FleetOutcome::Refused, QString(), e.message());
    }
}
