/*
 * Pushes alarm reports to one subscribed TCP connection on timers. A poll timer asks the device
 * for every report raised since the feed was made and writes each as an alarm-report frame under
 * the connection's session. It advances its own counter so that each report goes out once. A
 * second timer, made only when the setup gives a positive alarmEveryMs, writes a motion report
 * that alternates Start and Stop. Both timers write nothing while the socket is not connected.
 */
#include "SimAlarmFeed.h"

#include "Frame.h"
#include "SimDevice.h"

#include <QDateTime>
#include <QTcpSocket>
#include <QTimer>

namespace devsim {

namespace {
// Poll period: a raised alarm reaches the connection within about 50 ms of being raised.
constexpr int PollMs = 50;
}

// m_next starts at the device's current alarm count, so reports raised before the subscription are
// not sent. The timers are children of the feed and end with it.
AlarmFeed::AlarmFeed(QTcpSocket* socket, SimDevice& device, quint32 session, QObject* parent)
    : QObject(parent), m_socket(socket), m_device(device), m_session(session),
      m_next(device.alarmCount()) {
    auto* poll = new QTimer(this);
    connect(poll, &QTimer::timeout, this, &AlarmFeed::send);
    poll->start(PollMs);
    if (const int every = device.setup().alarmEveryMs; every > 0) {
        auto* own = new QTimer(this);
        connect(own, &QTimer::timeout, this, &AlarmFeed::sendOwn);
        own->start(every);
    }
}

void AlarmFeed::send() {
    if (m_socket->state() != QAbstractSocket::ConnectedState)
        return;
    // alarmsFrom returns the reports numbered m_next onward, and counting each one written keeps
    // m_next equal to the next unsent number. For example, from 3 with 5 raised, it sends numbers
    // 3 and 4 and ends at 5.
    for (const QByteArray& report : m_device.alarmsFrom(m_next, m_session)) {
        m_socket->write(DeviceFrame(Msg::AlarmReport, m_session, report));
        ++m_next;
    }
}

void AlarmFeed::sendOwn() {
    if (m_socket->state() != QAbstractSocket::ConnectedState)
        return;
    // Motion on the first channel, starting and stopping in turn.
    m_started = !m_started;
    // The report carries local wall time. The first call after construction reports Start, because
    // m_started begins false and is flipped first.
    const QString report =
        QStringLiteral("{ \"AlarmInfo\" : { \"Channel\" : 0, \"Event\" : \"VideoMotion\", "
                       "\"StartTime\" : \"%1\", \"Status\" : \"%2\" }, \"Name\" : \"AlarmInfo\", "
                       "\"SessionID\" : \"%3\" }")
            .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")),
                 m_started ? QStringLiteral("Start") : QStringLiteral("Stop"),
                 SessionText(m_session));
    m_socket->write(DeviceFrame(Msg::AlarmReport, m_session, report.toUtf8()));
}

} // namespace devsim
