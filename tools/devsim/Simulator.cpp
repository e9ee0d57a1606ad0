#include "Simulator.h"

#include "DeviceEndpoint.h"
#include "Frame.h"

#include <QCoreApplication>
#include <QDir>
#include <QNetworkDatagram>
#include <QSemaphore>
#include <QThread>
#include <QUdpSocket>

#include <algorithm>

#ifdef Q_OS_LINUX
#include <sys/stat.h>
#endif

namespace devsim {

namespace {

bool IsBroadcastFor(const QHostAddress& to, const SimDevice& device) {
    if (to.isNull() || to == QHostAddress(QHostAddress::Broadcast))
        return true;
    const quint32 mask = device.setup().submask.toIPv4Address();
    const quint32 a = to.toIPv4Address();
    return (a & ~mask) == ~mask && (a & mask) == (device.address().toIPv4Address() & mask);
}

// Owns the sockets of a share of the devices; created, used and destroyed inside its thread.
class Core : public QObject {
public:
    Core(std::vector<std::unique_ptr<SimDevice>>& devices, size_t first, size_t end,
         RequestLog& log)
        : m_log(log) {
        for (size_t i = first; i < end; ++i)
            m_endpoints << new DeviceEndpoint(*devices[i], log, this);
    }

    bool start(QString* error) {
        for (DeviceEndpoint* e : std::as_const(m_endpoints))
            if (!e->listen(error))
                return false;
        bool networked = false;
        for (DeviceEndpoint* e : std::as_const(m_endpoints))
            networked = networked || !e->device().address().isLoopback();
        if (!networked)
            return true;
        // Broadcasts reach only sockets bound to the wildcard address: one listener hands
        // each to every device on a real (namespaced) network.
        m_broadcast = new QUdpSocket(this);
        if (!m_broadcast->bind(QHostAddress::AnyIPv4, UdpPort,
                               QUdpSocket::ShareAddress | QUdpSocket::ReuseAddressHint)) {
            if (error)
                *error =
                    QStringLiteral("UDP port %1: %2").arg(UdpPort).arg(m_broadcast->errorString());
            return false;
        }
        connect(m_broadcast, &QUdpSocket::readyRead, this, [this] {
            while (m_broadcast->hasPendingDatagrams()) {
                const QNetworkDatagram d = m_broadcast->receiveDatagram();
                bool forAny = false;
                for (DeviceEndpoint* e : std::as_const(m_endpoints)) {
                    const QHostAddress own = e->device().address();
                    if (own.isLoopback())
                        continue;
                    const bool unicast = d.destinationAddress() == own;
                    if (unicast || IsBroadcastFor(d.destinationAddress(), e->device())) {
                        e->handleDatagram(d, unicast);
                        forAny = true;
                    }
                }
                // A network that delivers a whole range here: a request to an address no
                // device holds is heard and left unanswered.
                const RequestHeader h = ReadRequestHeader(d.data());
                if (!forAny && h.valid && h.id == Msg::Search &&
                    d.destinationAddress() != QHostAddress(QHostAddress::Broadcast))
                    m_log.noteUnicastSearch(false);
            }
        });
        return true;
    }

private:
    RequestLog& m_log;
    QList<DeviceEndpoint*> m_endpoints;
    QUdpSocket* m_broadcast = nullptr;
};

} // namespace

class Simulator::Thread : public QThread {
public:
    Thread(std::vector<std::unique_ptr<SimDevice>>& devices, size_t first, size_t end,
           RequestLog& log)
        : m_devices(devices), m_first(first), m_end(end), m_log(log) {}

    bool startAndWait(QString* error) {
        start();
        m_started.acquire();
        if (!m_ok && error)
            *error = m_error;
        return m_ok;
    }

protected:
    void run() override {
        Core core(m_devices, m_first, m_end, m_log);
        m_ok = core.start(&m_error);
        m_started.release();
        if (m_ok)
            exec();
    }

private:
    std::vector<std::unique_ptr<SimDevice>>& m_devices;
    const size_t m_first;
    const size_t m_end;
    RequestLog& m_log;
    QSemaphore m_started;
    bool m_ok = false;
    QString m_error;
};

Simulator::Simulator() : m_fixtures(DefaultFixturesDir()) {}

Simulator::~Simulator() {
    stop();
}

QString Simulator::DefaultFixturesDir() {
    const QString env = qEnvironmentVariable("TORVIN_TEST_FIXTURES");
    if (!env.isEmpty())
        return env;
#ifdef DEVSIM_INSTALLED_FIXTURES
    // An installed simulator has its texts in the data folder beside its own.
    if (QCoreApplication::instance()) {
        const QString installed = QDir(QCoreApplication::applicationDirPath())
                                      .filePath(QStringLiteral(DEVSIM_INSTALLED_FIXTURES));
        if (QDir(installed).exists())
            return QDir::cleanPath(installed);
    }
#endif
    return QStringLiteral(DEVSIM_SOURCE_FIXTURES);
}

void Simulator::setFixturesDir(const QString& dir) {
    m_fixtures = dir;
    m_stores.clear();
}

int Simulator::addDevice(const DeviceSetup& setup, QString* error) {
    if (m_running) {
        if (error)
            *error = QStringLiteral("devices are added before the simulator starts");
        return -1;
    }
    const QStringList kindDirs = KindFixtureDirs(setup.kind);
    if (kindDirs.isEmpty()) {
        if (error)
            *error = QStringLiteral("unknown device kind '%1'").arg(setup.kind);
        return -1;
    }
    // Devices of one kind and texts share what was read (a copy of a store shares its
    // sections until a device changes one), so a thousand devices read the files once.
    const QString key = setup.kind + u'\n' + setup.fixtureDirs.join(u'\n');
    auto cached = m_stores.constFind(key);
    if (cached == m_stores.constEnd()) {
        SectionStore store;
        const QDir root(QDir(m_fixtures).filePath(QStringLiteral("devsim")));
        for (const QString& dir : kindDirs)
            if (!store.loadDir(root.filePath(dir), error))
                return -1;
        for (const QString& dir : setup.fixtureDirs) {
            const QString path = QDir(dir).exists() ? dir : root.filePath(dir);
            if (!store.loadDir(path, error))
                return -1;
        }
        cached = m_stores.insert(key, store);
    }
    m_devices.push_back(std::make_unique<SimDevice>(setup, *cached));
    return int(m_devices.size()) - 1;
}

bool Simulator::start(QString* error) {
    if (m_running)
        return true;
    bool networked = false;
    for (const auto& d : m_devices) {
        if (!d->address().isLoopback() && !InPrivateNetworkNamespace()) {
            if (error)
                *error = QStringLiteral("%1 is not a loopback address; devices on other "
                                        "addresses run only inside a private network namespace "
                                        "(scripts/netns-run)")
                             .arg(d->address().toString());
            return false;
        }
        networked = networked || !d->address().isLoopback();
    }
    // A thread waits in poll() over every socket it serves, so each wake-up costs in
    // proportion to them: a large fleet is served by several threads of a share each. On a
    // namespaced network one thread hands each broadcast to every device.
    const size_t share = networked ? std::max<size_t>(m_devices.size(), 1) : DevicesPerThread;
    m_running = true;
    size_t first = 0;
    do {
        const size_t end = std::min(first + share, m_devices.size());
        auto thread = std::make_unique<Thread>(m_devices, first, end, m_log);
        if (!thread->startAndWait(error)) {
            thread->wait();
            stop();
            return false;
        }
        m_threads.push_back(std::move(thread));
        first = end;
    } while (first < m_devices.size());
    return true;
}

void Simulator::stop() {
    for (auto& thread : m_threads)
        thread->quit();
    for (auto& thread : m_threads)
        thread->wait();
    m_threads.clear();
    m_running = false;
}

bool InPrivateNetworkNamespace() {
#ifdef Q_OS_LINUX
    struct stat own {
    }, machine{};
    if (::stat("/proc/self/ns/net", &own) != 0)
        return false;
    // scripts/netns-run names the namespace it made; that also works where the first
    // process of the machine cannot be looked at (a user namespace without root).
    if (qEnvironmentVariable("TORVIN_NETNS_INODE") == QString::number(own.st_ino))
        return true;
    if (::stat("/proc/1/ns/net", &machine) != 0)
        return false;
    return own.st_ino != machine.st_ino || own.st_dev != machine.st_dev;
#else
    return false;
#endif
}

} // namespace devsim
