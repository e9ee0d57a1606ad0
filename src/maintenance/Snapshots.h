#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

class DeviceSession;

// The snapshot request for a channel (0 = first).
QString SnapshotRequestText(int channel, const QString& sessionId);

struct Snapshot {
    QByteArray jpeg; // the picture as the device sent it; empty when it sent none
    QString ret;     // set when the device refused: its "Ret"
};
// Asks the device of an open session for a JPEG snapshot. Raises ExchangeError.
Snapshot TakeSnapshot(DeviceSession& session, int channel);

// What the user is told when the device answered with no picture.
QString NoSnapshotText();

// Puts the snapshot size into the device's kept encoding text and sends that text when the
// size differs from the one the device has. Nothing is sent without a kept text (there
// would be no object to put the size into). Returns the reply's "Ret", or nothing when
// nothing was sent. Raises ExchangeError.
std::optional<QString> SetSnapshotSize(DeviceSession& session, QString& encodeText,
                                       const QString& size);

// The device's own snapshot page (channel counted from 1).
QString WebSnapAddress(const QString& ip, const QString& httpPort, int channel, const QString& user,
                       const QString& passHash);
// The channel's RTSP stream (channel counted from 1; stream 0 main, 1 extra).
QString RtspAddress(const QString& ip, const QString& rtspPort, const QString& user,
                    const QString& passHash, int channel, int stream);
// The media player that opens it.
QString RtspPlayerProgram();
