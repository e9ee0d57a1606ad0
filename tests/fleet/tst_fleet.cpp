// The fleet engine: order of results, one device never twice at once, cancellation, the
// stop rule and retries, with a scripted operation; and a run against simulated devices.
#include "DevsimTestSupport.h"
#include "Simulator.h"
#include "fleet/FleetEngine.h"
#include "fleet/FleetOperations.h"
#include "fleet/FleetReport.h"
#include "fleet/FleetRunner.h"
#include "protocol/Clock.h"

#include <QElapsedTimer>
#include <QHash>
#include <QMutex>
#include <QSignalSpy>
#include <QTest>
#include <QThread>

#include <algorithm>

namespace {

// Takes `ms[i]` milliseconds on device i (cancellable), then comes to `outcome(i, try)`.
// Records what ran when, and how many ran at once.
class Scripted : public FleetOperation {
public:
    // Per-device pause in milliseconds, indexed by the device's list index; ms.value() yields 0
    // past the end, so a shorter list means no pause for the rest.
    QList<int> ms;
    // Called after the pause, with m_mutex held, using the attempt count that the last Prepare
    // recorded for that index; the default ends every device as Done with "ok".
    std::function<FleetStep(int index, int attempt)> outcome = [](int, int) {
        return FleetStep::Done(QStringLiteral("ok"));
    };
    // Before the change: a no answer here may be tried again.
    std::function<FleetStep(int index, int attempt)> prepare = [](int, int) { return FleetStep(); };

    QString Name() const override { return QStringLiteral("scripted"); }
    bool LogsIn() const override { return false; }

    // Attempts are counted per list index and start at 1; the lock is released before the script
    // runs, so a script that takes a while does not block other workers' counting.
    FleetStep Prepare(FleetDevice& d) override {
        QMutexLocker lock(&m_mutex);
        const int attempt = ++m_attempts[d.Index()];
        lock.unlock();
        return prepare(d.Index(), attempt);
    }

    // Two list entries with the same host share one target key, so m_busy counts how many copies
    // of one device are inside Change at once and maxSame keeps the peak; m_atOnce and maxAtOnce
    // do the same across all devices.
    FleetStep Change(FleetDevice& d) override {
        const QString key = d.Target().Key();
        {
            QMutexLocker lock(&m_mutex);
            started << d.Index();
            maxSame = qMax(maxSame, ++m_busy[key]);
            maxAtOnce = qMax(maxAtOnce, ++m_atOnce);
        }
        // The guard's destructor undoes the counts and appends to finished however Change ends, so
        // a pause cut short by cancellation still leaves balanced counts and records the device;
        // finished therefore lists devices in the order they ended.
        struct Leave {
            Scripted& s;
            QString key;
            int index;
            ~Leave() {
                QMutexLocker lock(&s.m_mutex);
                --s.m_busy[key];
                --s.m_atOnce;
                s.finished << index;
            }
        } leave{*this, key, d.Index()};
        d.Pause(ms.value(d.Index()));
        // This lock is declared after the guard, so it is destroyed first; the guard can then take
        // m_mutex again without deadlocking, after the outcome is already computed.
        QMutexLocker lock(&m_mutex);
        return outcome(d.Index(), m_attempts.value(d.Index()));
    }

    // Returns a copy taken under the lock, so the result hook can read it while other workers are
    // still appending.
    QList<int> Finished() {
        QMutexLocker lock(&m_mutex);
        return finished;
    }

    // Left public so the tests can read the records once Run has returned and the workers are
    // done.
    QMutex m_mutex;
    QList<int> started;
    QList<int> finished;
    int maxSame = 0;
    int maxAtOnce = 0;

private:
    // m_busy is keyed by target key (per device), m_attempts by list index (per entry).
    QHash<QString, int> m_busy;
    QHash<int, int> m_attempts;
    int m_atOnce = 0;
};

// Each host gets port 34567 and empty strings for the target's last two fields.
QList<FleetTarget> Targets(const QStringList& hosts) {
    QList<FleetTarget> out;
    for (const QString& h : hosts)
        out << FleetTarget{h, 34567, QString(), QString()};
    return out;
}

// Only the parallel count is set; every other policy field keeps its default.
FleetPolicy Parallel(int n) {
    FleetPolicy p;
    p.parallel = n;
    return p;
}

QList<FleetOutcome> Outcomes(const QList<FleetResult>& results) {
    QList<FleetOutcome> out;
    for (const FleetResult& r : results)
        out << r.outcome;
    return out;
}

} // namespace

// Registers FleetOutcome with Qt's meta-type system so it can be carried in a QVariant.
Q_DECLARE_METATYPE(FleetOutcome)

class TestFleet : public QObject {
    Q_OBJECT

private slots:
    // A device's name or text that a spreadsheet would take for a formula stays text in the
    // CSV report; numbers stay numbers.
    void csvReportKeepsFormulasText() {
        FleetResult r;
        r.outcome = FleetOutcome::Refused;
        r.step = "change";
        r.ret = "-1";
        r.text = "@cmd";
        const QString csv = QString::fromUtf8(
            FleetReportCsv({{"10.0.0.1", 34567, "-2+3", "=HYPERLINK(\"http://x\",\"y\")"}}, {r}));
        QVERIFY2(
            csv.section("\r\n", 1, 1)
                .startsWith("10.0.0.1,34567,\"'-2+3\",\"'=HYPERLINK(\"\"http://x\"\",\"\"y\"\")\","
                            "refused,change,-1,\"'@cmd\","),
            qPrintable(csv));
    }

    // With four running at once, device 0 takes 600 ms, devices 1 and 2 take 50 ms and device 3
    // takes 3000 ms, so 1 and 2 end first but must wait behind 0 in the report.
    void resultsComeInListOrderAsSoonAsKnown() {
        Scripted op;
        op.ms = {600, 50, 50, 3000};
        FleetEngine engine(op, Parallel(4), {});
        QList<int> reported;
        QList<int> finishedWhenReported;
        engine.Run(Targets({"a", "b", "c", "d"}), {.result = [&](int i, const FleetResult& r) {
                       QCOMPARE(r.outcome, FleetOutcome::Done);
                       reported << i;
                       finishedWhenReported << int(op.Finished().size());
                   }});
        QCOMPARE(reported, QList<int>({0, 1, 2, 3}));
        // The slow first device is reported first, the others right behind it, long
        // before the last one ends.
        QList<int> first = op.Finished().mid(0, 2);
        // Devices 1 and 2 end close together in either order, so they are sorted before comparing.
        std::sort(first.begin(), first.end());
        QCOMPARE(first, QList<int>({1, 2}));
        // When 0 ends at about 600 ms, three devices have finished (1, 2, 0), so 0, 1 and 2 are
        // reported with a count of 3; device 3 is reported only after it ends, with 4.
        QCOMPARE(finishedWhenReported, QList<int>({3, 3, 3, 4}));
    }

    // Hosts a, b, a, c, a, b: entries 0, 2 and 4 are one device and must run one after another,
    // while 1 and 3 may overlap them.
    void deviceListedTwiceNeverTwiceAtOnce() {
        Scripted op;
        op.ms = {200, 200, 200, 200, 200, 200};
        FleetEngine engine(op, Parallel(4), {});
        QList<int> reported;
        engine.Run(Targets({"a", "b", "a", "c", "a", "b"}),
                   {.result = [&](int i, const FleetResult&) { reported << i; }});
        QCOMPARE(reported, QList<int>({0, 1, 2, 3, 4, 5}));
        QCOMPARE(op.maxSame, 1);
        QVERIFY(op.maxAtOnce >= 2); // the others did run side by side
        // Picks the entries for host "a" out of the start order; they must start in list order.
        QList<int> a;
        for (int i : op.started)
            if (i == 0 || i == 2 || i == 4)
                a << i;
        QCOMPARE(a, QList<int>({0, 2, 4}));
    }

    // Six devices each pausing 60 s, two at a time; a second thread cancels after 300 ms.
    void cancelEndsWaitsAtOnce() {
        Scripted op;
        op.ms = QList<int>(6, 60000);
        FleetEngine engine(op, Parallel(2), {});
        QThread* canceller = QThread::create([&] {
            QThread::msleep(300);
            engine.Cancel();
        });
        canceller->start();
        QElapsedTimer clock;
        clock.start();
        QList<FleetResult> results;
        const FleetSummary s =
            engine.Run(Targets({"a", "b", "c", "d", "e", "f"}),
                       {.result = [&](int, const FleetResult& r) { results << r; }});
        canceller->wait();
        delete canceller;
        // The two running devices end as Cancelled at the "change" step, and the four never
        // started are reported as NotRun, so exactly two started.
        QVERIFY2(clock.elapsed() < 20000, "the waits did not end"); // a bound for a hang
        QCOMPARE(Outcomes(results),
                 QList<FleetOutcome>({FleetOutcome::Cancelled, FleetOutcome::Cancelled,
                                      FleetOutcome::NotRun, FleetOutcome::NotRun,
                                      FleetOutcome::NotRun, FleetOutcome::NotRun}));
        QCOMPARE(results[0].step, QString("change"));
        QVERIFY(s.cancelled);
        QCOMPARE(op.started.size(), 2);
    }

    // Five devices run one at a time and every one is refused, so each started device is one
    // failure: a limit of 2 stops after two and leaves three unrun; two "go on" answers let three
    // start and leave two.
    void stopRule_data() {
        QTest::addColumn<int>("maxFailures");
        QTest::addColumn<int>("askAnswers"); // -1: no question; else how many "go on" answers
        QTest::addColumn<int>("started");
        QTest::addColumn<int>("notRun");
        QTest::newRow("no rule") << 0 << -1 << 5 << 0;
        QTest::newRow("two failures") << 2 << -1 << 2 << 3;
        QTest::newRow("question: stop at the first") << 0 << 0 << 1 << 4;
        QTest::newRow("question: go on twice") << 0 << 2 << 3 << 2;
    }
    void stopRule() {
        QFETCH(int, maxFailures);
        QFETCH(int, askAnswers);
        Scripted op;
        op.ms = QList<int>(5, 20);
        op.outcome = [](int, int) { return FleetStep::Refusal("107", "refused"); };
        FleetPolicy p = Parallel(1);
        p.maxFailures = maxFailures;
        FleetEngine engine(op, p, {});
        QList<FleetResult> results;
        int asked = 0;
        FleetEngine::Hooks hooks;
        hooks.result = [&](int, const FleetResult& r) { results << r; };
        if (askAnswers >= 0)
            hooks.goOn = [&](int, const FleetResult&) {
                // Asked before any further device starts.
                ++asked;
                // Says "go on" only for the first askAnswers questions, and only if no device has
                // started since the failure, i.e. the count started still equals the questions
                // asked.
                return asked <= askAnswers && op.started.size() == asked;
            };
        const FleetSummary s = engine.Run(Targets({"a", "b", "c", "d", "e"}), hooks);
        QFETCH(int, started);
        QFETCH(int, notRun);
        QCOMPARE(int(op.started.size()), started);
        QCOMPARE(int(results.size()), 5);
        QCOMPARE(s.notRun, notRun);
        QCOMPARE(s.failed, started);
        // Stopped is set exactly when some device was left unrun, and that last one is reported
        // NotRun.
        QCOMPARE(s.stopped, notRun > 0);
        if (notRun > 0)
            QCOMPARE(results.last().outcome, FleetOutcome::NotRun);
    }

    // Device 0 is quiet at its first Prepare, is retried after 10 ms and is Done on attempt 2;
    // device 1's refusal is not retried; device 2's change went out, so its silence is reported as
    // NoAnswer with sent set, after one attempt.
    void onlyNoAnswerBeforeTheChangeIsTriedAgain() {
        Scripted op;
        op.ms = {0, 0, 0};
        // Device 0 does not answer its first try; device 1 refuses; device 2's change
        // goes out unanswered.
        op.prepare = [](int i, int attempt) {
            if (i == 0 && attempt == 1)
                return FleetStep{FleetStep::NoAnswer, QString(), "quiet"};
            if (i == 1)
                return FleetStep::Refusal("107", "refused");
            return FleetStep();
        };
        op.outcome = [](int i, int) {
            return i == 2 ? FleetStep{FleetStep::NoAnswer, QString(), "no reply"}
                          : FleetStep::Done("ok");
        };
        FleetPolicy p = Parallel(1);
        p.retries = 3;
        p.retryPauseMs = 10;
        // Verification is turned off, so a Done change is final with no read-back.
        p.verify = false;
        FleetEngine engine(op, p, {});
        QList<FleetResult> results;
        engine.Run(Targets({"a", "b", "c"}),
                   {.result = [&](int, const FleetResult& r) { results << r; }});
        QCOMPARE(Outcomes(results), QList<FleetOutcome>({FleetOutcome::Done, FleetOutcome::Refused,
                                                         FleetOutcome::NoAnswer}));
        QCOMPARE(results[0].attempts, 2);
        QCOMPARE(results[1].attempts, 1);
        QCOMPARE(results[2].attempts, 1);
        QVERIFY(results[2].sent);
    }

    // The runner for a thread of its own: results arrive as queued signals, in order, and
    // a cancel from this thread ends the waits.
    void runnerOnAWorkerThread() {
        // The runner takes the operation as a shared pointer.
        auto op = std::make_shared<Scripted>();
        op->ms = {50, 50, 60000, 60000};
        QThread thread;
        // Made without a parent so it can be moved to the worker thread; it is deleted by
        // deleteLater once that thread finishes.
        auto* runner = new FleetRunner(op, Targets({"a", "b", "c", "d"}), Parallel(1), {});
        runner->moveToThread(&thread);
        connect(&thread, &QThread::finished, runner, &QObject::deleteLater);
        QList<int> results;
        QList<bool> onThisThread;
        // The receiver is this test object, so results arrive queued on the test's thread;
        // thread.thread() is the thread that owns the QThread object, i.e. the test's thread.
        connect(runner, &FleetRunner::result, this, [&](int i, const FleetResult& r) {
            results << i;
            onThisThread << (QThread::currentThread() == thread.thread());
            if (i == 1) {
                QCOMPARE(r.outcome, FleetOutcome::Done);
                // Device 2 is then in its 60 s pause; cancelling ends it, and devices 2 and 3 are
                // still reported, leaving two Done in the summary.
                runner->Cancel(); // device 2 is on its way: it stops at once
            }
        });
        QSignalSpy finished(runner, &FleetRunner::finished);
        thread.start();
        // Queued, so Start runs on the worker thread's event loop rather than here.
        QMetaObject::invokeMethod(runner, &FleetRunner::Start, Qt::QueuedConnection);
        QVERIFY(finished.wait(20000));
        thread.quit();
        thread.wait();
        QCOMPARE(results, QList<int>({0, 1, 2, 3}));
        QCOMPARE(onThisThread, QList<bool>(4, true));
        // The first emission's first argument carries the summary.
        const FleetSummary summary = finished.first().first().value<FleetSummary>();
        QVERIFY(summary.cancelled);
        QCOMPARE(summary.done, 2);
    }

    // Against simulated devices: a slow first device is reported first; the clock read back
    // verifies each change.
    void timeOverDevicesVerified() {
        devsim::Simulator sim;
        QList<int> devices;
        for (int i = 0; i < 3; ++i)
            devices << AddDevice(sim, QString("camera,ip=127.0.0.%1,tcp=0").arg(152 + i));
        sim.device(devices[0]).setFaults(FaultsOf("delay=400"));
        VERIFY_STARTS(sim);
        QList<FleetTarget> targets;
        for (int d : devices)
            targets << FleetTarget{sim.device(d).address().toString(), sim.device(d).tcpPort(),
                                   QString(), QString()};
        const std::unique_ptr<FleetOperation> op =
            TimeOperation([] { return QDateTime(QDate(2021, 3, 3), QTime(19, 5, 9)); });
        FleetEngine engine(*op, Parallel(3), DeviceLogin{"admin", "", 3000, 3000});
        QList<int> reported;
        engine.Run(targets, {.result = [&](int i, const FleetResult& r) {
                       QVERIFY2(r.ok(), qPrintable(r.text));
                       QCOMPARE(r.text, QString("Время установлено 2021-03-03 19:05:09"));
                       QCOMPARE(r.verified, std::optional<bool>(true));
                       QCOMPARE(r.step, QString("verify"));
                       reported << i;
                   }});
        // The delayed first device still comes first in the report.
        QCOMPARE(reported, QList<int>({0, 1, 2}));
        for (int d : devices)
            QCOMPARE(sim.device(d).lastTimeSetting(), QString("2021-03-03 19:05:09"));

        // A device that says yes but leaves its clock is not verified.
        sim.device(devices[1]).setFaults(FaultsOf("keep=OPTimeSetting"));
        QList<FleetResult> results;
        // Built without a clock source; the check here is only that the read-back clock no longer
        // matches.
        const std::unique_ptr<FleetOperation> plain = TimeOperation();
        FleetEngine again(*plain, Parallel(1), DeviceLogin{"admin", "", 3000, 3000});
        again.Run({targets[1]}, {.result = [&](int, const FleetResult& r) { results << r; }});
        // The device answers yes but keeps its clock, so the read-back differs and the result is
        // NotVerified, with the text reporting what the device clock shows.
        QCOMPARE(results[0].outcome, FleetOutcome::NotVerified);
        QVERIFY2(results[0].text.contains("часы устройства показывают 20"),
                 qPrintable(results[0].text));
    }
};

// Runs without a GUI application; this test uses no widgets.
QTEST_GUILESS_MAIN(TestFleet)
#include "tst_fleet.moc"
