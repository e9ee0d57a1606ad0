#pragma once

#include "fleet/FleetTypes.h"
#include "maintenance/DeviceRun.h"
#include "session/DeviceSession.h"

#include <QElapsedTimer>
#include <QJsonObject>
#include <QStringList>

#include <functional>
#include <memory>

class FleetControl;

// Raised inside a device's work when the run is cancelled; the engine catches it.
struct FleetCancelled {};

// What one step of an operation came to.
struct FleetStep {
    enum Kind {
        Ok,       // done (a change: the device took it; a check: it holds)
        Refused,  // the device refused; `ret` holds its code
        NoAnswer, // no answer (the change may have taken all the same)
        Failed,   // a reason of this side, or a check that did not hold
        Skip,     // not to be worked on (the result is Skipped)
    };
    Kind kind = Ok;
    QString ret;
    QString text;
    // A change that got no answer may have taken all the same, and is checked; false when
    // no check can tell (a firmware upgrade without its success report).
    bool mayHaveTaken = true;
    // With no answer: the device did nothing, so it may be tried again (the UDP
    // renumbering hands the address on to the next device).
    bool nothingSent = false;

    static FleetStep Done(const QString& text, const QString& ret = QStringLiteral("100")) {
        return {Ok, ret, text};
    }
    static FleetStep Refusal(const QString& ret, const QString& text) {
        return {Refused, ret, text};
    }
    static FleetStep Failure(const QString& text, const QString& ret = QString()) {
        return {Failed, ret, text};
    }
    // From an operation's OpResult: done on "100", refused otherwise.
    static FleetStep Of(const OpResult& r) { return {r.ok() ? Ok : Refused, r.ret, r.text}; }
};

// One device while the engine works on it, on one of the engine's threads: its session,
// its login, its steps with their times, and what the check afterwards compares.
class FleetDevice {
public:
    FleetDevice(int index, const FleetTarget& target, const DeviceLogin& login,
                const FleetPolicy& policy, FleetControl& control, bool resumed, QJsonObject facts);
    ~FleetDevice();
    FleetDevice(const FleetDevice&) = delete;
    FleetDevice& operator=(const FleetDevice&) = delete;

    int Index() const { return m_index; }
    const FleetTarget& Target() const { return m_target; }
    // Reaches the device at another address from here on (it was just given a new one).
    void MoveTo(const QString& host) { m_target.host = host; }
    const DeviceLogin& Login() const { return m_login; }
    const FleetPolicy& Policy() const { return m_policy; }
    // The change was sent by an earlier run that stopped before it was checked.
    bool Resumed() const { return m_resumed; }

    // The device's own session, made on the thread that works on the device.
    DeviceSession& Session();

    // Starts a named step; the one before ends here (its time is kept).
    void Step(const QString& name);
    QString CurrentStep() const { return m_step; }
    // Ends the step that runs; the steps so far with their times.
    QList<FleetStepTime> EndSteps();

    // What the check compares (a running time, a version, the time sent): written to the
    // journal with the change, read back from it when a stopped run resumes. Nothing secret.
    QJsonObject& Facts() { return m_facts; }
    // What the result carries besides the outcome (a new address, a file name, values).
    QJsonObject& Extra() { return m_extra; }

    bool Cancelled() const;
    // Raises FleetCancelled when the run was cancelled.
    void CheckCancel() const;
    // Waits `ms` milliseconds, or until the run is cancelled (then raises FleetCancelled).
    void Pause(int ms) const;

    // Connects the session (step "connect") and logs in (step "login") with each of
    // `passwords` in turn until one is accepted.
    struct Access {
        enum State { Open, Refused, NoAnswer } state = NoAnswer;
        QString ret;       // the last login answer's "Ret"
        QString why;       // with NoAnswer: what the network layer said
        int accepted = -1; // index of the password that was accepted
        DeviceSession::Login login;
    };
    Access Open(const QStringList& passwords, bool namedSteps = true);
    // The answer of the last accepted login (its running time, its channels).
    const DeviceSession::Login& LoginAnswer() const { return m_loginAnswer; }

    // Tries to reach the device every Policy().pollMs until a login is accepted and
    // `holds` says so (given the login answer and whether the device could not be reached
    // before; it may read more over Session() and say in `seen` what it found), or until
    // `waitMs` passed, or a login is refused. Cancellation is checked between tries.
    struct Return {
        bool back = false; // a login was accepted and `holds` agreed
        bool wentAway = false;
        QString ret;  // the last login refusal
        QString last; // what the last try saw, for the text of a failed check
    };
    Return
    AwaitReturn(const QStringList& passwords, int waitMs,
                const std::function<bool(const Access&, bool wentAway, QString& seen)>& holds);

private:
    friend class FleetEngine;
    Access TryLogins(const QStringList& passwords, int connectTimeoutMs, bool namedSteps);
    int m_index;
    FleetTarget m_target;
    DeviceLogin m_login;
    FleetPolicy m_policy;
    FleetControl& m_control;
    bool m_resumed;
    QJsonObject m_facts;
    QJsonObject m_extra;
    std::unique_ptr<DeviceSession> m_session;
    DeviceSession::Login m_loginAnswer;
    QString m_step;
    QElapsedTimer m_stepClock;
    QList<FleetStepTime> m_steps;
    std::function<void(const QString& step, qint64 ms)> m_stepEnded;
};

// An operation over many devices. The engine connects and logs in (unless LogsIn() is
// false), then runs Prepare, Change and, when the run verifies, Verify, each on the
// thread that works on the device: several devices may be in these at once, up to
// MaxParallel(). Broken exchanges may be raised (ExchangeError: no answer at the step
// that runs), as may ConversionError (a device text that cannot be read).
class FleetOperation {
public:
    virtual ~FleetOperation() = default;
    // What the journal knows the run by: "passwd", "reboot", ...
    virtual QString Name() const = 0;
    // False for operations that change nothing (a backup, the focus audit): nothing to
    // verify, and a resumed run does them again unless they were done.
    virtual bool Changes() const { return true; }
    // False for operations that need no login first (the UDP renumbering, the focus
    // audit on its own video connection).
    virtual bool LogsIn() const { return true; }
    // At most this many devices at once, whatever the policy says.
    virtual int MaxParallel() const { return 256; }
    // The stack of each worker thread: exchanges and text work need little, so that 256 at
    // once stay light; 0 takes the system's size (decoding video needs more).
    virtual uint StackBytes() const { return 512 * 1024; }
    // The passwords the login tries, in order.
    virtual QStringList Passwords(const FleetDevice& device) const {
        return {device.Login().password};
    }
    // After the login, before the change: reads what the check compares into Facts().
    virtual FleetStep Prepare(FleetDevice&) { return {}; }
    virtual FleetStep Change(FleetDevice& device) = 0;
    // Whether the change took. The session may still be open from the change, or not (a
    // resumed run checks first); Open() and AwaitReturn() reach the device again.
    virtual FleetStep Verify(FleetDevice&) { return {}; }
};
