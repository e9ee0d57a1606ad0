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
    // `dropAfter` >= 0: the connection is closed after that many pictures.
    StreamPusher(QTcpSocket* socket, std::shared_ptr<const EncodedStream> stream, quint32 session,
                 int dropAfter, QObject* parent);

private:
    void push();

    QTcpSocket* m_socket;
    std::shared_ptr<const EncodedStream> m_stream;
    quint32 m_session;
    int m_dropAfter;
    int m_sent = 0;
    QTimer* m_timer;
};

} // namespace devsim
