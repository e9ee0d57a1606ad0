#pragma once

#include "session/DeviceSession.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QWidget>

// The controls that follow the window's session, declared once and rendered from its state:
// - the logged-in group is enabled once the session is open and logged in, and disabled
//   when it connects again or ends;
// - the exchange group (everything that would send on the connection) is disabled while a
//   transfer holds the connection, and each gets back what it was once the transfer ends.
class SessionControls : public QObject {
    Q_OBJECT
public:
    explicit SessionControls(DeviceSession* session, QObject* parent = nullptr);

    void EnabledWhileLoggedIn(const QList<QWidget*>& widgets);
    void DisabledWhileTransferring(const QList<QWidget*>& widgets);

    // Renders the session's state now; the window calls it once the login succeeded (the
    // login changes no state), and it runs on every state change.
    void Render();

private:
    DeviceSession* m_session;
    QList<QPointer<QWidget>> m_loggedIn;
    QList<QPointer<QWidget>> m_exchange;
    // What the exchange group was while the transfer holds the connection.
    QHash<QWidget*, bool> m_held;
    bool m_holding = false;
};
