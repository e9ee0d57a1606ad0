/*
 * Moves the device's operation log and its settings between a logged-in session and files. Each
 * request text is a fixed opening followed by SessionMember, which also closes the object. A reply
 * is read for its "Ret" and, for the log, its member, while a settings download is told apart from
 * a refusal by its length and first byte. File reads and writes raise FileError and never touch
 * the session.
 */
#include "maintenance/DeviceTransfer.h"

#include "protocol/Errors.h"
#include "protocol/JsonText.h"
#include "protocol/Packet.h"
#include "session/DeviceSession.h"

#include <QCoreApplication>
#include <QFile>
#include <QSaveFile>

namespace {

// Ends every request text: callers open the object and leave it to this member to close it with "
// }".
QString SessionMember(const QString& sessionId) {
    return QStringLiteral("\"SessionID\" : \"") + sessionId + QStringLiteral("\" }");
}

// Settings files are opaque, but a device that refuses answers with a short status text
// ({ "Name" : "", "Ret" : 107, ... }); such a text is no settings file.
constexpr int LongestStatusText = 256;

} // namespace

// Only a reply exactly one header long qualifies, and its code must be the request's code plus
// one; any payload at all makes it not bare.
bool IsBareHeader(const QByteArray& reply, const char* requestId) {
    if (reply.size() != Packet::HeaderSize)
        return false;
    const PacketHeader h = ReadHeader(reply);
    return h.valid && h.length == 0 && h.code == MessageIdValue(QLatin1String(requestId)) + 1;
}

QString LogQueryText(const QString& sessionId) {
    return QStringLiteral("{ \"Name\" : \"OPLogQuery\", \"OPLogQuery\" : { \"BeginTime\" : "
                          "\"2000-00-00 00:00:00\", \"EndTime\" : \"2120-07-29 18:08:53\", "
                          "\"LogPosition\" : 0, \"Type\" : \"LogAll\" }, ") +
           SessionMember(sessionId);
}

QString LogDeleteText(const QString& sessionId) {
    return QStringLiteral("{ \"Name\" : \"OPLogManager\", \"OPLogManager\" : { \"Action\" : "
                          "\"RemoveAll\" }, ") +
           SessionMember(sessionId);
}

QString SettingsDownloadText(const QString& sessionId) {
    return QStringLiteral("{ \"Name\" : \"\", ") + SessionMember(sessionId);
}

// Commas go first, and each later replacement inserts only line breaks and its own character, so
// no character is doubled. Traced, {"a":1,"b":[2]} becomes CRLF { CRLF "a":1 CRLF "b": CRLF [2
// CRLF ] CRLF }.
QString ReformatLog(const QString& member) {
    QString t = member;
    t.replace(u',', QStringLiteral("\r\n"));
    t.replace(u'{', QStringLiteral("\r\n{\r\n"));
    t.replace(u'}', QStringLiteral("\r\n}"));
    t.replace(u'[', QStringLiteral("\r\n["));
    t.replace(u']', QStringLiteral("\r\n]"));
    return t;
}

QByteArray DeviceLog::FileBytes() const {
    // One character per received byte: Latin-1 gives the device's bytes back unchanged.
    return ReformatLog(member).toLatin1();
}

DeviceLog QueryDeviceLog(DeviceSession& session) {
    const QString reply = BytesToText(session.Exchange(QStringLiteral("OPLogQuery"),
                                                       LogQueryText(session.SessionId()),
                                                       QString::fromLatin1(MsgId::LogQuery)),
                                      0);
    DeviceLog log;
    log.ret = RetOf(reply);
    log.member = JsonField(reply, QStringLiteral("OPLogQuery"), QString(), QString(), QString());
    return log;
}

OpResult DeleteDeviceLog(DeviceSession& session) {
    const QString ret = RetOf(session.Request(QStringLiteral("Set OPLogManager"),
                                              LogDeleteText(session.SessionId()),
                                              QString::fromLatin1(MsgId::Operation)));
    return {ret, IsSuccess(ret) ? QCoreApplication::translate("Maintenance", "Журнал удален")
                                : RefusalText(ret)};
}

// A bare header yields neither bytes nor a refusal. A reply of at most LongestStatusText bytes
// that opens with '{' is a refusal only when its Ret reads as a number and is no success; any
// other reply, a short successful status text included, is kept whole as the settings.
SettingsDownload DownloadSettings(DeviceSession& session) {
    SettingsDownload d;
    QByteArray reply = session.Exchange(QStringLiteral("DownloadSettings"),
                                        SettingsDownloadText(session.SessionId()),
                                        QString::fromLatin1(MsgId::DownloadSettings));
    if (IsBareHeader(reply, MsgId::DownloadSettings))
        return d;
    if (reply.size() <= LongestStatusText && reply.startsWith('{')) {
        const QString ret = RetOf(DeviceText(reply));
        if (RetValue(ret) && !IsSuccess(ret)) {
            d.refusal = ret;
            return d;
        }
    }
    d.bytes = std::move(reply);
    return d;
}

// The file goes in a single exchange, so the limit has to fit one packet's payload.
static_assert(MaxSettingsFileSize <= qint64(Packet::MaxPayload));

QByteArray ReadSettingsFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw FileError(path, file.errorString());
    // A device or a pipe has no size: read one byte past the limit to tell.
    const qint64 size = file.size();
    if (size > MaxSettingsFileSize) {
        const QString text =
            FileTooBigText(QCoreApplication::translate("Maintenance", "Файл настроек"), path, size,
                           MaxSettingsFileSize);
        throw FileError(path, text, text);
    }
    // Reading one byte past the limit tells a file of exactly MaxSettingsFileSize bytes from a
    // longer one whose size() did not show it; -1 goes as the size because none is known then.
    QByteArray bytes = file.read(MaxSettingsFileSize + 1);
    if (bytes.size() > MaxSettingsFileSize) {
        const QString text =
            FileTooBigText(QCoreApplication::translate("Maintenance", "Файл настроек"), path, -1,
                           MaxSettingsFileSize);
        throw FileError(path, text, text);
    }
    // A read that stopped on an error still returns what it got, so the error state is checked on
    // its own.
    if (file.error() != QFileDevice::NoError)
        throw FileError(path, file.errorString());
    return bytes;
}

// The settings go as the packet's binary payload with an empty JSON text.
OpResult UploadSettings(DeviceSession& session, const QByteArray& settings) {
    const QString ret = RetOf(
        DeviceText(session.Exchange(QStringLiteral("Set UploadSettings"), QString(),
                                    QString::fromLatin1(MsgId::UploadSettings), true, settings)));
    return {ret, IsSuccess(ret)
                     ? QCoreApplication::translate("Maintenance", "Настройки успешно загружены")
                     : RefusalText(ret)};
}

void WriteFileAtomically(const QString& path, const QByteArray& bytes) {
    QSaveFile f(path);
    // A short write fails like a failed open or commit; only a successful commit puts the new
    // bytes at path.
    if (f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size() && f.commit())
        return;
    const QString reason = f.errorString();
    f.cancelWriting();
    throw FileError(path, reason);
}
