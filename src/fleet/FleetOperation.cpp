/*
 * FleetDevice carries one device through an operation: its target, login and policy, a session
 * made on first use, timed steps, and the Facts() and Extra() objects. Step() times each named
 * step and reports its end through m_stepEnded. TryLogins() walks a password list with a fresh
 * connection per try, and AwaitReturn() repeats it until the caller's test holds, time runs out or
 * a login is refused. Cancellation comes from the shared FleetControl and is raised as
 * FleetCancelled between tries and during pauses.
 */
#include "fleet/FleetOperation.h"

#include "fleet/FleetControl.h"
#include "protocol/Errors.h"
#include "protocol/RetCode.h"

FleetDevice::FleetDevice(int index, const FleetTarget& target, const DeviceLogin& login,
                         const FleetPolicy& policy, FleetControl& control, bool resumed,
                         QJsonObject facts)
    : m_index(index), m_target(target), m_login(login), m_policy(policy), m_control(control),
      m_resumed(resumed), m_facts(std::move(facts)) {}

FleetDevice::~FleetDevice() = default;

// Created on the first call, so it lives on whichever thread first asks for it, and is kept until
// the device is destroyed.
DeviceSession& FleetDevice::Session() {
    if (!m_session)
        m_session = std::make_unique<DeviceSession>();
    return *m_session;
}

// Each call ends the running step (when there is one), keeps its time and reports it; an empty
// name ends that step without naming a new one, though the clock restarts.
void FleetDevice::Step(const QString& name) {
    if (!m_step.isEmpty()) {
        const qint64 ms = m_stepClock.elapsed();
        m_steps.append({m_step, ms});
        if (m_stepEnded)
            m_stepEnded(m_step, ms);
    }
    m_step = name;
    m_stepClock.start();
}

// Step(QString()) records the running step; restoring m_step afterwards keeps CurrentStep() naming
// the step that decided the result.
QList<FleetStepTime> FleetDevice::EndSteps() {
    const QString last = m_step;
    Step(QString());
    m_step = last; // still the step that decided
    return m_steps;
}

bool FleetDevice::Cancelled() const {
    return m_control.Cancelled();
}

void FleetDevice::CheckCancel() const {
    if (m_control.Cancelled())
        throw FleetCancelled();
}

// FleetControl::Wait returns false when the run was cancelled during the wait.
void FleetDevice::Pause(int ms) const {
    if (!m_control.Wait(ms))
        throw FleetCancelled();
}

// A failed connect or broken login exchange ends the loop at once with NoAnswer, leaving the
// remaining passwords untried. An accepted login leaves the session open and is kept in
// m_loginAnswer. An empty list gives Refused with an empty ret.
FleetDevice::Access FleetDevice::TryLogins(const QStringList& passwords, int connectTimeoutMs,
                                           bool namedSteps) {
    FleetDevice& d = *this;
    FleetDevice::Access a;
    DeviceSession& session = d.Session();
    for (qsizetype i = 0; i < passwords.size(); ++i) {
        d.CheckCancel();
        if (namedSteps)
            d.Step(QStringLiteral("connect"));
        try {
            session.Connect(d.Target().host, d.Target().port, connectTimeoutMs,
                            d.Login().readTimeoutMs);
        } catch (const SocketError& e) {
            a.state = FleetDevice::Access::NoAnswer;
            a.why = e.message();
            return a;
        }
        if (namedSteps)
            d.Step(QStringLiteral("login"));
        try {
            a.login = OpenLogin(session, d.Login().user, passwords[i]);
        } catch (const ExchangeError& e) {
            session.Disconnect();
            a.state = FleetDevice::Access::NoAnswer;
            a.why = e.message();
            return a;
        }
        a.ret = a.login.ret;
        if (IsSuccess(a.login.ret)) {
            a.state = FleetDevice::Access::Open;
            a.accepted = int(i);
            m_loginAnswer = a.login;
            return a;
        }
        // Some devices close the connection after a refused login: each try gets its own.
        session.Disconnect();
    }
    a.state = FleetDevice::Access::Refused;
    return a;
}

FleetDevice::Access FleetDevice::Open(const QStringList& passwords, bool namedSteps) {
    return TryLogins(passwords, m_login.connectTimeoutMs, namedSteps);
}

// Each try's connect timeout is capped by the time left: with a 60000 ms wait, 58000 ms gone and a
// 5000 ms timeout, the try gets 2000 ms. A waitMs of 0 or less returns at once with back false.
FleetDevice::Return FleetDevice::AwaitReturn(
    const QStringList& passwords, int waitMs,
    const std::function<bool(const Access&, bool wentAway, QString& seen)>& holds) {
    Return r;
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        CheckCancel();
        const qint64 left = waitMs - clock.elapsed();
        if (left <= 0)
            return r;
        const Access a =
            TryLogins(passwords, int(qMin<qint64>(m_login.connectTimeoutMs, left)), false);
        if (a.state == Access::Open) {
            bool good = false;
            try {
                // A broken exchange inside the test counts as not holding; its message becomes
                // what the try saw.
                good = holds(a, r.wentAway, r.last);
            } catch (const ExchangeError& e) {
                r.last = e.message();
            }
            Session().Disconnect();
            if (good) {
                r.back = true;
                return r;
            }
        } else if (a.state == Access::NoAnswer) {
            // Stays true once set, so the test learns whether the device was ever unreachable.
            r.wentAway = true;
            r.last = a.why;
        } else {
            // Reachable but refusing the login: waiting longer changes nothing.
            r.ret = a.ret;
            r.last = QStringLiteral("Ret ") + a.ret;
            return r;
        }
        const qint64 rest = waitMs - clock.elapsed();
        if (rest <= 0)
            return r;
        Pause(int(qMin<qint64>(m_policy.pollMs, rest)));
    }
}
