// How long the window stops handling events during a search of 250 simulated devices:
// "Scan" is clicked, the search goes out on the real sockets and the devices answer from
// the simulator; a 10 ms heartbeat timer records its longest gap from just before the
// click until 300 ms after the search ended, and the same of an idle window beside it
// (what the machine's own load costs). It adds the devices' addresses to the test
// network, so it runs only inside the private network namespace:
//   scripts/netns-run xvfb-run -a bench_searchstall [runs] [devices]
#include "DeviceSetup.h"
#include "Simulator.h"
#include "discovery/DeviceListModel.h"
#include "discovery/UdpSearch.h"
#include "ui/Unit1.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cstdio>

namespace {

const char* const Program = "10.78.0.1";

struct Run {
    double longestGapMs = 0;
    const char* where = ""; // the phase the longest gap fell in
    double atMs = 0;        // when it ended, from the click
    double clickMs = 0;     // the click's handler alone
    double searchMs = 0;    // from the click to the end of the search
    int listed = 0;
};

// The devices' addresses, 10.78.4.1 on, on the devices' side of the test network.
bool Addresses(const char* verb, int devices) {
    QProcess ip;
    ip.start(QStringLiteral("ip"), {QStringLiteral("-batch"), QStringLiteral("-")});
    QByteArray lines;
    for (int i = 1; i <= devices; ++i)
        lines += QByteArray("addr ") + verb + " 10.78." + QByteArray::number(4 + (i - 1) / 250) +
                 '.' + QByteArray::number(1 + (i - 1) % 250) + "/24 dev veth1\n";
    ip.write(lines);
    ip.closeWriteChannel();
    return ip.waitForFinished(30000) && ip.exitCode() == 0;
}

// With `click` false the window is left idle as long as a search takes: what the machine
// itself costs the heartbeat.
Run OneSearch(bool click) {
    TForm1 form;
    form.show();
    for (int i = 0; i < form.InterfaceLists.size(); ++i)
        if (form.InterfaceLists[i].IP.contains(Program)) {
            form.SelectInterfaces->setCurrentIndex(i);
            form.SelectInterfacesChange(i);
            form.SelectIP->setCurrentIndex(int(form.InterfaceLists[i].IP.indexOf(Program)));
        }
    QTest::qWait(200);

    Run run;
    QElapsedTimer clock;
    clock.start();
    const char* phase = "click";
    qint64 last = 0;
    QTimer heartbeat;
    heartbeat.setTimerType(Qt::PreciseTimer);
    QObject::connect(&heartbeat, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        if (double(now - last) / 1e6 > run.longestGapMs) {
            run.longestGapMs = double(now - last) / 1e6;
            run.where = phase;
            run.atMs = double(now) / 1e6 - 50;
        }
        last = now;
    });
    QObject::connect(form.Search, &UdpSearch::deviceFound, [&] { phase = "replies"; });
    QEventLoop loop;
    qint64 ended = 0;
    QObject::connect(form.Search, &UdpSearch::finished, [&] {
        phase = "end";
        ended = clock.elapsed();
        QTimer::singleShot(300, &loop, &QEventLoop::quit);
    });

    last = clock.nsecsElapsed();
    heartbeat.start(10);
    if (!click)
        QTimer::singleShot(50 + 4000, [&] {
            ended = clock.elapsed();
            phase = "end";
            QTimer::singleShot(300, &loop, &QEventLoop::quit);
        });
    QTimer::singleShot(50, [&] {
        if (!click)
            return;
        const qint64 before = clock.nsecsElapsed();
        QTest::mouseClick(form.ScanButton, Qt::LeftButton);
        run.clickMs = double(clock.nsecsElapsed() - before) / 1e6;
        phase = "listening";
    });
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    loop.exec();
    run.searchMs = double(ended) - 50;
    run.listed = form.TableStrings->Count();
    return run;
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

} // namespace

int main(int argc, char* argv[]) {
    QTemporaryDir home; // no settings or list file of the user
    qputenv("TORVIN_LQ_HOME", home.path().toLocal8Bit());
    QApplication app(argc, argv);
    const int runs = argc > 1 ? atoi(argv[1]) : 15;
    const int devices = argc > 2 ? std::clamp(atoi(argv[2]), 1, 1000) : 250;
    if (!devsim::InPrivateNetworkNamespace()) {
        std::fprintf(stderr, "run me inside scripts/netns-run: I broadcast\n");
        return 2;
    }
    if (!Addresses("add", devices)) {
        std::fprintf(stderr, "cannot add the devices' addresses\n");
        return 1;
    }
    devsim::Simulator sim;
    QList<devsim::DeviceSetup> setups;
    QString error;
    for (int first = 0; first < devices; first += 250)
        if (!devsim::ParseDeviceSetups(QStringLiteral("camera,ip=10.78.%1.1,count=%2")
                                           .arg(4 + first / 250)
                                           .arg(std::min(250, devices - first)),
                                       setups, &error)) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            return 1;
        }
    for (const devsim::DeviceSetup& s : setups)
        sim.addDevice(s);
    if (!sim.start(&error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }

    std::vector<double> gaps;
    std::vector<double> idleGaps;
    int over100 = 0;
    int idleOver100 = 0;
    double worst = 0;
    std::printf("%d runs, %d devices, 10 ms heartbeat, platform %s\n", runs, devices,
                qPrintable(QGuiApplication::platformName()));
    for (int r = 0; r < runs; ++r) {
        const Run idle = OneSearch(false);
        idleGaps.push_back(idle.longestGapMs);
        idleOver100 += idle.longestGapMs > 100;
        const Run run = OneSearch(true);
        gaps.push_back(run.longestGapMs);
        over100 += run.longestGapMs > 100;
        worst = std::max(worst, run.longestGapMs);
        std::printf("run %2d: longest gap %6.1f ms (%s, ending %4.0f ms after the click), click "
                    "handler %5.1f ms, search %6.0f ms, %d listed\n",
                    r + 1, run.longestGapMs, run.where, run.atMs, run.clickMs, run.searchMs,
                    run.listed);
        std::printf("        idle window: longest gap %6.1f ms (ending %4.0f ms after the start)\n",
                    idle.longestGapMs, idle.atMs);
        std::fflush(stdout);
    }
    std::printf("longest gap per run: min %.1f ms, median %.1f ms, max %.1f ms; %d of %d runs "
                "over 100 ms\n",
                *std::min_element(gaps.begin(), gaps.end()), Median(gaps), worst, over100, runs);
    std::printf("idle window alike: min %.1f ms, median %.1f ms, max %.1f ms; %d of %d over 100 "
                "ms; median search/idle %.2f\n",
                *std::min_element(idleGaps.begin(), idleGaps.end()), Median(idleGaps),
                *std::max_element(idleGaps.begin(), idleGaps.end()), idleOver100, runs,
                Median(gaps) / Median(idleGaps));
    sim.stop();
    Addresses("del", devices);
    return over100 > 0 ? 1 : 0;
}
