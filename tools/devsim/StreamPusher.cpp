#include "StreamPusher.h"

#include "Frame.h"

#include <QTcpSocket>
#include <QTimer>

namespace devsim {

namespace {
constexpr qsizetype Piece = 32 * 1024;
// A client that reads this far behind misses pictures rather than filling our memory.
constexpr qint64 Backlog = 8 * 1024 * 1024;
} // namespace

QByteArray StreamPusher::AccessUnitDelimiter() const {
    if (m_stream->codec == QLatin1String("h265"))
        return QByteArray("\x00\x00\x00\x01\x46\x01\x50", 7); // type 35, any picture
    return QByteArray("\x00\x00\x00\x01\x09\xf0", 6);         // type 9, any picture
}

StreamPusher::StreamPusher(QTcpSocket* socket, std::shared_ptr<const EncodedStream> stream,
                           quint32 session, int dropAfter, int cutAfter, QObject* parent)
    : QObject(parent), m_socket(socket), m_stream(std::move(stream)), m_session(session),
      m_dropAfter(dropAfter), m_cutAfter(cutAfter), m_timer(new QTimer(this)) {
    m_timer->setTimerType(Qt::PreciseTimer);
    connect(m_timer, &QTimer::timeout, this, &StreamPusher::push);
    m_timer->start(1000 / StreamFps);
    push();
}

void StreamPusher::push() {
    if (m_socket->state() != QAbstractSocket::ConnectedState || m_stream->pictures.isEmpty()) {
        m_timer->stop();
        return;
    }
    if (m_cutAfter >= 0 && m_sent >= m_cutAfter) {
        const QByteArray& next = m_stream->pictures[m_sent % m_stream->pictures.size()];
        m_timer->stop();
        m_socket->write(DeviceFrame(Msg::MonitorData, m_session, next.left(next.size() / 2)));
        if (m_dropAfter >= 0)
            m_socket->disconnectFromHost();
        return;
    }
    if (m_dropAfter >= 0 && m_sent >= m_dropAfter) {
        m_timer->stop();
        m_socket->disconnectFromHost();
        return;
    }
    const qsizetype count = m_stream->pictures.size();
    if (!m_stream->loop && m_sent >= count) {
        m_timer->stop();
        m_socket->write(DeviceFrame(Msg::MonitorData, m_session, AccessUnitDelimiter()));
        return;
    }
    if (m_socket->bytesToWrite() > Backlog)
        return;
    const QByteArray& picture = m_stream->pictures[m_sent % count];
    for (qsizetype at = 0; at < picture.size(); at += Piece)
        m_socket->write(DeviceFrame(Msg::MonitorData, m_session, picture.mid(at, Piece)));
    ++m_sent;
}

} // namespace devsim
