/*
 * Runs a firmware upgrade over an open session and builds its request, question and status texts.
 * A file upgrade sends a start request, then the file in numbered chunks and an end packet, each
 * reply checked for its Ret; the online path queries the offer and orders it. AwaitUpgradeEnd then
 * reads raw packets straight from the session's socket through ReadWaiting, logging each one and
 * passing progress to the callbacks. The UpgradeProgress callbacks are the only way back to the
 * caller, and pump keeps the caller's events running while a read waits.
 */
#include "maintenance/Firmware.h"

#include "protocol/Clock.h"
#include "protocol/JsonText.h"
#include "protocol/Packet.h"
#include "protocol/RetCode.h"
#include "session/DeviceSession.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFileDevice>
#include <QIODevice>
#include <QTcpSocket>

#include <cmath>

namespace {

// One caption names the start, every chunk and the end packet in the exchange log.
const char* const UpgradeCaption = "Set OPSystemUpgrade";

QString Member(const char* key, const QString& value) {
    return QStringLiteral("\"%1\" : \"%2\"").arg(QLatin1String(key), value);
}

// Yields only the pair; callers add the closing " }" themselves.
QString Session(const QString& sessionId) {
    return Member("SessionID", sessionId);
}

// While the window waits for a report it keeps handling its events: the wait is cut into
// slices of this length.
constexpr int PumpSliceMs = 50;

// Reads exactly `count` bytes, waiting at most `timeoutMs` for each arrival and never past
// `deadline`. With a pump the wait runs in slices with the pump between them. Returns
// fewer bytes only when the deadline passed.
QByteArray ReadWaiting(QTcpSocket* socket, qint64 count, int timeoutMs,
                       const std::function<void()>& pump,
                       QDeadlineTimer deadline = QDeadlineTimer(QDeadlineTimer::Forever)) {
    QByteArray out;
    QElapsedTimer sinceArrival;
    sinceArrival.start();
    while (out.size() < count) {
        // Buffered bytes are drained before the connection state is checked, so data that arrived
        // before a close is still returned.
        if (socket->bytesAvailable() > 0) {
            // Only what has come: a length the device announced is not allocated up front.
            out += socket->read(qMin(count - out.size(), socket->bytesAvailable()));
            sinceArrival.restart();
            continue;
        }
        if (socket->state() != QAbstractSocket::ConnectedState)
            throw ExchangeError(QStringLiteral("Connection Closed Gracefully."));
        // The deadline is checked ahead of the per-arrival time-out, so an expired deadline
        // returns the partial bytes instead of raising.
        if (deadline.hasExpired())
            return out;
        // The time-out counts from the last arrival, not from the call: with timeoutMs 3000 and
        // 1200 ms since bytes last came, left is 1800, a pumped wait is then 50 ms, and the loop
        // repeats.
        qint64 left = timeoutMs - sinceArrival.elapsed();
        if (left <= 0)
            throw ExchangeError(QStringLiteral("Read timed out."));
        // remainingTime() of a forever timer is -1, so only a finite deadline may shorten the
        // wait.
        if (!deadline.isForever())
            left = qMin(left, deadline.remainingTime());
        const int wait = pump ? int(qMin<qint64>(left, PumpSliceMs)) : int(left);
        // A wait that ends in the socket's time-out error is not raised here: the loop comes back
        // and the per-arrival check decides. Only another error, on a still connected socket with
        // nothing buffered, raises.
        if (!socket->waitForReadyRead(wait) && socket->bytesAvailable() <= 0 &&
            socket->state() == QAbstractSocket::ConnectedState &&
            socket->error() != QAbstractSocket::SocketTimeoutError)
            throw ExchangeError(socket->errorString());
        if (pump)
            pump();
    }
    return out;
}

// Logs the time and address, the command with a received size that counts the header, the header
// in hex, and the payload as text.
void LogReport(const DeviceSession& session, const QByteArray& header, const QByteArray& payload) {
    AddLog(LocalNow().toString(QStringLiteral("hh:mm:ss")) + QStringLiteral(" - IP: ") +
           session.Host() + QStringLiteral(" : ") + QString::number(session.Port()));
    AddLog(QCoreApplication::translate("Exchange", "Команда: [ %1 ] - Принято: %2 байт")
               .arg(QStringLiteral("OPSystemUpgrade"),
                    QString::number(payload.size() + Packet::HeaderSize)));
    AddLog(BytesToHex(header, Packet::HeaderSize));
    AddLog(BytesToText(payload, 0));
    AddLogSeparator();
}

} // namespace

// A size of zero or less counts as complete. Halves go to the even number: 1 of 200 bytes gives
// 0.5 and so 0, 3 of 200 gives 1.5 and so 2.
int UploadPercent(qint64 sent, qint64 size) {
    if (size <= 0)
        return 100;
    // rint rounds halves to the even number in the default rounding mode.
    return int(std::rint(double(sent) / (double(size) / 100.0)));
}

bool FirmwareOffer::available() const {
    return !versionName.isEmpty() && !versionDate.isEmpty() && !length.isEmpty();
}

QString VersionQueryText(const QString& sessionId) {
    return QStringLiteral("{ \"Name\" : \"OPVersionList\", ") + Session(sessionId) +
           QStringLiteral(" }");
}

// Length goes in unquoted, as the offer's reply gave it; date and name are quoted.
QString VersionOrderText(const FirmwareOffer& offer, const QString& sessionId) {
    return QStringLiteral("{ \"Name\" : \"OPReqVersion\", \"OPReqVersion\" : { \"Length\" : ") +
           offer.length + QStringLiteral(", ") + Member("VersionDate", offer.versionDate) +
           QStringLiteral(", ") + Member("VersionName", offer.versionName) +
           QStringLiteral(" }, ") + Session(sessionId) + QStringLiteral(" }");
}

QString UpgradeStartText(const QString& sessionId) {
    return QStringLiteral("{ \"Name\" : \"OPSystemUpgrade\", \"OPSystemUpgrade\" : { \"Action\" "
                          ": \"Start\", \"Type\" : \"System\" }, ") +
           Session(sessionId) + QStringLiteral(" }");
}

QString OnlineUpgradeQuestion(const FirmwareOffer& offer) {
    return QCoreApplication::translate(
               "Firmware",
               "Обновить устройство из сети?\r\n\r\nПрошивка: %1\r\nДата: %2\r\nРазмер: %3 байт")
        .arg(offer.versionName, offer.versionDate, offer.length);
}

QString FileUpgradeQuestion(const QString& fileName, qint64 size) {
    return QCoreApplication::translate("Firmware", "Обновить устройство из файла?\r\n\r\nПрошивка: "
                                                   "%1\r\nРазмер: %2 байт")
        .arg(fileName, QString::number(size));
}

QString FileStatusText(const QString& fileName, const QString& state) {
    return QCoreApplication::translate("Firmware", "Файл: %1 - %2").arg(fileName, state);
}

QString UploadStatusText(const QString& fileName, int percent) {
    return FileStatusText(fileName,
                          QCoreApplication::translate("Firmware", "Загрузка: %1%").arg(percent));
}

QString UpgradeProgressText(int percent) {
    return QCoreApplication::translate("Firmware", "Обновление: %1%").arg(percent);
}

// The three values are read by key from the reply text; available() then tells whether all three
// came.
FirmwareOffer QueryFirmwareOffer(DeviceSession& session) {
    const QString reply =
        session.Request(QStringLiteral("Get OPVersionList"), VersionQueryText(session.SessionId()),
                        QString::fromLatin1(MsgId::VersionList));
    FirmwareOffer offer;
    offer.ret = RetOf(reply);
    offer.versionName = KeyValue(reply, "VersionName");
    offer.versionDate = KeyValue(reply, "VersionDate");
    offer.length = KeyValue(reply, "Length");
    return offer;
}

// Exchange reads the reply, and it is dropped.
void OrderFirmware(DeviceSession& session, const FirmwareOffer& offer) {
    session.Exchange(QStringLiteral("OPSystemUpgrade"),
                     VersionOrderText(offer, session.SessionId()),
                     QString::fromLatin1(MsgId::VersionRequest));
}

QString UploadFirmware(DeviceSession& session, QIODevice& file, const UpgradeProgress& progress) {
    const qint64 size = file.size();
    const auto* named = qobject_cast<const QFileDevice*>(&file);
    const QString fileName = named ? named->fileName() : QString();
    // An empty file is no firmware: the device is not even told to start.
    if (size - file.pos() <= 0)
        throw FileError(fileName, QStringLiteral("the file is empty"));

    const QString caption = QString::fromLatin1(UpgradeCaption);
    const QString data = QString::fromLatin1(MsgId::UpgradeData);
    const QByteArray started = session.Exchange(caption, UpgradeStartText(session.SessionId()),
                                                QString::fromLatin1(MsgId::UpgradeStart));
    // A start without a Ret is reported as "-1", so an empty return means only that the whole file
    // went.
    const QString startRet = RetOf(DeviceText(started));
    if (!IsSuccess(startRet))
        return startRet.isEmpty() ? QStringLiteral("-1") : startRet;

    qint64 total = 0;
    quint32 chunks = 0;
    // The buffer is allocated once; each pass grows it back to a full chunk before the read and
    // shrinks it to what came. 70000 bytes go as chunks 0, 1 and 2 of 32768, 32768 and 4464 bytes,
    // and the end packet carries sequence 3.
    QByteArray chunk(FirmwareChunkSize, Qt::Uninitialized);
    for (;;) {
        chunk.resize(FirmwareChunkSize);
        const qint64 got = file.read(chunk.data(), FirmwareChunkSize);
        if (got < 0)
            throw FileError(fileName, file.errorString());
        if (got == 0)
            break;
        chunk.resize(got);
        total += got;
        // The percent is reported before the chunk is sent, so 100 can show while the last chunk
        // is still on its way.
        if (progress.uploaded)
            progress.uploaded(UploadPercent(total, size));
        // The chunk number goes as the packet's sequence and advances only after the device
        // accepted the chunk.
        const QByteArray reply = session.Exchange(caption, QString(), data, true, chunk, chunks);
        const QString ret = RetOf(DeviceText(reply));
        if (!IsSuccess(ret))
            return ret.isEmpty() ? QStringLiteral("-1") : ret;
        ++chunks;
    }
    // The end packet's reply says nothing the program acts on.
    session.Exchange(caption, QString(), data, true, QByteArray(), chunks, 1);
    return QString();
}

UpgradeReportsStopped::UpgradeReportsStopped(int timeoutMs, int strayPackets)
    : ExchangeDeadlineError(
          QStringLiteral("the device stopped reporting the upgrade: no report in %1 ms")
              .arg(timeoutMs),
          strayPackets) {}

QString UpgradeReportsStopped::UserDetail() const {
    return QCoreApplication::translate("Firmware",
                                       "Устройство перестало сообщать о ходе обновления");
}

int AwaitUpgradeEnd(DeviceSession& session, const UpgradeProgress& progress) {
    QTcpSocket* const socket = session.Socket();
    // The session's read time-out bounds both the gaps between arrivals inside a packet and the
    // gap between reports.
    const int timeout = ReadTimeout(socket);
    if (progress.waiting)
        progress.waiting();
    int result = 0;
    int strays = 0;
    // Only a report moves the deadline on: a device that keeps sending other packets
    // has still stopped reporting.
    QDeadlineTimer nextReport(timeout);
    for (;;) {
        const QByteArray header =
            ReadWaiting(socket, Packet::HeaderSize, timeout, progress.pump, nextReport);
        // A short header means the report deadline passed during the wait.
        if (header.size() < Packet::HeaderSize)
            throw UpgradeReportsStopped(timeout, strays);
        const PacketHeader h = ReadHeader(header);
        // The length is checked before any payload is read, so a corrupt header cannot make the
        // read wait for more than a packet may carry.
        if (h.length > Packet::MaxPayload)
            throw ExchangeError(
                QStringLiteral("Payload length %1 exceeds the limit").arg(h.length));
        const bool report = h.code == MsgCode::UpgradeProgress || h.code == MsgCode::UpgradeEnd;
        // A header without payload is neither logged nor parsed; it only counts as a report or a
        // stray.
        if (h.length != 0) {
            const QByteArray payload =
                ReadWaiting(socket, h.length, timeout, progress.pump, nextReport);
            if (payload.size() < qint64(h.length))
                throw UpgradeReportsStopped(timeout, strays);
            LogReport(session, header, payload);
            // Only progress reports are parsed: a Ret from 0 to 100 goes to upgrading as a
            // percent, one above 100 is kept as the result with the latest winning, and a negative
            // Ret or one that is not a number is dropped. Reports of 40, 100 and then 150 give two
            // callbacks and a result of 150.
            if (h.code == MsgCode::UpgradeProgress) {
                if (const std::optional<qint32> ret =
                        RetValue(KeyValue(BytesToText(payload, 0), "Ret"))) {
                    if (*ret > 100)
                        result = *ret;
                    else if (*ret >= 0 && progress.upgrading)
                        progress.upgrading(*ret);
                }
            }
        }
        // A stray packet leaves the deadline where it was, so a device that only sends strays
        // still runs out of time.
        if (report)
            nextReport.setRemainingTime(timeout);
        else
            ++strays;
        if (progress.pump)
            progress.pump();
        // The end report's payload is not parsed; the result is whatever the progress reports
        // left.
        if (h.code == MsgCode::UpgradeEnd)
            return result;
    }
}
