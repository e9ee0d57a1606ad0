// How long the window stops handling events during and after a 250-device search: the
// replies go to IdUDPServerUDPRead as the listener would hand them over, then the search
// ends (TimerUDPTimer); a 10 ms heartbeat timer records its longest gap. Run offscreen:
//   QT_QPA_PLATFORM=offscreen bench_searchstall [runs] [devices]
#include "SearchReplies.h"
#include "ui/Unit1.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>

namespace {

struct Run {
    double longestGapMs = 0;  // between heartbeats, from the first reply to the end
    double endOfSearchMs = 0; // TimerUDPTimer alone
};

Run OneSearch(int devices) {
    TForm1 form;
    form.show();
    QApplication::processEvents();

    Run run;
    QElapsedTimer clock;
    clock.start();
    qint64 last = 0;
    QTimer heartbeat;
    heartbeat.setTimerType(Qt::PreciseTimer);
    QObject::connect(&heartbeat, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        run.longestGapMs = std::max(run.longestGapMs, double(now - last) / 1e6);
        last = now;
    });

    QEventLoop loop;
    // Replies come in bursts while the requests are sent; here one every 2 ms.
    int sent = 0;
    QTimer replies;
    QObject::connect(&replies, &QTimer::timeout, [&] {
        if (sent == devices) {
            replies.stop();
            QTimer::singleShot(50, [&] {
                QElapsedTimer t;
                t.start();
                form.TimerUDPTimer();
                run.endOfSearchMs = double(t.nsecsElapsed()) / 1e6;
                // The heartbeat goes on a while after the end as well.
                QTimer::singleShot(300, &loop, &QEventLoop::quit);
            });
            return;
        }
        const int i = sent++;
        // Addresses in a few subnets, in the scattered order devices answer in.
        const int host = (i * 37) % devices;
        form.IdUDPServerUDPRead(
            SearchReply(i, QStringLiteral("192.168.%1.%2").arg(host / 200).arg(host % 200 + 2)),
            QHostAddress(QStringLiteral("192.168.1.100")), 34569);
    });

    last = clock.nsecsElapsed();
    heartbeat.start(10);
    replies.start(2);
    loop.exec();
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
    const int runs = argc > 1 ? atoi(argv[1]) : 11;
    const int devices = argc > 2 ? atoi(argv[2]) : 250;
    std::vector<double> gaps;
    std::vector<double> ends;
    for (int r = 0; r < runs; ++r) {
        const Run run = OneSearch(devices);
        gaps.push_back(run.longestGapMs);
        ends.push_back(run.endOfSearchMs);
    }
    std::printf("%d runs, %d devices, 10 ms heartbeat\n", runs, devices);
    std::printf("longest heartbeat gap: median %.1f ms, max %.1f ms\n", Median(gaps),
                *std::max_element(gaps.begin(), gaps.end()));
    std::printf("end of search (sort and table): median %.1f ms, max %.1f ms\n", Median(ends),
                *std::max_element(ends.begin(), ends.end()));
    return 0;
}
