// The window's resident memory before, during and after live video: a simulated camera (the
// devsim program, in a process of its own) sends an elementary stream file; the window opens
// a session to it, starts the video, shows it for some seconds and stops it. Run under an
// X server (xvfb-run), so that SDL draws as it does for the user:
//   xvfb-run -a bench_videomem STREAM_FILE [seconds of video]
// Prints the resident size before the video, the highest while it ran, and 1, 2 and 3
// seconds after "Stop Video".
#include "app/IniFile.h"
#include "discovery/ListFile.h"
#include "ui/DeviceGrid.h"
#include "ui/Unit1.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <unistd.h>

namespace {

double ResidentMb() {
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toDouble() * double(sysconf(_SC_PAGESIZE)) / 1048576.0 : 0;
}

// A copy of the process's memory map with its resident sizes (for finding what stays).
void SaveMappings(const char* name) {
    const QString dir = qEnvironmentVariable("BENCH_MAPPINGS_DIR");
    if (dir.isEmpty())
        return;
    QFile from(QStringLiteral("/proc/self/smaps"));
    QFile to(dir + u'/' + QLatin1String(name));
    if (from.open(QIODevice::ReadOnly) && to.open(QIODevice::WriteOnly))
        to.write(from.readAll());
}

void Wait(int ms) {
    QTest::qWait(ms);
}

} // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    if (argc < 2) {
        fprintf(stderr, "usage: bench_videomem STREAM_FILE [seconds]\n");
        return 2;
    }
    const QString stream = QString::fromLocal8Bit(argv[1]);
    const int seconds = argc > 2 ? atoi(argv[2]) : 6;

    QProcess devsim;
    devsim.setProcessChannelMode(QProcess::MergedChannels);
    devsim.start(QStringLiteral(BENCH_DEVSIM),
                 {"--device", "camera,ip=127.0.0.80,tcp=0,videofile=" + stream});
    if (!devsim.waitForStarted(10000))
        qFatal("devsim did not start");
    QString said;
    QElapsedTimer started;
    started.start();
    while (!said.contains("ready") && started.elapsed() < 60000) {
        devsim.waitForReadyRead(1000);
        said += QString::fromLocal8Bit(devsim.readAll());
    }
    const QRegularExpressionMatch port = QRegularExpression("tcp (\\d+)").match(said);
    if (!port.hasMatch())
        qFatal("devsim said: %s", qPrintable(said));

    QTemporaryDir home;
    const QString list = home.filePath("devices.csv");
    DeviceRow row;
    row.ip = QStringLiteral("127.0.0.80");
    row.port = port.captured(1);
    ListFile::Write(list, {row});
    {
        IniFile ini(home.filePath("Torvin_LQ.ini"));
        ini.WriteBool("General", "CheckUpdate", false);
        ini.WriteString("General", "TableFileName", list);
        ini.Save();
    }
    qputenv("TORVIN_LQ_HOME", home.path().toLocal8Bit());

    double before = 0;
    double during = 0;
    double after[3] = {};
    {
        TForm1 f;
        f.show();
        if (!QTest::qWaitForWindowExposed(&f))
            qFatal("the window was not shown");
        const QRect cell = f.Table->visualRect(f.Table->model()->index(0, 2));
        QTest::mouseClick(f.Table->viewport(), Qt::LeftButton, {}, cell.center());
        QTest::mouseDClick(f.Table->viewport(), Qt::LeftButton, {}, cell.center());
        if (!f.SessionOpen())
            qFatal("no session");
        Wait(2000);
        before = ResidentMb();
        SaveMappings("before.smaps");

        QTest::mouseClick(f.VideoButton, Qt::LeftButton);
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < seconds * 1000) {
            Wait(250);
            during = qMax(during, ResidentMb());
        }
        if (f.VideoButton->text() != QLatin1String("Stop Video"))
            qFatal("the video did not run: %s", qPrintable(f.VideoButton->text()));
        QTest::mouseClick(f.VideoButton, Qt::LeftButton);
        for (double& a : after) {
            Wait(1000);
            a = ResidentMb();
        }
        SaveMappings("after.smaps");
    }
    devsim.kill();
    devsim.waitForFinished();
    printf("resident MB: before video %.1f, highest during %.1f, after Stop Video: 1 s %.1f, "
           "2 s %.1f, 3 s %.1f (3 s minus before: %+.1f)\n",
           before, during, after[0], after[1], after[2], after[2] - before);
    return 0;
}
