/*
 * Enables and disables two registered widget groups from the session's state, rendering again on
 * each stateChanged signal. QPointer skips destroyed widgets. When a transfer begins, the exchange
 * group's enabled states are saved and the group disabled; in any later state they are restored
 * before the logged-in group follows the login.
 */
#include "ui/SessionControls.h"

#include "protocol/Packet.h"

SessionControls::SessionControls(DeviceSession* session, QObject* parent)
    : QObject(parent), m_session(session) {
    connect(session, &DeviceSession::stateChanged, this, [this] { Render(); });
}

void SessionControls::EnabledWhileLoggedIn(const QList<QWidget*>& widgets) {
    for (QWidget* w : widgets)
        m_loggedIn << w;
}

void SessionControls::DisabledWhileTransferring(const QList<QWidget*>& widgets) {
    for (QWidget* w : widgets)
        m_exchange << w;
}

void SessionControls::Render() {
    const SessionState state = m_session->State();
    if (state == SessionState::Transferring) {
        // Saved only on entering the transfer: a repeated Transferring render would otherwise save
        // the states it disabled itself.
        if (!m_holding) {
            m_holding = true;
            m_held.clear();
            for (const QPointer<QWidget>& w : m_exchange)
                if (w)
                    m_held.insert(w, w->isEnabled());
        }
        for (const QPointer<QWidget>& w : m_exchange)
            if (w)
                w->setEnabled(false);
        return;
    }
    if (m_holding) {
        m_holding = false;
        for (const QPointer<QWidget>& w : m_exchange)
            if (w && m_held.contains(w))
                w->setEnabled(m_held.value(w));
        m_held.clear();
    }
    const bool loggedIn =
        state == SessionState::Open && m_session->SessionId() != QLatin1String(Packet::NoSession);
    for (const QPointer<QWidget>& w : m_loggedIn)
        if (w)
            w->setEnabled(loggedIn);
}
