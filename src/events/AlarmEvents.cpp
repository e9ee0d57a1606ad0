#include "events/AlarmEvents.h"

#include "protocol/Errors.h"
#include "protocol/JsonText.h"
#include "protocol/Packet.h"
#include "protocol/RetCode.h"
#include "session/DeviceSession.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTcpSocket>

namespace {

QString Key(const QString& text, const char* key) {
    return JsonField(text, QString(), QString(), QString::fromLatin1(key), QString());
}

} // namespace

AlarmEvent ReadAlarmReport(const QString& text) {
    AlarmEvent e;
    e.startTime = Key(text, "StartTime");
    e.event = Key(text, "Event");
    e.status = Key(text, "Status");
    const QString channel = Key(text, "Channel");
    // Channels are counted from 1 on screen; a report without one shows -1.
    // One that is no number is shown as the device sent it.
    if (channel.isEmpty())
        e.channel = QStringLiteral("-1");
    else
        try {
            e.channel = QString::number(qint64(ValueToInt(channel)) + 1);
        } catch (const ConversionError&) {
            e.channel = channel;
        }
    return e;
}

QString AlarmSubscribeText(const QString& sessionId) {
    return QStringLiteral("{ \"Name\" : \"\", \"SessionID\" : \"") + sessionId +
           QStringLiteral("\" }");
}

int AlarmPollCount(const QString& aliveInterval) {
    bool ok = false;
    const int n = aliveInterval.toInt(&ok);
    return ok && n > 0 ? n : 10;
}

AlarmListenEnd ListenAlarms(DeviceSession& session, const QString& user,
                            const QString& passwordHash, const std::function<bool()>& stop,
                            const std::function<void()>& subscribed,
                            const std::function<void(const AlarmEvent&)>& report, int* pollCount) {
    const QString login = session.Request(QStringLiteral("Login"), LoginText(passwordHash, user),
                                          QString::fromLatin1(MsgId::Login));
    if (!IsSuccess(RetOf(login)))
        throw ExchangeError(QStringLiteral("Login Error"));
    session.SetSessionId(Key(login, "SessionID"));
    const int polls = AlarmPollCount(Key(login, "AliveInterval"));
    if (pollCount)
        *pollCount = polls;

    const QString reply =
        session.Request(QStringLiteral("Set SystemInfo"), AlarmSubscribeText(session.SessionId()),
                        QString::fromLatin1(MsgId::AlarmSubscribe));
    if (!IsSuccess(RetOf(reply)))
        throw ExchangeError(QStringLiteral("Error connecting"));
    if (subscribed)
        subscribed();

    QTcpSocket* const c = session.Socket();
    // One poll: up to AlarmPollMs for a report, looking for a stop every StopPollMs.
    const auto reportArrives = [&] {
        QDeadlineTimer poll(AlarmPollMs);
        while (c->bytesAvailable() <= 0) {
            if ((stop && stop()) || poll.hasExpired())
                return false;
            if (!WaitForReadyRead(c, int(qMin<qint64>(poll.remainingTime(), StopPollMs))) &&
                c->state() != QAbstractSocket::ConnectedState)
                return false;
        }
        return true;
    };
    for (;;) {
        for (int i = 0; i < polls; ++i) {
            if (stop && stop())
                return {true, QString()};
            if (!reportArrives()) {
                if (c->state() != QAbstractSocket::ConnectedState)
                    throw ExchangeError(QStringLiteral("Connection Closed Gracefully."));
                continue;
            }
            const PacketHeader h = ReadHeader(ReadExactly(c, Packet::HeaderSize));
            if (h.length == 0)
                continue;
            if (h.length > Packet::MaxPayload)
                throw ExchangeError(
                    QStringLiteral("Payload length %1 exceeds the limit").arg(h.length));
            const QByteArray payload = ReadExactly(c, h.length);
            if (report)
                report(ReadAlarmReport(DeviceText(payload)));
        }
        if (!IsSuccess(session.KeepAlive()))
            return {false, QStringLiteral("Error connecting")};
    }
}

void AlarmEventTSyncThread::SetStatus(const QString& text) {
    StringMessage = text;
    emit Status(text);
}

void AlarmEventTSyncThread::run() {
    // Created here, so that its socket belongs to this thread; no hooks: nothing is logged.
    DeviceSession session;
    try {
        try {
            session.Connect(Host, Port, ConnectTimeout, ReadTimeout);
        } catch (const SocketError&) {
            throw SocketError(QCoreApplication::translate(
                "AlarmEvents", "Нет подключения")); // what the status says
        }
        SetStatus(QCoreApplication::translate("AlarmEvents", "Подключено"));
        int polls = 0;
        const AlarmListenEnd end = ListenAlarms(
            session, User, Pass, [this] { return isInterruptionRequested(); },
            [this, &polls] {
                m_pollCount.storeRelease(polls);
                emit Subscribed();
            },
            [this](const AlarmEvent& e) {
                StringLogMessage = e.Cells().join(u' ');
                emit EventReceived(e.Cells());
            },
            &polls);
        if (!end.stopped)
            SetStatus(end.reason);
    } catch (const std::exception& e) {
        SetStatus(ErrorText(e));
    }
    session.Disconnect();
    SetStatus(QCoreApplication::translate("AlarmEvents", "Отключено"));
}
