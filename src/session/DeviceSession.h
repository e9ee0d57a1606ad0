#pragma once

#include "protocol/Exchange.h"

#include <QObject>
#include <QString>

class QTcpSocket;

// Where a session stands: no connection, connecting, connected (logged in or not), or
// connected with a firmware transfer running.
enum class SessionState { Idle, Connecting, Open, Transferring };

// The session's main connection to one device: connect, log in, exchange requests and
// close. The window gives it its hooks (log, status bar, keep-alive timer); the
// command-line tool uses it without. All calls block the calling thread.
class DeviceSession : public QObject {
    Q_OBJECT
public:
    explicit DeviceSession(QObject* parent = nullptr);

    QTcpSocket* Socket() const { return m_socket; }
    bool IsConnected() const;
    SessionState State() const { return m_state; }
    // Marks a firmware transfer on the open connection (and its end).
    void SetTransferring(bool transferring);
    // What the status bar's connection panel shows for the state: "Отключен",
    // "Соединение host:port", "Подключен host:port".
    QString StateText() const;
    QString Host() const { return m_host; }
    quint16 Port() const { return m_port; }
    // "0x" and eight hex digits; "0x00000000" before a login.
    QString SessionId() const { return m_sessionId; }
    void SetSessionId(const QString& id) { m_sessionId = id; }
    void SetHooks(ExchangeHooks* hooks) { m_hooks = hooks; }
    void SetReadTimeoutMs(int ms);

    // Connects (the connected() signal is emitted inside the call). Raises SocketError with
    // the network layer's reason when the device cannot be reached in time. On a worker
    // thread the wait ends early when the thread is asked to stop (see StopPollMs).
    void Connect(const QString& host, quint16 port, int connectTimeoutMs, int readTimeoutMs);
    // Closes the connection; disconnected() follows when it was open.
    void Disconnect();

    // One exchange on the connection; the reply payload (or header) as bytes.
    QByteArray Exchange(const QString& caption, const QString& json, const QString& idText,
                        bool wait = true, const QByteArray& binary = QByteArray(),
                        quint32 sequence = 0, int endFlag = 0);
    // The same, the reply as text (UTF-8 where it is valid, byte by byte otherwise).
    QString Request(const QString& caption, const QString& json, const QString& idText);

    // { "Name" : name, "SessionID" : id } with the given caption ("Get " + name unless set).
    QString NamedRequest(const QString& name, const QString& idText,
                         const QString& caption = QString());

    struct Section {
        QString ret;    // "Ret" of the reply
        QString object; // "name" : { ... } cut out of the reply (on success)
        QString reply;  // the whole reply text
    };
    // Reads a configuration section (or an ability with id "5005").
    Section GetSection(const QString& name, const QString& idText = QStringLiteral("1204"));
    // Writes a kept section text back; the reply's "Ret" (empty when not waited for).
    QString SetSection(const QString& name, const QString& keptText, bool wait = true);

    struct Login {
        QString ret;
        QString sessionId;
        QString aliveInterval;
        QString channelNum;
        QString deviceType; // the reply's "DeviceType " (with its trailing space)
        QString reply;
    };
    Login LogIn(const QString& user, const QString& password);

    // The keep-alive request; the reply's "Ret".
    QString KeepAlive();

signals:
    void connected();
    void disconnected();
    void stateChanged(SessionState state);
    // The device closed the connection (or it broke) while no exchange was running and
    // nobody asked to close it: after disconnected().
    void connectionLost();

private:
    // Waits for the connection; empty when it is made, otherwise why not.
    QString WaitConnected(int timeoutMs);
    void SetState(SessionState state);
    void ReportLossLater();
    QTcpSocket* m_socket;
    SessionState m_state = SessionState::Idle;
    bool m_closing = false;        // Disconnect() is closing the connection
    bool m_exchanging = false;     // an exchange runs: it reports a broken connection itself
    bool m_lostUnreported = false; // lost during an exchange that did not fail (yet)
    ExchangeHooks* m_hooks = nullptr;
    QString m_sessionId;
    QString m_host;
    quint16 m_port = 0;
};

// Request texts.
QString LoginText(const QString& passwordHash, const QString& user);
QString NameRequestText(const QString& name, const QString& sessionId);
QString SetRequestText(const QString& name, const QString& sessionId, const QString& keptText);

// Logs in on a connected session and takes the session id the device gives (logged).
// The login reply is returned whatever it says; the session id is taken only on success.
DeviceSession::Login OpenLogin(DeviceSession& session, const QString& user,
                               const QString& password);

// "DeviceRunTime" ("0x" and up to eight hex digits of minutes) as the System page shows
// it: "59 минут", "2 часов". Raises ConversionError for a malformed value.
QString RunTimeText(const QString& deviceRunTime);

// "Ret" of a reply text (empty when absent).
QString RetOf(const QString& reply);
