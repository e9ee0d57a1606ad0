#pragma once

#include "DeviceSetup.h"
#include "RequestLog.h"
#include "SimDevice.h"

#include <QHash>
#include <QString>
#include <memory>
#include <vector>

namespace devsim {

// Simulates one or more devices in this process. The devices are served by a thread of
// their own (a large fleet by several, DevicesPerThread devices each), so a test may talk
// to them with blocking calls from its own thread, and may read the request log or change a
// device's fault switches while they run.
//
//   devsim::Simulator sim;
//   devsim::DeviceSetup cam;
//   devsim::ParseDeviceSetup("camera,ip=127.0.0.5,tcp=0,pass=secret", cam, &error);
//   const int i = sim.addDevice(cam, &error);
//   sim.start(&error);
//   ... connect to sim.device(i).address() : sim.device(i).tcpPort() ...
class Simulator {
public:
    Simulator();
    ~Simulator();
    Simulator(const Simulator&) = delete;
    Simulator& operator=(const Simulator&) = delete;

    // The root of the fixture texts: TORVIN_TEST_FIXTURES when set, else the installed
    // ones beside an installed simulator, else the source tree's.
    static QString DefaultFixturesDir();
    void setFixturesDir(const QString& dir);

    // Loads the device's fixture texts (before start()). Returns the device's index, or -1
    // with `error`.
    int addDevice(const DeviceSetup& setup, QString* error = nullptr);

    // Opens every device's sockets. A device on an address other than loopback is refused
    // unless this process runs in a private network namespace: the simulator never
    // broadcasts on a real network.
    bool start(QString* error = nullptr);
    void stop();

    int deviceCount() const { return int(m_devices.size()); }
    SimDevice& device(int index) { return *m_devices.at(size_t(index)); }
    RequestLog& log() { return m_log; }

    // Devices served by one thread on loopback.
    static constexpr size_t DevicesPerThread = 128;

private:
    class Thread;
    QString m_fixtures;
    QHash<QString, SectionStore> m_stores; // the texts read, by kind and extra folders
    std::vector<std::unique_ptr<SimDevice>> m_devices;
    RequestLog m_log;
    std::vector<std::unique_ptr<Thread>> m_threads;
    bool m_running = false;
};

// True when this process's network namespace is not the machine's own (Linux only).
bool InPrivateNetworkNamespace();

} // namespace devsim
