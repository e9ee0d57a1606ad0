#pragma once

#include "MediaSource.h"

#include <QObject>

class QTcpSocket;
class QTimer;

namespace devsim {

// Sends a stream's pictures on a connection at the stream's rate, as media packets
// (header FF 01, id 1412, the picture's bytes cut into pieces of at most 32 KiB).
class StreamPusher : public QObject {
    Q_OBJECT
public:
    // `dropAfter` >= 0: the connection is closed after that many pictures; `cutAfter` >= 0:
    // after that many pictures the first half of the next one goes out and then nothing
    // more (the connection is closed then when `dropAfter` is given too). A stream played once ends
    // with an access unit delimiter, as the next picture of a running camera would begin: the last
    // picture is then seen to be whole.
    StreamPusher(QTcpSocket* socket, std::shared_ptr<const EncodedStream> stream, quint32 session,
                 int dropAfter, int cutAfter, QObject* parent);

private:
    void push();
    QByteArray AccessUnitDelimiter() const;

    QTcpSocket* m_socket;
    std::shared_ptr<const EncodedStream> m_stream;
    quint32 m_session;
    int m_dropAfter;
    int m_cutAfter;
    int m_sent = 0;
    QTimer* m_timer;
};

} // namespace devsim
