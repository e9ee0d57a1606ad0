#pragma once

#include <QByteArray>
#include <QCryptographicHash>
#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QHash>
#include <QMutex>
#include <QSemaphore>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <memory>
#include <sodium.h>
#include <zip.h>

// A small HTTP server on 127.0.0.1 with its own thread: each path answers with a status
// and a body, or never answers ("stall") to let a read time-out run out. Unknown paths
// get 404. Every request path is recorded.
class HttpServer : public QThread {
public:
    struct Route {
        int status = 200;
        QByteArray body;
        bool stall = false;
        int trickleMs = 0; // the body one byte at a time, this far apart
    };

    HttpServer() {
        start();
        m_ready.acquire();
    }
    ~HttpServer() override {
        quit();
        wait(10000);
    }

    quint16 port() const { return m_port; }
    QString url(const QString& path = QString()) const {
        return QStringLiteral("http://127.0.0.1:%1/%2").arg(m_port).arg(path);
    }

    void route(const QString& path, Route r) {
        QMutexLocker lock(&m_mutex);
        m_routes[path] = std::move(r);
    }
    void serve(const QString& path, const QByteArray& body) { route(path, {200, body, false}); }

    QStringList requests() {
        QMutexLocker lock(&m_mutex);
        return m_requests;
    }

protected:
    void run() override {
        QTcpServer server;
        server.listen(QHostAddress::LocalHost, 0);
        m_port = server.serverPort();
        QObject::connect(&server, &QTcpServer::newConnection, [this, &server] {
            while (QTcpSocket* s = server.nextPendingConnection())
                QObject::connect(s, &QTcpSocket::readyRead, s, [this, s] { Answer(s); });
        });
        m_ready.release();
        exec();
    }

private:
    void Answer(QTcpSocket* s) {
        QByteArray& pending = m_pending[s];
        pending += s->readAll();
        const qsizetype end = pending.indexOf("\r\n\r\n");
        if (end < 0)
            return;
        const QList<QByteArray> line = pending.left(pending.indexOf("\r\n")).split(' ');
        m_pending.remove(s);
        const QString path = line.size() > 1 ? QString::fromLatin1(line[1]) : QString();
        Route r{404, QByteArray("not here"), false};
        {
            QMutexLocker lock(&m_mutex);
            m_requests << path;
            r = m_routes.value(path, r);
        }
        if (r.stall)
            return;
        if (r.trickleMs > 0) {
            s->write("HTTP/1.1 " + QByteArray::number(r.status) + " X\r\nContent-Length: " +
                     QByteArray::number(r.body.size()) + "\r\nConnection: close\r\n\r\n");
            auto* timer = new QTimer(s);
            auto sent = std::make_shared<qsizetype>(0);
            QObject::connect(timer, &QTimer::timeout, s, [s, timer, sent, body = r.body] {
                if (*sent < body.size())
                    s->write(body.mid((*sent)++, 1));
                else
                    timer->stop();
            });
            QObject::connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
            timer->start(r.trickleMs);
            return;
        }
        s->write("HTTP/1.1 " + QByteArray::number(r.status) + " X\r\nContent-Length: " +
                 QByteArray::number(r.body.size()) + "\r\nConnection: close\r\n\r\n" + r.body);
        s->disconnectFromHost();
        QObject::connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
    }

    QSemaphore m_ready;
    quint16 m_port = 0;
    QMutex m_mutex;
    QHash<QString, Route> m_routes;
    QStringList m_requests;
    QHash<QTcpSocket*, QByteArray> m_pending;
};

// An Ed25519 key pair, as the makers would sign their archives with.
class SigningKey {
public:
    SigningKey() {
        if (sodium_init() < 0)
            qFatal("libsodium did not start");
        crypto_sign_keypair(m_public, m_secret);
    }
    QString publicHex() const {
        return QString::fromLatin1(
            QByteArray(reinterpret_cast<const char*>(m_public), sizeof m_public).toHex());
    }
    QByteArray sign(const QByteArray& data) const {
        QByteArray sig(crypto_sign_BYTES, '\0');
        crypto_sign_detached(reinterpret_cast<unsigned char*>(sig.data()), nullptr,
                             reinterpret_cast<const unsigned char*>(data.constData()),
                             size_t(data.size()), m_secret);
        return sig;
    }

private:
    unsigned char m_public[crypto_sign_PUBLICKEYBYTES];
    unsigned char m_secret[crypto_sign_SECRETKEYBYTES];
};

// The manifest the makers publish beside an archive: its name, its date and its SHA-256,
// one a line.
inline QByteArray Manifest(const QString& name, const QByteArray& archive) {
    const QString date = name.mid(QStringLiteral("Torvin_LQ_").size(), 8);
    return name.toUtf8() + '\n' + date.toUtf8() + '\n' +
           QCryptographicHash::hash(archive, QCryptographicHash::Sha256).toHex() + '\n';
}

// An archive as the makers publish it: the files under their names on the home page.
struct Release {
    QString name;
    QByteArray archive;
    QByteArray signature;
    QByteArray manifest;
    QByteArray manifestSignature;

    Release(const SigningKey& key, const QString& archiveName, const QByteArray& zip)
        : name(archiveName), archive(zip), signature(key.sign(zip)),
          manifest(Manifest(archiveName, zip)), manifestSignature(key.sign(manifest)) {}

    // Each file under its published name.
    QList<QPair<QString, QByteArray>> files() const {
        return {{name, archive},
                {name + ".sig", signature},
                {name + ".manifest", manifest},
                {name + ".manifest.sig", manifestSignature}};
    }
};

// One file of a test archive; `mode` is the Unix permission stored with it (0: none).
struct ZipEntry {
    QString name;
    QByteArray data;
    unsigned mode = 0;
};
Q_DECLARE_METATYPE(ZipEntry)

// A ZIP archive holding the entries as given (names are not checked), deflated.
inline QByteArray MakeZip(const QList<ZipEntry>& entries) {
    QTemporaryDir dir;
    const QByteArray path = dir.filePath(QStringLiteral("a.zip")).toLocal8Bit();
    int error = 0;
    zip_t* z = zip_open(path.constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!z)
        return QByteArray();
    // libzip reads the entries' data when the archive is closed.
    for (const ZipEntry& e : entries) {
        zip_source_t* src =
            zip_source_buffer(z, e.data.constData(), zip_uint64_t(e.data.size()), 0);
        const zip_int64_t i =
            zip_file_add(z, e.name.toUtf8().constData(), src, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
        if (i < 0) {
            zip_source_free(src);
            continue;
        }
        if (e.mode)
            zip_file_set_external_attributes(z, zip_uint64_t(i), 0, ZIP_OPSYS_UNIX,
                                             zip_uint32_t((0100000u | e.mode) << 16));
    }
    if (zip_close(z) != 0) {
        zip_discard(z);
        return QByteArray();
    }
    QFile f(QString::fromLocal8Bit(path));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Writes a file; with a date, its last-write time is set to noon of that day.
inline bool WriteFile(const QString& path, const QByteArray& data, QDate date = QDate()) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(data) != data.size() || !f.flush())
        return false;
    return !date.isValid() ||
           f.setFileTime(QDateTime(date, QTime(12, 0)), QFileDevice::FileModificationTime);
}

inline QByteArray ReadFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// The home page with the update link where the makers put it.
inline QByteArray UpdatePage(const QString& link) {
    return ("<html><body><p>Torvin_LQ</p><a name=\"Torvin_LQ\" href=\"" + link.toUtf8() +
            "\">download</a></body></html>");
}
