#pragma once

#include <QByteArray>
#include <QString>

class DeviceSession;

// The snapshot request for a channel (0 = first).
QString SnapshotRequestText(int channel, const QString& sessionId);

struct Snapshot {
    QByteArray jpeg; // the picture as the device sent it
    QString ret;     // set when the device refused: its "Ret"
};
// Asks the device of an open session for a JPEG snapshot. Raises ExchangeError.
Snapshot TakeSnapshot(DeviceSession& session, int channel);

// The device's own snapshot page (channel counted from 1).
QString WebSnapAddress(const QString& ip, const QString& httpPort, int channel, const QString& user,
                       const QString& passHash);
// The channel's RTSP stream (channel counted from 1; stream 0 main, 1 extra).
QString RtspAddress(const QString& ip, const QString& rtspPort, const QString& user,
                    const QString& passHash, int channel, int stream);
// The media player that opens it.
QString RtspPlayerProgram();
