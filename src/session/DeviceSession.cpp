/*
 * Runs one blocking TCP connection to a device. Connect waits for the socket, LogIn and OpenLogin
 * obtain a session id, and every request goes through Exchange, which hands JSON, id and session
 * id to SendCommand with the hooks. Three flags sort out disconnections: m_closing marks closes
 * the session asks for, m_exchanging a running exchange, and m_lostUnreported a loss held until
 * the exchange fails or a queued check reports it. SetState signals only real changes.
 */
#include "session/DeviceSession.h"

#include "protocol/Errors.h"
#include "protocol/JsonText.h"
#include "protocol/PasswordHash.h"
#include "protocol/RetCode.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QScopedValueRollback>
#include <QTcpSocket>
#include <QTimer>

// The socket is a child of the session and is deleted with it; the session id starts as the
// no-session text until OpenLogin sets one.
DeviceSession::DeviceSession(QObject* parent)
    : QObject(parent), m_socket(new QTcpSocket(this)),
      m_sessionId(QString::fromLatin1(Packet::NoSession)) {
    m_socket->setObjectName(QStringLiteral("IdTCPClient"));
    connect(m_socket, &QTcpSocket::connected, this, &DeviceSession::connected);
    connect(m_socket, &QTcpSocket::disconnected, this, [this] {
        // Read before any signal goes out, so the value is the one at the moment the connection
        // closed.
        const bool requested = m_closing;
        SetState(SessionState::Idle);
        emit disconnected();
        if (requested)
            return;
        if (!m_exchanging) {
            emit connectionLost();
            return;
        }
        // Met while an exchange runs: the exchange reports it when it fails, or the next one
        // does; if none comes, the loss is reported once the events of the moment are done.
        m_lostUnreported = true;
        ReportLossLater();
    });
}

// Posts a check that runs after the events in hand. While an exchange still runs it posts itself
// again, and a cleared m_lostUnreported (a new exchange started or one failed) cancels it, so each
// held loss gives connectionLost at most once.
void DeviceSession::ReportLossLater() {
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (!m_lostUnreported)
                return;
            // Events run inside an exchange too; wait until it is over and has had its say.
            if (m_exchanging) {
                ReportLossLater();
                return;
            }
            m_lostUnreported = false;
            emit connectionLost();
        },
        Qt::QueuedConnection);
}

void DeviceSession::SetState(SessionState state) {
    if (m_state == state)
        return;
    m_state = state;
    emit stateChanged(state);
}

void DeviceSession::SetTransferring(bool transferring) {
    // Ignored without a connection, so it cannot turn Idle or Connecting into Open.
    if (!IsConnected())
        return;
    SetState(transferring ? SessionState::Transferring : SessionState::Open);
}

QString DeviceSession::StateText() const {
    const QString address = m_host + u':' + QString::number(m_port);
    switch (m_state) {
    case SessionState::Connecting:
        return QCoreApplication::translate("DeviceSession", "Соединение %1").arg(address);
    case SessionState::Open:
    case SessionState::Transferring:
        return QCoreApplication::translate("DeviceSession", "Подключен %1").arg(address);
    case SessionState::Idle:
        break;
    }
    return QCoreApplication::translate("DeviceSession", "Отключен");
}

bool DeviceSession::IsConnected() const {
    return m_socket->state() == QAbstractSocket::ConnectedState;
}

void DeviceSession::SetReadTimeoutMs(int ms) {
    SetReadTimeout(m_socket, ms);
}

void DeviceSession::Connect(const QString& host, quint16 port, int connectTimeoutMs,
                            int readTimeoutMs) {
    m_host = host;
    m_port = port;
    // Each connect starts with the no-session id, so a login is needed again.
    m_sessionId = QString::fromLatin1(Packet::NoSession);
    SetReadTimeout(m_socket, readTimeoutMs);
    // m_closing is set around abort so the disconnected handler treats dropping an old connection
    // as asked for and emits no connectionLost.
    m_closing = true;
    m_socket->abort();
    m_closing = false;
    SetState(SessionState::Connecting);
    m_socket->connectToHost(host, port, QIODevice::ReadWrite, QAbstractSocket::IPv4Protocol);
    const QString reason = WaitConnected(connectTimeoutMs);
    if (reason.isEmpty()) {
        SetState(SessionState::Open);
        return;
    }
    // On failure the unfinished attempt is dropped and the state returns to Idle before
    // SocketError carries the reason.
    m_socket->abort();
    SetState(SessionState::Idle);
    throw SocketError(reason);
}

QString DeviceSession::WaitConnected(int timeoutMs) {
    if (!StoppableThread()) {
        // Off a worker the plain blocking wait is used; a timeout gets its own text, other errors
        // the socket's.
        if (m_socket->waitForConnected(timeoutMs))
            return QString();
        return m_socket->error() == QAbstractSocket::SocketTimeoutError
                   ? QStringLiteral("Connect timed out.")
                   : m_socket->errorString();
    }
    // A worker waits in an event loop of its own that looks for a stop every StopPollMs: a
    // shorter waitForConnected would give the attempt up.
    const QDeadlineTimer deadline(timeoutMs);
    // Three things end the loop: connected, a socket error, or the poll finding a stop or the
    // deadline past. The poll runs every StopPollMs, so a stop or timeout is noticed up to
    // StopPollMs late.
    bool stopped = false;
    QEventLoop loop;
    QTimer poll;
    connect(m_socket, &QAbstractSocket::connected, &loop, &QEventLoop::quit);
    connect(m_socket, &QAbstractSocket::errorOccurred, &loop, &QEventLoop::quit);
    connect(&poll, &QTimer::timeout, &loop, [&] {
        stopped = StopRequested();
        if (stopped || deadline.hasExpired())
            loop.quit();
    });
    poll.start(StopPollMs);
    stopped = StopRequested();
    const auto waiting = [this] {
        const QAbstractSocket::SocketState s = m_socket->state();
        return s == QAbstractSocket::HostLookupState || s == QAbstractSocket::ConnectingState;
    };
    // The loop is skipped when a stop was already asked or the attempt already ended, since a
    // connected or errorOccurred signal emitted before exec would never quit it.
    if (!stopped && waiting())
        loop.exec();
    // Order matters: a connection made wins over a stop asked at the same time. A socket still
    // looking up or connecting after the loop means the deadline ran out.
    if (m_socket->state() == QAbstractSocket::ConnectedState)
        return QString();
    if (stopped)
        return ExchangeStopped().message();
    if (waiting())
        return QStringLiteral("Connect timed out.");
    return m_socket->errorString();
}

void DeviceSession::Disconnect() {
    if (m_socket->state() == QAbstractSocket::UnconnectedState)
        return;
    // The flag makes the disconnected handler skip connectionLost for this close.
    m_closing = true;
    m_socket->abort();
    m_closing = false;
}

QByteArray DeviceSession::Exchange(const QString& caption, const QString& json,
                                   const QString& idText, bool wait, const QByteArray& binary,
                                   quint32 sequence, int endFlag) {
    // A broken connection met from here on is this exchange's to report, by failing.
    m_lostUnreported = false;
    QByteArray reply;
    // Restores the previous m_exchanging on every exit, return or throw, so an exchange run inside
    // another leaves the outer one still marked.
    const QScopedValueRollback<bool> exchanging(m_exchanging, true);
    try {
        SendCommand(m_socket, m_sessionId, caption, binary, json, idText, sequence, endFlag, reply,
                    wait, m_hooks);
    } catch (...) {
        // A failed exchange reports the loss through its exception, so a pending queued report is
        // cancelled.
        m_lostUnreported = false;
        throw;
    }
    return reply;
}

QString DeviceSession::Request(const QString& caption, const QString& json, const QString& idText) {
    return DeviceText(Exchange(caption, json, idText));
}

QString DeviceSession::NamedRequest(const QString& name, const QString& idText,
                                    const QString& caption) {
    return Request(caption.isEmpty() ? QStringLiteral("Get ") + name : caption,
                   NameRequestText(name, m_sessionId), idText);
}

DeviceSession::Section DeviceSession::GetSection(const QString& name, const QString& idText) {
    Section s;
    s.reply = NamedRequest(name, idText);
    s.ret = RetOf(s.reply);
    // On a refusal object stays empty, while ret and reply still say why.
    if (IsSuccess(s.ret))
        s.object = JsonField(s.reply, name, QString(), QString(), QString());
    return s;
}

QString DeviceSession::SetSection(const QString& name, const QString& keptText, bool wait) {
    const QString json = SetRequestText(name, m_sessionId, keptText);
    const QByteArray reply =
        Exchange(QStringLiteral("Set ") + name, json, QString::fromLatin1(MsgId::ConfigSet), wait);
    // Without waiting no "Ret" is read and the result is empty.
    return wait ? RetOf(DeviceText(reply)) : QString();
}

DeviceSession::Login DeviceSession::LogIn(const QString& user, const QString& password) {
    Login l;
    // The device gets the eight-character PasswordHash, never the password. LogIn leaves the
    // session id unchanged; OpenLogin takes it over.
    l.reply = Request(QStringLiteral("Login"), LoginText(PasswordHash(password), user),
                      QString::fromLatin1(MsgId::Login));
    auto key = [&l](const char* k) {
        return JsonField(l.reply, QString(), QString(), QString::fromLatin1(k), QString());
    };
    l.ret = key("Ret");
    l.sessionId = key("SessionID");
    l.aliveInterval = key("AliveInterval");
    l.channelNum = key("ChannelNum");
    l.deviceType = key("DeviceType ");
    return l;
}

QString DeviceSession::KeepAlive() {
    return RetOf(Request(QStringLiteral("KeepAlive"),
                         QStringLiteral("{ \"Name\" : \"KeepAlive\", \"SessionID\" : \"") +
                             m_sessionId + QStringLiteral("\" }"),
                         QString::fromLatin1(MsgId::KeepAlive)));
}

DeviceSession::Login OpenLogin(DeviceSession& session, const QString& user,
                               const QString& password) {
    DeviceSession::Login login = session.LogIn(user, password);
    if (IsSuccess(login.ret)) {
        session.SetSessionId(login.sessionId);
        AddLog(login.sessionId);
    }
    return login;
}

QString LoginText(const QString& passwordHash, const QString& user) {
    return QStringLiteral("{ \"EncryptType\" : \"MD5\", \"LoginType\" : \"DVRIP-Web\", "
                          "\"PassWord\" : \"") +
           passwordHash + QStringLiteral("\", \"UserName\" : \"") + user + QStringLiteral("\" }");
}

QString NameRequestText(const QString& name, const QString& sessionId) {
    return QStringLiteral("{ \"Name\" : \"") + name + QStringLiteral("\", \"SessionID\" : \"") +
           sessionId + QStringLiteral("\" }");
}

QString SetRequestText(const QString& name, const QString& sessionId, const QString& keptText) {
    // keptText is spliced in as further members after SessionID: name "X" with keptText "A" : 1
    // gives { "Name" : "X", "SessionID" : "0x00000000", "A" : 1 }.
    return QStringLiteral("{ \"Name\" : \"") + name + QStringLiteral("\", \"SessionID\" : \"") +
           sessionId + QStringLiteral("\", ") + keptText + QStringLiteral(" }");
}

QString RunTimeText(const QString& deviceRunTime) {
    // Characters 3 onward, as many as there are up to eight: "0x3B" is as good as
    // "0x0000003B".
    const QString digits = deviceRunTime.mid(2, 8);
    // A text without the "0x" start or with nothing after it raises, as does any non-hex digit;
    // characters past the tenth are ignored.
    bool ok = !digits.isEmpty() && deviceRunTime.startsWith(QStringLiteral("0x"));
    const quint32 minutes = ok ? digits.toUInt(&ok, 16) : 0;
    if (!ok)
        throw ConversionError(
            QStringLiteral("'%1' is not a valid integer value").arg(deviceRunTime));
    // Whole hours, rounded down: "0x3B" is 59, giving "59 минут", and "0x7B" is 123, giving "2
    // часов".
    if (minutes < 60)
        return QCoreApplication::translate("DeviceSession", "%1 минут").arg(minutes);
    return QCoreApplication::translate("DeviceSession", "%1 часов").arg(minutes / 60);
}

QString RetOf(const QString& reply) {
    return JsonField(reply, QString(), QString(), QStringLiteral("Ret"), QString());
}
