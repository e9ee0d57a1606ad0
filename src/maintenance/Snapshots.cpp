/*
 * Snapshot and stream helpers for one device. TakeSnapshot sends an OPSNAP request over an open
 * session and tells a picture from a refusal by whether the reply holds a Ret. SetSnapshotSize
 * edits the kept encoding text and sends it only when the size changes. The rest build the
 * device's web snapshot and RTSP addresses and name the player for the stream.
 */
#include "maintenance/Snapshots.h"

#include "maintenance/DeviceTransfer.h"
#include "pages/Sections.h"
#include "protocol/JsonText.h"
#include "protocol/Packet.h"
#include "session/DeviceSession.h"

#include <QCoreApplication>

QString SnapshotRequestText(int channel, const QString& sessionId) {
    // The channel goes in as a bare number and the session id as a quoted string.
    return QStringLiteral("{ \"Name\" : \"OPSNAP\", \"OPSNAP\" : { \"Channel\" : ") +
           QString::number(channel) + QStringLiteral(" }, \"SessionID\" : \"") + sessionId +
           QStringLiteral("\" }");
}

Snapshot TakeSnapshot(DeviceSession& session, int channel) {
    Snapshot s;
    s.jpeg = session.Exchange(QStringLiteral("OPSNAP"),
                              SnapshotRequestText(channel, session.SessionId()),
                              QString::fromLatin1(MsgId::Snapshot));
    // A reply without payload holds no picture: nothing to save.
    if (IsBareHeader(s.jpeg, MsgId::Snapshot)) {
        // Cleared so that the caller sees neither a picture nor a Ret.
        s.jpeg.clear();
        return s;
    }
    // A picture has no "Ret"; a refusal is a JSON text with one.
    s.ret = RetOf(BytesToText(s.jpeg, 0));
    // A refusal's bytes are dropped, so a Snapshot holds either a picture or a Ret, never both.
    if (!s.ret.isEmpty())
        s.jpeg.clear();
    return s;
}

QString NoSnapshotText() {
    return QCoreApplication::translate("Maintenance", "Устройство не прислало снимок");
}

std::optional<QString> SetSnapshotSize(DeviceSession& session, QString& encodeText,
                                       const QString& size) {
    if (encodeText.isEmpty())
        return std::nullopt;
    const QString format = QStringLiteral("SnapFormat");
    const QString resolution = QStringLiteral("Resolution");
    // When the kept text already holds this resolution, nothing is sent.
    if (JsonField(encodeText, format, QString(), resolution, QString()) == size)
        return std::nullopt;
    // The caller's text is changed in place, so its kept copy matches what the device is sent.
    JsonFieldSet(encodeText, format, QString(), resolution, size);
    return session.SetSection(QString::fromLatin1(Section(SectionId::AVEncEncode).name),
                              encodeText);
}

QString WebSnapAddress(const QString& ip, const QString& httpPort, int channel, const QString& user,
                       const QString& passHash) {
    // The password goes into the query string as its hash.
    return QStringLiteral("http://") + ip + u':' + httpPort +
           QStringLiteral("/webcapture.jpg?command=snap&channel=") + QString::number(channel) +
           QStringLiteral("&user=") + user + QStringLiteral("&password=") + passHash;
}

QString RtspAddress(const QString& ip, const QString& rtspPort, const QString& user,
                    const QString& passHash, int channel, int stream) {
    return QStringLiteral("rtsp://") + ip + u':' + rtspPort + QStringLiteral("/user=") + user +
           QStringLiteral("_password=") + passHash + QStringLiteral("_channel=") +
           QString::number(channel) + QStringLiteral("_stream=") + QString::number(stream) +
           QStringLiteral(".sdp?real_stream");
}

QString RtspPlayerProgram() {
#ifdef Q_OS_WIN
    return QStringLiteral("vlc.exe");
#else
    return QStringLiteral("vlc");
#endif
}
