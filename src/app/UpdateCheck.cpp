/*
 * Checks a web page for a newer program archive, then downloads and verifies it for later
 * installation. CheckForUpdate fetches the page through WebClient and accepts the UpdateLink
 * result only if it is a plain name of the expected form. FetchArchive compares that name's
 * version with the executable's date and streams the archive into a temporary file. It then
 * fetches the signature, the manifest and the manifest signature and checks the set with
 * ArchiveRefusal. Only a verified set is kept, with the archive renamed into place last.
 * UpdateTSyncThread runs all of this off the window's thread.
 */
#include "app/UpdateCheck.h"

#include "app/ProgramFolder.h"
#include "app/UpdateInstall.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTemporaryFile>
#include <QTimer>
#include <optional>

const char* const HomePageUrl = "https://torvin-lq.example.org/torvin_lq/";
const char* const DefaultUpdatePublicKey =
    "15fe6e3dcb4e754e1bd7982a56bfa45bdb3734552f4841f9cce20695a19d4813";

namespace UpdateText {
// These are only marked for translation extraction; each is translated where it is used, under the
// same "UpdateCheck" context.
const char* const SearchFailed = QT_TRANSLATE_NOOP("UpdateCheck", "Ошибка поиска обновлений");
const char* const NotNeeded = QT_TRANSLATE_NOOP("UpdateCheck", "Обновление программы не требуется");
const char* const Ready =
    QT_TRANSLATE_NOOP("UpdateCheck", "Обновление программы готово к установке");
const char* const NotFound = QT_TRANSLATE_NOOP("UpdateCheck", "Обновление программы не найдено");
const char* const ConnectionFailed =
    QT_TRANSLATE_NOOP("UpdateCheck", "Ошибка подключения к серверу обновлений");
const char* const ComesWithPackages = QT_TRANSLATE_NOOP(
    "UpdateCheck", "Есть новая версия программы: она устанавливается обновлением пакетов системы");
const char* const Installing = QT_TRANSLATE_NOOP("UpdateCheck", "Обновление программы...");
const char* const InstallFailed = QT_TRANSLATE_NOOP("UpdateCheck", "Ошибка обновления!");
const char* const Refused = QT_TRANSLATE_NOOP("UpdateCheck", "Обновление программы отклонено");
} // namespace UpdateText

namespace {

const QString Anchor = QStringLiteral("name=\"Torvin_LQ\"");
const QString Href = QStringLiteral("href=\"");
const QString NamePrefix = QStringLiteral("Torvin_LQ_");
// How far the href is looked for, in characters counted from the start of the anchor.
constexpr int LinkWindow = 100;

// The previous run may still hold its backup for a moment after it started us.
constexpr int BackupDeleteTries = 50;
constexpr int BackupDeletePauseMs = 100;
constexpr int InterruptionPollMs = 50;

// What a server may send: the page and the signature are small, the archive is kept
// on disk as it comes.
constexpr qint64 MaxPageBytes = 1024 * 1024;
constexpr qint64 MaxSignatureBytes = 4096;
constexpr qint64 MaxArchiveBytes = 512LL * 1024 * 1024;
// However steadily a server trickles, a request ends after its read time-out ten times
// over (the page, the signature) or this long (the archive).
constexpr int ReadTimeoutsPerRequest = 10;
// Fifteen minutes, or 900000 ms, whatever the read time-out is.
constexpr int ArchiveDeadlineMs = 15 * 60 * 1000;

// GET requests with a connect time-out (until the request is on its way), a read
// time-out (between two pieces of the answer), an overall deadline and a size limit.
// Redirects are followed unless they leave https for http.
class WebClient {
public:
    WebClient(int connectTimeout, int readTimeout)
        : m_connectTimeout(connectTimeout), m_readTimeout(readTimeout) {}

    // The connect time-out plus ten read time-outs: with 3000 ms each, that is 3000 + 10 × 3000 =
    // 33000 ms.
    int PageDeadlineMs() const { return m_connectTimeout + ReadTimeoutsPerRequest * m_readTimeout; }

    // The body, or nothing on any failure (no connection, error status, time-out, more
    // than `maxBytes`, the deadline passed). With a `sink` the body goes there as it comes
    // and the result is empty.
    std::optional<QByteArray> Get(const QUrl& url, qint64 maxBytes, int deadlineMs,
                                  QIODevice* sink = nullptr) {
        QNetworkRequest request(url);
        request.setAttribute(QNetworkRequest::CacheLoadControlAttribute,
                             QNetworkRequest::AlwaysNetwork);
        // The reply is owned here and deleted before returning. The lambdas below capture locals
        // by reference, which is sound because the loop runs and ends inside this call.
        QNetworkReply* reply = m_manager.get(request);
        QEventLoop loop;
        QTimer timer;
        timer.setSingleShot(true);
        bool timedOut = false; // or interrupted
        // One timer serves both time-outs: it first runs for the connect time-out and is restarted
        // with the read time-out on each sign of progress.
        auto waitFor = [&timer](int ms) { timer.start(ms); };
        QObject::connect(&timer, &QTimer::timeout, &loop, [&] {
            timedOut = true;
            reply->abort();
        });
        QObject::connect(reply, &QNetworkReply::requestSent, &loop,
                         [&] { waitFor(m_readTimeout); });
        QObject::connect(reply, &QNetworkReply::metaDataChanged, &loop,
                         [&] { waitFor(m_readTimeout); });
        QObject::connect(reply, &QNetworkReply::downloadProgress, &loop,
                         [&] { waitFor(m_readTimeout); });
        bool failed = false; // too big, or the sink could not take it
        const auto fail = [&] {
            failed = true;
            reply->abort();
        };
        // A declared Content-Length over the limit stops the request before any body arrives.
        QObject::connect(reply, &QNetworkReply::metaDataChanged, &loop, [&] {
            const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
            if (length.isValid() && length.toLongLong() > maxBytes)
                fail();
        });
        QObject::connect(reply, &QNetworkReply::readyRead, &loop, [&] {
            // Without a sink nothing is read here, so bytesAvailable is the whole body so far.
            // With a sink the bytes are moved out on each signal, and the sink's position counts
            // what came before.
            if (reply->bytesAvailable() + (sink ? sink->pos() : 0) > maxBytes)
                return fail();
            if (sink && sink->write(reply->readAll()) < 0)
                fail();
        });
        QTimer deadline;
        deadline.setSingleShot(true);
        QObject::connect(&deadline, &QTimer::timeout, &loop, [&] {
            timedOut = true;
            reply->abort();
        });
        deadline.start(deadlineMs);
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        // The window asks a running check to stop when it closes.
        QTimer interruption;
        QObject::connect(&interruption, &QTimer::timeout, &loop, [&] {
            if (QThread::currentThread()->isInterruptionRequested()) {
                timedOut = true;
                reply->abort();
            }
        });
        interruption.start(InterruptionPollMs);
        // Starts the connect time-out; the loop is entered only if the request has not already
        // finished.
        waitFor(m_connectTimeout);
        if (!reply->isFinished())
            loop.exec();
        timer.stop();
        deadline.stop();
        // With a sink, success is an engaged but empty body. An over-limit rest or a short final
        // write leaves it disengaged, as any failure does.
        std::optional<QByteArray> body;
        if (!timedOut && !failed && reply->error() == QNetworkReply::NoError) {
            const QByteArray rest = reply->readAll();
            if ((sink ? sink->pos() : 0) + rest.size() > maxBytes)
                failed = true;
            else if (!sink)
                body = rest;
            else if (sink->write(rest) == rest.size())
                body = QByteArray();
        }
        delete reply;
        return body;
    }

private:
    QNetworkAccessManager m_manager;
    int m_connectTimeout;
    int m_readTimeout;
};

bool SaveFile(const QString& path, const QByteArray& data) {
    QSaveFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(data) == data.size() && f.commit();
}

QByteArray ReadFile(const QString& path, qint64 maxBytes) {
    QFile f(path);
    // A missing, unreadable or oversized file gives empty bytes rather than an error.
    return f.open(QIODevice::ReadOnly) && f.size() <= maxBytes ? f.readAll() : QByteArray();
}

void DeleteBackup(const QString& backup) {
    // At most 50 tries 100 ms apart, about five seconds, stopping as soon as the file is gone or
    // the thread is asked to stop.
    for (int i = 0; i < BackupDeleteTries && QFileInfo::exists(backup) &&
                    !QThread::currentThread()->isInterruptionRequested();
         ++i) {
        if (QFile::remove(backup))
            return;
        QThread::msleep(BackupDeletePauseMs);
    }
}

struct CheckFailed {};

// Steps after the link is known; a failed request or file write raises CheckFailed.
void FetchArchive(const UpdateCheckInput& in, WebClient& web, const QString& link,
                  UpdateCheckResult& r) {
    // LinkVersion reads the digits after the prefix, for example 12345678 from a link ending in
    // "_12345678.zip". The current version is the executable's modification date as yyyyMMdd, so
    // the two compare as numbers.
    if (!LinkVersion(link, &r.UpdateVersion))
        throw CheckFailed{};
    r.CurrentVersion = FileVersion(in.ExecutablePath);
    if (r.CurrentVersion >= r.UpdateVersion) {
        r.AnswerMessage = QCoreApplication::translate("UpdateCheck", UpdateText::NotNeeded);
        return;
    }
    if (!in.ProgramFolderWritable) {
        // An installed package is replaced by the system's package manager, not by us.
        r.AnswerMessage = QCoreApplication::translate("UpdateCheck", UpdateText::ComesWithPackages);
        return;
    }
    const QString target = QDir(in.ProgramFolder).filePath(link);
    const QStringList besides = {SignatureFile(target), ManifestFile(target),
                                 ManifestSignatureFile(target)};
    SignedArchive archive;
    archive.Name = link;
    // ArchiveRefusal returns no value when the set verifies, so !verify() means the set is
    // accepted.
    const auto verify = [&] { return ArchiveRefusal(archive, in.PublicKeyHex, r.CurrentVersion); };
    if (QFileInfo::exists(target)) {
        // An earlier check's download, kept only when it verified then; it waits to be
        // installed as long as it still does.
        archive.Data = ReadFile(target, MaxArchiveBytes);
        archive.Signature = ReadFile(besides[0], MaxSignatureBytes);
        archive.Manifest = ReadFile(besides[1], MaxSignatureBytes);
        archive.ManifestSignature = ReadFile(besides[2], MaxSignatureBytes);
        if (!verify()) {
            r.UpdateFile = target;
            r.AnswerMessage = QCoreApplication::translate("UpdateCheck", UpdateText::Ready);
            return;
        }
        // A kept download that no longer verifies is removed together with its three side files
        // before a fresh download.
        QFile::remove(target);
        for (const QString& file : besides)
            QFile::remove(file);
    }
    // The archive goes to disk as it comes, under a temporary name that is removed unless
    // everything verifies.
    QTemporaryFile download(QDir(in.ProgramFolder).filePath(QStringLiteral(".download-XXXXXX")));
    if (!download.open() ||
        !web.Get(QUrl(in.HomePage + link), MaxArchiveBytes, ArchiveDeadlineMs, &download))
        throw CheckFailed{};
    if (download.size() == 0) {
        r.AnswerMessage = QCoreApplication::translate("UpdateCheck", UpdateText::NotFound);
        return;
    }
    QByteArray* const pieces[] = {&archive.Signature, &archive.Manifest,
                                  &archive.ManifestSignature};
    for (int i = 0; i < 3; ++i) {
        // Each side file is fetched by its own file name under the home page, capped at 4096 bytes
        // and at the page deadline.
        const QUrl url(in.HomePage + QFileInfo(besides[i]).fileName());
        const std::optional<QByteArray> piece =
            web.Get(url, MaxSignatureBytes, web.PageDeadlineMs());
        if (!piece)
            throw CheckFailed{};
        *pieces[i] = *piece;
    }
    // Flushed so that the mapping sees every byte written; the archive is then verified through
    // the mapping without being copied into memory.
    if (!download.flush())
        throw CheckFailed{};
    const uchar* mapped = download.map(0, download.size());
    if (!mapped)
        throw CheckFailed{};
    archive.Data = QByteArray::fromRawData(reinterpret_cast<const char*>(mapped), download.size());
    const std::optional<UpdateInstallResult> refusal = verify();
    // Cleared before unmapping, so no QByteArray points into memory that is about to go away.
    archive.Data.clear();
    download.unmap(const_cast<uchar*>(mapped));
    if (refusal) {
        r.AnswerMessage = QCoreApplication::translate("UpdateCheck", UpdateText::Refused) +
                          QStringLiteral(". ") + InstallFailureReason(*refusal);
        return;
    }
    // Each side file is written through QSaveFile; if one fails, the temporary archive is still
    // auto-removed when download goes out of scope.
    for (int i = 0; i < 3; ++i)
        if (!SaveFile(besides[i], *pieces[i]))
            throw CheckFailed{};
    // The archive's own name comes last: it means all of it is here and verified.
    download.setAutoRemove(false);
    // Auto-removal was turned off so the renamed archive outlives the temporary file object. If
    // the rename fails, the temporary file and the side files are removed by hand instead.
    if (!download.rename(target)) {
        QFile::remove(download.fileName());
        for (const QString& file : besides)
            QFile::remove(file);
        throw CheckFailed{};
    }
    r.UpdateFile = target;
    r.AnswerMessage = QCoreApplication::translate("UpdateCheck", UpdateText::Ready);
}

} // namespace

// Looks for the first anchor text and for a href within the 100 characters from its start; for the
// anchor followed by href="a.zip" it returns a.zip. A href or closing quote beyond that window
// gives an empty link.
QString UpdateLink(const QString& html) {
    const qsizetype at = html.indexOf(Anchor);
    if (at < 0)
        return QString();
    const QString window = html.mid(at, LinkWindow);
    const qsizetype href = window.indexOf(Href);
    if (href < 0)
        return QString();
    const qsizetype start = href + Href.size();
    const qsizetype end = window.indexOf(u'"', start);
    if (end < 0)
        return QString();
    return window.mid(start, end - start);
}

bool PlainFileName(const QString& link) {
    // Refuses anything that could name another place: either separator, ':' for a drive or stream,
    // control characters, and the two dot names.
    if (link.isEmpty() || link == QLatin1String(".") || link == QLatin1String(".."))
        return false;
    for (const QChar c : link)
        if (c == u'/' || c == u'\\' || c == u':' || c.category() == QChar::Other_Control)
            return false;
    return true;
}

bool ArchiveName(const QString& link) {
    static const QRegularExpression name(QStringLiteral("^Torvin_LQ_[0-9]{8}\\.zip$"));
    return name.match(link).hasMatch();
}

bool LinkVersion(const QString& link, int* version) {
    const qsizetype prefix = link.indexOf(NamePrefix);
    if (prefix < 0)
        return false;
    const qsizetype start = prefix + NamePrefix.size();
    const qsizetype dot = link.indexOf(u'.', start);
    if (dot < 0)
        return false;
    // The digits run to the first '.' after the prefix. An empty run, any non-digit, or a number
    // too large for int gives false.
    const QString digits = link.mid(start, dot - start);
    if (digits.isEmpty())
        return false;
    for (const QChar c : digits)
        if (c < u'0' || c > u'9')
            return false;
    bool ok = false;
    const int v = digits.toInt(&ok);
    if (ok)
        *version = v;
    return ok;
}

int FileVersion(const QString& path) {
    const QFileInfo info(path);
    if (!info.exists())
        return 0;
    const QDateTime written = info.lastModified();
    if (!written.isValid())
        return 0;
    // The date of the last write as an eight-digit number. A missing file or an invalid time gives
    // 0, so any dated link looks newer.
    return written.date().toString(QStringLiteral("yyyyMMdd")).toInt();
}

QString BackupPath(const QString& executable) {
    const QFileInfo info(executable);
    // The last suffix is replaced by ".old": "prog.exe" becomes "prog.old", "a.b.exe" becomes
    // "a.b.old", and "prog" becomes "prog.old".
    const QString base = info.suffix().isEmpty() ? info.fileName() : info.completeBaseName();
    return info.dir().filePath(base + QStringLiteral(".old"));
}

QString UpdateExecutablePath() {
    return ProgramFile(QFileInfo(QCoreApplication::applicationFilePath()).fileName());
}

bool FolderWritable(const QString& folder) {
    // Asking for permissions is not enough (read-only mounts, ACLs): try it.
    QTemporaryFile probe(QDir(folder).filePath(QStringLiteral(".write-test-XXXXXX")));
    return probe.open();
}

UpdateCheckResult CheckForUpdate(const UpdateCheckInput& in) {
    // The backup beside the executable is removed first, whatever the outcome of the check.
    DeleteBackup(BackupPath(in.ExecutablePath));
    UpdateCheckResult r;
    try {
        if (in.ConnectTimeout < 0 || in.ReadTimeout < 0)
            throw CheckFailed{};
        WebClient web(in.ConnectTimeout, in.ReadTimeout);
        const std::optional<QByteArray> page =
            web.Get(QUrl(in.HomePage), MaxPageBytes, web.PageDeadlineMs());
        if (!page)
            throw CheckFailed{};
        r.AnswerHTML = QString::fromUtf8(*page);
        const QString link = UpdateLink(r.AnswerHTML);
        // The link must pass both tests before it is joined to the program folder or to the home
        // page.
        if (!PlainFileName(link) || !ArchiveName(link)) {
            r.AnswerMessage = QCoreApplication::translate("UpdateCheck", UpdateText::SearchFailed);
            return r;
        }
        FetchArchive(in, web, link, r);
    } catch (const CheckFailed&) {
        // A failure after a partial result clears UpdateFile, so the caller never gets a path
        // together with the failure message.
        r.UpdateFile.clear();
        r.AnswerMessage = QCoreApplication::translate("UpdateCheck", UpdateText::ConnectionFailed);
    }
    return r;
}

UpdateTSyncThread::UpdateTSyncThread(QObject* parent) : QThread(parent) {
    connect(this, &QThread::finished, this, &QObject::deleteLater);
}

void UpdateTSyncThread::run() {
    // Result is set before Reported is emitted, and the object deletes itself once the thread
    // finishes.
    Result = CheckForUpdate(Input);
    emit Reported(Result.UpdateFile, Result.AnswerMessage);
}
