// How long the window stops handling events during a password run over 200 simulated
// devices (the run goes through the fleet engine on a thread of its own): a 10 ms
// heartbeat timer records its longest gap from the click to the summary. Beside each run,
// the same window with nothing to do is watched for as long, so that gaps the machine's
// own load causes show as such. Run offscreen:
//   QT_QPA_PLATFORM=offscreen bench_fleetstall [runs] [devices]
#include "DevsimTestSupport.h"
#include "discovery/DeviceListModel.h"
#include "discovery/TableString.h"
#include "protocol/JsonText.h"
#include "protocol/PasswordHash.h"
#include "ui/Prompts.h"
#include "ui/Unit1.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <memory>

namespace {

// Answers every question with its first button and counts the messages.
class YesPrompts : public Prompts {
public:
    YesPrompts() { SetPrompts(this); }
    ~YesPrompts() override { SetPrompts(nullptr); }
    void Message(QWidget*, Kind, const QString& text, const QString&, const QString&) override {
        last = text;
        ++messages;
    }
    int Question(QWidget*, Kind, const QString&, const QStringList&, const QString&) override {
        return 0;
    }
    QString OpenFileName(QWidget*, const QString&, const QString&, const QString&) override {
        return {};
    }
    QString SaveFileName(QWidget*, const QString&, const QString&, const QString&,
                         const QString&) override {
        return {};
    }
    std::optional<QColor> Color(QWidget*, const QColor&) override { return std::nullopt; }
    bool OpenWithDefault(const QString&) override { return false; }
    bool StartProgram(const QString&, const QStringList&) override { return false; }
    QString last;
    int messages = 0;
};

struct Run {
    double longestGapMs = 0;
    double idleGapMs = 0; // the same window, idle, for as long
    double wallMs = 0;
    bool allChanged = false;
};

// Starts a 10 ms heartbeat that keeps its longest gap in `longest`.
void Heartbeat(QTimer& timer, QElapsedTimer& clock, double& longest) {
    timer.setTimerType(Qt::PreciseTimer);
    auto last = std::make_shared<qint64>(clock.nsecsElapsed());
    QObject::connect(&timer, &QTimer::timeout, [&clock, &longest, last] {
        const qint64 now = clock.nsecsElapsed();
        longest = std::max(longest, double(now - *last) / 1e6);
        *last = now;
    });
    timer.start(10);
}

Run OneRun(int devices, int round) {
    devsim::Simulator sim;
    const QString oldPassword = QStringLiteral("old%1").arg(round);
    const QString newPassword = QStringLiteral("new%1").arg(round);
    QList<int> ids;
    for (int i = 0; i < devices; ++i)
        ids << AddDevice(
            sim,
            QStringLiteral("camera,ip=127.0.1.%1,tcp=0,pass=%2").arg(i % 250 + 1).arg(oldPassword));
    QString error;
    if (!sim.start(&error))
        qFatal("simulator: %s", qPrintable(error));

    YesPrompts prompts;
    TForm1 form;
    form.show();
    for (int d : ids) {
        TableString e;
        e.NetWork_NetCommon_udp =
            QStringLiteral("\"NetWork.NetCommon\" : ") + sim.device(d).section("NetWork.NetCommon");
        JsonFieldSet(e.NetWork_NetCommon_udp, "", "", "TCPPort",
                     QString::number(sim.device(d).tcpPort()));
        form.TableStrings->Append(e);
    }
    form.SelectAllClick();
    form.Password->setText(oldPassword);
    form.NewPassword->setText(newPassword);
    QApplication::processEvents();

    Run run;
    QElapsedTimer clock;
    clock.start();
    QTimer heartbeat;
    Heartbeat(heartbeat, clock, run.longestGapMs);
    QTimer::singleShot(0, &form, [&] { form.ChangePassButtonClick(); });
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (prompts.messages > 0 && !form.BulkRunning())
            loop.quit();
    });
    poll.start(5);
    loop.exec();
    run.wallMs = double(clock.nsecsElapsed()) / 1e6;
    heartbeat.stop();
    poll.stop();

    // The idle window, for as long as the run took.
    QElapsedTimer idleClock;
    idleClock.start();
    QTimer idleBeat;
    Heartbeat(idleBeat, idleClock, run.idleGapMs);
    QTimer::singleShot(int(run.wallMs), &loop, &QEventLoop::quit);
    loop.exec();
    run.allChanged = std::all_of(ids.begin(), ids.end(), [&](int d) {
        return sim.device(d).passwordHash() == PasswordHash(newPassword);
    });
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
    const int runs = argc > 1 ? atoi(argv[1]) : 3;
    const int devices = argc > 2 ? atoi(argv[2]) : 200;
    std::vector<double> gaps;
    std::vector<double> idleGaps;
    std::vector<double> walls;
    int complete = 0;
    for (int r = 0; r < runs; ++r) {
        const Run run = OneRun(devices, r);
        gaps.push_back(run.longestGapMs);
        idleGaps.push_back(run.idleGapMs);
        walls.push_back(run.wallMs);
        complete += run.allChanged;
    }
    std::printf("%d runs, %d devices, password change with verify, 10 ms heartbeat\n", runs,
                devices);
    std::printf("longest heartbeat gap: median %.1f ms, max %.1f ms\n", Median(gaps),
                *std::max_element(gaps.begin(), gaps.end()));
    std::printf("the idle window, as long: median %.1f ms, max %.1f ms\n", Median(idleGaps),
                *std::max_element(idleGaps.begin(), idleGaps.end()));
    std::printf(
        "runs with a gap over 100 ms: %d during the run, %d idle\n",
        int(std::count_if(gaps.begin(), gaps.end(), [](double g) { return g > 100; })),
        int(std::count_if(idleGaps.begin(), idleGaps.end(), [](double g) { return g > 100; })));
    std::printf("whole run: median %.0f ms; runs that changed every device: %d of %d\n",
                Median(walls), complete, runs);
    return 0;
}
