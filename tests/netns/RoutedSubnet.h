#pragma once

// A second subnet behind a router, inside the private network namespace of
// scripts/netns-run, for searches that a broadcast does not reach:
//
//   this namespace   rt0 10.78.1.1/24; 10.80.0.0/22 via 10.78.1.254
//   router namespace rt1 10.78.1.254/24, rf0 10.90.0.1/30; forwards; 10.80.0.0/22 via 10.90.0.2
//   far namespace    rf1 10.90.0.2/30; default via 10.90.0.1; all of 10.80.0.0/22 is local,
//                    so simulated devices take any address of it and a request to an
//                    address no device holds is still heard (and left unanswered)
//
// The two new namespaces live as long as a sleeping process each; a simulator started
// through InFar() opens its sockets in the far one.

#include <QDir>
#include <QProcess>
#include <QStringList>
#include <QThread>

#include <fcntl.h>
#include <sched.h>
#include <sys/stat.h>
#include <unistd.h>

class RoutedSubnet {
public:
    static constexpr const char* Near = "10.78.1.1";
    static constexpr const char* FarNetwork = "10.80.0.0/22";

    ~RoutedSubnet() {
        Run({"ip", "link", "del", "rt0"});
        for (QProcess* p : {&m_router, &m_far}) {
            p->kill();
            p->waitForFinished(3000);
        }
    }

    // Builds it all; false with what failed in `error`.
    bool Up(QString* error) {
        if (!Start(m_router, error) || !Start(m_far, error))
            return false;
        const QString r = QString::number(m_router.processId());
        const QString f = QString::number(m_far.processId());
        const QList<QStringList> steps = {
            {"ip", "link", "add", "rt0", "type", "veth", "peer", "name", "rt1", "netns", r},
            {"ip", "link", "add", "rf0", "type", "veth", "peer", "name", "rf1", "netns", f},
            {"ip", "link", "set", "rf0", "netns", r},
            {"ip", "addr", "add", "10.78.1.1/24", "dev", "rt0"},
            {"ip", "link", "set", "rt0", "up"},
            {"nsenter", "-t", r, "-n", "ip", "addr", "add", "10.78.1.254/24", "dev", "rt1"},
            {"nsenter", "-t", r, "-n", "ip", "addr", "add", "10.90.0.1/30", "dev", "rf0"},
            {"nsenter", "-t", r, "-n", "ip", "link", "set", "rt1", "up"},
            {"nsenter", "-t", r, "-n", "ip", "link", "set", "rf0", "up"},
            {"nsenter", "-t", r, "-n", "sysctl", "-q", "-w", "net.ipv4.ip_forward=1"},
            {"nsenter", "-t", r, "-n", "ip", "route", "add", FarNetwork, "via", "10.90.0.2"},
            {"nsenter", "-t", f, "-n", "ip", "link", "set", "lo", "up"},
            {"nsenter", "-t", f, "-n", "ip", "addr", "add", "10.90.0.2/30", "dev", "rf1"},
            {"nsenter", "-t", f, "-n", "ip", "link", "set", "rf1", "up"},
            {"nsenter", "-t", f, "-n", "ip", "route", "add", "default", "via", "10.90.0.1"},
            {"nsenter", "-t", f, "-n", "ip", "route", "add", "local", FarNetwork, "dev", "lo"},
            {"ip", "route", "add", FarNetwork, "via", "10.78.1.254"},
        };
        for (const QStringList& step : steps)
            if (!Run(step)) {
                *error = step.join(u' ') + QStringLiteral(" failed");
                return false;
            }
        // The links come up in a moment.
        for (int i = 0; i < 50; ++i) {
            if (LinkUp({}, "rt0") && LinkUp(r, "rf0") && LinkUp(f, "rf1"))
                return true;
            QThread::msleep(100);
        }
        *error = QStringLiteral("the router's links did not come up");
        return false;
    }

    // Runs `start` with this thread in the far namespace: sockets made meanwhile, and by
    // threads started meanwhile, belong to it.
    template <class F> bool InFar(F start) {
        const QString path = QStringLiteral("/proc/%1/ns/net").arg(m_far.processId());
        const int far = ::open(path.toLocal8Bit().constData(), O_RDONLY | O_CLOEXEC);
        const int own = ::open("/proc/thread-self/ns/net", O_RDONLY | O_CLOEXEC);
        struct stat st {};
        ::stat(path.toLocal8Bit().constData(), &st);
        bool ok = far >= 0 && own >= 0 && ::setns(far, CLONE_NEWNET) == 0;
        if (ok) {
            // The simulator checks that it runs in a namespace of the tests.
            const QByteArray inode = qgetenv("TORVIN_NETNS_INODE");
            qputenv("TORVIN_NETNS_INODE", QByteArray::number(qulonglong(st.st_ino)));
            ok = start();
            qputenv("TORVIN_NETNS_INODE", inode);
            ok = ::setns(own, CLONE_NEWNET) == 0 && ok;
        }
        if (far >= 0)
            ::close(far);
        if (own >= 0)
            ::close(own);
        return ok;
    }

    static bool Run(const QStringList& command) {
        QProcess p;
        p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p.start(command.first(), command.mid(1));
        return p.waitForFinished(10000) && p.exitStatus() == QProcess::NormalExit &&
               p.exitCode() == 0;
    }

private:
    static bool LinkUp(const QString& pid, const char* link) {
        QProcess p;
        QStringList command = {"ip", "-o", "link", "show", link};
        if (!pid.isEmpty())
            command = QStringList{"-t", pid, "-n"} + command;
        p.start(pid.isEmpty() ? QStringLiteral("ip") : QStringLiteral("nsenter"),
                pid.isEmpty() ? command.mid(1) : command);
        return p.waitForFinished(5000) && p.readAllStandardOutput().contains("state UP");
    }

    static bool Start(QProcess& p, QString* error) {
        p.start(QStringLiteral("unshare"), {"--net", "sleep", "3600"});
        if (!p.waitForStarted(5000)) {
            *error = QStringLiteral("unshare: ") + p.errorString();
            return false;
        }
        // unshare becomes the sleep once the namespace exists.
        struct stat own {
        }, other{};
        ::stat("/proc/self/ns/net", &own);
        const QByteArray path = QStringLiteral("/proc/%1/ns/net").arg(p.processId()).toLocal8Bit();
        for (int i = 0; i < 100; ++i) {
            if (::stat(path.constData(), &other) == 0 && other.st_ino != own.st_ino)
                return true;
            QThread::msleep(20);
        }
        *error = QStringLiteral("no namespace for the router");
        return false;
    }

    QProcess m_router;
    QProcess m_far;
};
