// torvin-lq-cli snapshot and focus against simulated devices.
#include "CliRun.h"
#include "DevsimTestSupport.h"
#include "FocusReference.h"
#include "MediaSource.h"
#include "Simulator.h"
#include "VideoThreadTarget.h"
#include "discovery/ListFile.h"
#include "media/VideoDecoder.h"
#include "protocol/RetText.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

extern "C" {
#include <libavutil/frame.h>
}

namespace {

QString Target(devsim::Simulator& sim, int d) {
    return sim.device(d).address().toString() + ':' + QString::number(sim.device(d).tcpPort());
}

// Reads one JSON result's "focus" array as integers in order. A missing key or a non-array gives
// an empty list, and a non-numeric entry becomes 0 by QJsonValue::toInt's default.
QList<int> FocusValues(const QJsonObject& o) {
    QList<int> values;
    for (const QJsonValue& v : o.value("focus").toArray())
        values << v.toInt();
    return values;
}

} // namespace

// Runs the command-line tool against simulated devices and checks its focus output against values
// the test computes itself from one generated H.264 file. initTestCase fills knownFile, expected
// and expectedRegion once, and the focus tests read them. dir holds every file the tests write.
class TestMediaCli : public QObject {
    Q_OBJECT
    QTemporaryDir dir;

    // A known H.264 file (350 pixels wide: the decoder's lines are padded) and what the
    // plain definition gives on the decoder's own pictures of it.
    QString knownFile;
    // One value per decoded picture, in decode order, so index i is picture i+1 and the size is
    // the frame count the tool must report.
    QList<int> expected;
    // ... and over the region 10,20,100,60 of each picture.
    QList<int> expectedRegion;

private slots:
    // Must run before the focus tests: it writes the file the simulated cameras play and records
    // the reference values that all their comparisons use.
    void initTestCase() {
        QuietMediaLog();
        QString error;
        // The stream is generated in-process; on failure, error carries the reason that QVERIFY2
        // prints.
        const auto stream = devsim::SyntheticStream("h264", 350, 200, &error);
        QVERIFY2(stream, qPrintable(error));
        knownFile = dir.filePath("known.h264");
        QFile f(knownFile);
        QVERIFY(f.open(QIODevice::WriteOnly));
        QByteArray bytes;
        // The file holds the pictures back to back, the same bytes fed to the decoder below, so
        // the device's video and the test's reference come from one source.
        for (const QByteArray& p : stream->pictures)
            bytes += p;
        f.write(bytes);
        f.close();
        VideoDecoder decoder;
        decoder.Open();
        // Runs once per decoded picture. The region copy takes 100 bytes from each of 60 rows,
        // starting at row 20 and column 10, into a packed buffer whose stride is 100, so the
        // region is measured as a picture of its own. If linesize were 384, row 0 of the region
        // would start at byte 20*384+10 = 7690.
        const auto measure = [&](const AVFrame* p, int) {
            expected << FocusReference(p->data[0], p->linesize[0], p->height).value;
            std::vector<uint8_t> region(100 * 60);
            for (int y = 0; y < 60; ++y)
                std::copy_n(p->data[0] + (20 + y) * p->linesize[0] + 10, 100,
                            region.data() + y * 100);
            expectedRegion << FocusReference(region.data(), 100, 60).value;
        };
        decoder.Feed(bytes.constData(), bytes.size(), measure);
        // Flush passes on the pictures the decoder still holds after the last Feed; without it the
        // tail would be missing and the size check below would fail.
        decoder.Flush(measure);
        // Each encoded picture must yield exactly one decoded picture, so that expected can be
        // indexed by picture number.
        QCOMPARE(expected.size(), stream->pictures.size());
    }

    void focusPrintsTheDefinitionsValueOfEveryFrame() {
        QString error;
        const QString file = knownFile;
        devsim::Simulator sim;
        const int known = AddDevice(sim, "camera,ip=127.0.0.95,tcp=0,pass=pw,videofile=" + file);
        // This device has no videofile, so only its width and a lower bound on its frames are
        // checked, never its focus values.
        const int other = AddDevice(sim, "nvr4,ip=127.0.0.96,tcp=0,pass=pw");
        VERIFY_STARTS(sim);
        // Encodes the sub-stream size once in this process before the tool runs, so the tool's
        // seconds on the second device are not spent waiting for the encoder.
        QVERIFY(devsim::SyntheticStream("h264", devsim::SubWidth, devsim::SubHeight, &error));
        // The second device comes from a device list file.
        DeviceRow row;
        row.ip = sim.device(other).address().toString();
        row.port = QString::number(sim.device(other).tcpPort());
        // ListFile::Write reports failure by throwing, and the macro turns a throw into a test
        // failure.
        QVERIFY_THROWS_NO_EXCEPTION(ListFile::Write(dir.filePath("list.csv"), {row}));

        // One run covers both sources: the target on the command line and the row in the list
        // file. JSON output gives one line per device.
        const CliRun r =
            Cli({"focus", Target(sim, known), "--list", dir.filePath("list.csv"), "--password",
                 "pw", "--seconds", "3", "--format", "json", "--stream", "sub"});
        QVERIFY2(r.status == 0, qPrintable(r.err));
        const QStringList lines = r.out.split('\n', Qt::SkipEmptyParts);
        // Two non-empty lines, the command-line target first and the list's device second, as the
        // address checks below rely on.
        QCOMPARE(lines.size(), 2);
        const QJsonObject a = QJsonDocument::fromJson(lines[0].toUtf8()).object();
        QCOMPARE(a.value("address").toString(), Target(sim, known));
        QCOMPARE(a.value("codec").toString(), QString("h264"));
        QCOMPARE(a.value("width").toInt(), 350);
        QCOMPARE(a.value("height").toInt(), 200);
        QCOMPARE(a.value("frames").toInt(), expected.size());
        QCOMPARE(FocusValues(a), expected);

        const QJsonObject b = QJsonDocument::fromJson(lines[1].toUtf8()).object();
        QCOMPARE(b.value("address").toString(), Target(sim, other));
        QCOMPARE(b.value("width").toInt(), devsim::SubWidth);
        // The simulator's own stream has no fixed length, so three seconds only need to yield more
        // than 25 frames.
        QVERIFY(b.value("frames").toInt() > 25);
        QVERIFY(sim.log().entries("127.0.0.96").size() >= 2);
        // The device log's second entry is taken as the stream claim; it must name channel 0 and
        // the Extra1 stream type that --stream sub selects.
        const QString claim = sim.log().entries("127.0.0.96")[1].value("json").toString();
        QVERIFY2(claim.contains("\"Channel\" : 0, ") && claim.contains("\"Extra1\""),
                 qPrintable(claim));

        // The text form: one line per picture, the label as the window shows it and the value.
        const CliRun t = Cli({"focus", Target(sim, known), "--password", "pw", "--seconds", "3"});
        QCOMPARE(t.status, 0);
        const QStringList text = t.out.split('\n', Qt::SkipEmptyParts);
        // The text header is address, codec, size and frame count, followed by one line per
        // picture, hence the size of expected.size()+1.
        QCOMPARE(text[0], Target(sim, known) + ": h264, 350 x 200, " +
                              QString::number(expected.size()) + " frames");
        QCOMPARE(text.size(), expected.size() + 1);
        // For a value v, the first number is v*5/10 in integer arithmetic, and v then appears
        // three times; v = 123 gives "  1: 61 . . . 123 . . . [123]  (123)".
        QCOMPARE(text[1], QString("  1: %1 . . . %2 . . . [%2]  (%2)")
                              .arg(expected[0] * 5 / 10)
                              .arg(expected[0]));
    }

    // The window's video thread and the tool run the same pipeline: wherever the window
    // measures (every fifth picture, as each session starts), its value is the tool's value
    // of that picture.
    void windowAndToolMeasureTheSamePictures() {
        devsim::Simulator sim;
        const int d = AddDevice(sim, "camera,ip=127.0.0.99,tcp=0,videofile=" + knownFile);
        VERIFY_STARTS(sim);
        // With Sobel set, the thread measures focus and emits focusSample; the flag is shared with
        // the thread through the pointer.
        auto shared = std::make_shared<VideoShared>();
        shared->Sobel = true;
        VideoTSyncThread t;
        AimVideoThread(t, sim, d, shared);
        QList<QPair<qint64, int>> window; // queued to this thread
        connect(&t, &VideoTSyncThread::focusSample, this,
                [&window](qint64 picture, int value) { window << qMakePair(picture, value); });
        t.start();
        // Integer division: 23 pictures would give 4 samples, for pictures 5, 10, 15 and 20.
        QTRY_COMPARE_WITH_TIMEOUT(window.size(), expected.size() / 5, 10000);
        t.requestInterruption();
        QVERIFY(t.wait(5000));

        const CliRun r = Cli({"focus", Target(sim, d), "--seconds", "3", "--format", "json"});
        QVERIFY2(r.status == 0, qPrintable(r.err));
        const QList<int> tool = FocusValues(QJsonDocument::fromJson(r.out.toUtf8()).object());
        QCOMPARE(tool, expected);
        for (const auto& [picture, value] : std::as_const(window)) {
            QCOMPARE(picture % 5, 0);
            // Picture numbers start at 1, so picture 5 is tool index 4. value() returns -1 out of
            // range, so a picture the tool never measured fails the compare instead of reading
            // past the list.
            QCOMPARE(value, tool.value(picture - 1, -1));
        }
    }

    // A picture that arrived only in part is never measured: not when the device breaks
    // the connection in its middle, not when the seconds run out while it is awaited.
    void cutPictureGivesNoValue_data() {
        QTest::addColumn<QString>("faults");
        QTest::addColumn<int>("status");
        // Both rows cut at picture 20. With the added drop the run ends in failure (status 1);
        // with the cut alone the two seconds expire and the run ends normally (status 0).
        QTest::newRow("connection closed in a picture") << "stream-cut=20,stream-drop=20" << 1;
        QTest::newRow("seconds run out in a picture") << "stream-cut=20" << 0;
    }

    void cutPictureGivesNoValue() {
        QFETCH(QString, faults);
        QFETCH(int, status);
        devsim::Simulator sim;
        const int d = AddDevice(sim, "camera,ip=127.0.0.100,tcp=0,videofile=" + knownFile);
        VERIFY_STARTS(sim);
        sim.device(d).setFaults(FaultsOf(faults));
        const CliRun r = Cli({"focus", Target(sim, d), "--seconds", "2", "--format", "json"});
        QVERIFY2(r.status == status, qPrintable(r.err));
        const QJsonObject o = QJsonDocument::fromJson(r.out.toUtf8()).object();
        // In either case only the 20 whole pictures before the cut are counted, and their values
        // are expected's first 20.
        QCOMPARE(o.value("frames").toInt(), 20);
        QCOMPARE(FocusValues(o), expected.mid(0, 20));
    }

    // --watch with its output not on a terminal: one JSON line per picture with the
    // assistant's figures; the region is measured alone, in the watch as in the audit.
    void focusWatchPrintsJsonLinesAndMeasuresTheRegion() {
        devsim::Simulator sim;
        const int d = AddDevice(sim, "camera,ip=127.0.0.101,tcp=0,videofile=" + knownFile);
        VERIFY_STARTS(sim);
        // Guards the test itself: if the two lists were equal, a tool that ignored --region would
        // still pass.
        QVERIFY(expectedRegion != expected);
        for (const bool region : {false, true}) {
            QStringList args = {"focus", "--watch", Target(sim, d), "--seconds", "3"};
            if (region)
                args << "--region"
                     << "10,20,100,60";
            const CliRun r = Cli(args);
            QVERIFY2(r.status == 0, qPrintable(r.err));
            const QList<int>& want = region ? expectedRegion : expected;
            const QStringList lines = r.out.split('\n', Qt::SkipEmptyParts);
            QCOMPARE(lines.size(), want.size());
            int best = 0;
            qint64 lastMs = -1;
            for (qsizetype i = 0; i < lines.size(); ++i) {
                const QJsonObject o = QJsonDocument::fromJson(lines[i].toUtf8()).object();
                QCOMPARE(o.value("picture").toInt(), i + 1);
                QCOMPARE(o.value("focus").toInt(), want[i]);
                // ms must never decrease; lastMs starts at -1, so a first ms of 0 passes.
                QVERIFY(o.value("ms").toInteger() >= lastMs);
                lastMs = o.value("ms").toInteger();
                // best is the running maximum of the wanted values up to this picture.
                best = qMax(best, want[i]);
                const int peak = o.value("peak").toInt();
                QVERIFY(peak > 0 && peak <= best);
                // share is the value as an integer percentage of peak; a value of 300 with peak
                // 400 gives 75.
                QCOMPARE(o.value("share").toInt(), want[i] * 100 / peak);
                QVERIFY(o.value("tooFar").isBool());
            }
        }
        // The same region without --watch must give the same values, so the region is measured
        // alike in both modes.
        const CliRun audit = Cli({"focus", Target(sim, d), "--seconds", "3", "--region",
                                  "10,20,100,60", "--format", "json"});
        QVERIFY2(audit.status == 0, qPrintable(audit.err));
        QCOMPARE(FocusValues(QJsonDocument::fromJson(audit.out.toUtf8()).object()), expectedRegion);

        // Usage errors: a bad region, a watch of no device or of two.
        for (const char* bad : {"1,2,3", "a,b,c,d", "0,0,0,10", "-1,0,5,5", "1,2,3,4,5"})
            QCOMPARE(Cli({"focus", Target(sim, d), "--region", bad}).status, 2);
        QCOMPARE(Cli({"focus", "--watch"}).status, 2);
        QCOMPARE(Cli({"focus", "--watch", Target(sim, d), Target(sim, d)}).status, 2);
    }

    void focusReportsADeviceItCannotWatch() {
        devsim::Simulator sim;
        const int d = AddDevice(sim, "camera,ip=127.0.0.97,tcp=0,pass=pw");
        VERIFY_STARTS(sim);
        const CliRun r = Cli(
            {"focus", Target(sim, d), "--password", "bad", "--seconds", "1", "--format", "json"});
        QCOMPARE(r.status, 1);
        QVERIFY2(r.err.contains("Login error"), qPrintable(r.err));
        // Even after a failed login, stdout still carries a JSON result, with 0 frames.
        QCOMPARE(QJsonDocument::fromJson(r.out.toUtf8()).object().value("frames").toInt(), 0);
        // An unknown stream name is a usage error, status 2, like the other argument errors.
        QCOMPARE(Cli({"focus", Target(sim, d), "--stream", "third"}).status, 2);

        // A stream that never decodes: no picture is a failure, named with the device.
        const QString junk = dir.filePath("junk.h264");
        QFile f(junk);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // 64 KiB of one repeated byte, from which no picture can decode.
        f.write(QByteArray(64 * 1024, '\x5a'));
        f.close();
        devsim::Simulator other;
        const int g = AddDevice(other, "camera,ip=127.0.0.98,tcp=0,videofile=" + junk);
        VERIFY_STARTS(other);
        const CliRun none = Cli({"focus", Target(other, g), "--seconds", "1"});
        QCOMPARE(none.status, 1);
        // The message names the tool, the device's target and the --seconds value.
        QVERIFY2(none.err.contains("torvin-lq-cli focus: " + Target(other, g) +
                                   ": no picture decoded in 1 s of video\n"),
                 qPrintable(none.err));
        QCOMPARE(Cli({"focus"}).status, 2);
    }

    void snapshotSavesTheDevicesJpegAsSent() {
        devsim::Simulator sim;
        const int d = AddDevice(sim, "nvr4,ip=127.0.0.98,tcp=0,pass=pw");
        VERIFY_STARTS(sim);
        const QString file = dir.filePath("snap.jpg");
        const CliRun r =
            Cli({"snapshot", Target(sim, d), file, "--password", "pw", "--channel", "3"});
        QVERIFY2(r.status == 0, qPrintable(r.err));
        QFile saved(file);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        QString error;
        // The saved file must equal, byte for byte, the JPEG the simulator makes for channel index
        // 2 at main-stream size.
        QCOMPARE(saved.readAll(), devsim::SnapshotJpeg(devsim::MainWidth, devsim::MainHeight,
                                                       devsim::SnapshotPicture(2), &error));
        QVERIFY(sim.log()
                    .entries("127.0.0.98")
                    .last()
                    .value("json")
                    .toString()
                    .contains("\"OPSNAP\" : { \"Channel\" : 2 }"));

        // A channel the device does not have: its refusal, and no file.
        const CliRun refused = Cli({"snapshot", Target(sim, d), dir.filePath("none.jpg"),
                                    "--password", "pw", "--channel", "9"});
        QCOMPARE(refused.status, 1);
        // A refusal gives status 1 with the text for the device's code, and the output file is
        // never created.
        QVERIFY2(refused.err.contains(RetText(607)), qPrintable(refused.err));
        QVERIFY(!QFile::exists(dir.filePath("none.jpg")));
    }

    // The decoder and drawing libraries are opened only by picture work: the loader's own
    // record of the files it opens shows them, or not.
    void mediaLibrariesOpenOnlyForPictureWork_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<bool>("opens");
        QTest::newRow("--version") << QStringList{"--version"} << false;
        // "@" stands in for the device's target and is replaced in the test body, because the data
        // rows exist before the simulator starts.
        QTest::newRow("get") << QStringList{"get", "@", "NetWork.NetCommon", "--password", "pw"}
                             << false;
        QTest::newRow("focus") << QStringList{"focus", "@", "--password", "pw", "--seconds", "3"}
                               << true;
    }
    void mediaLibrariesOpenOnlyForPictureWork() {
        QFETCH(QStringList, args);
        QFETCH(bool, opens);
        devsim::Simulator sim;
        const int d = AddDevice(sim, "camera,ip=127.0.0.99,tcp=0,pass=pw");
        VERIFY_STARTS(sim);
        args.replaceInStrings(QRegularExpression("^@$"), Target(sim, d));
        // LD_DEBUG=files makes the dynamic loader write each library it opens to stderr.
        const CliRun r = CliWith(args, {"LD_DEBUG=files"});
        // Only the tail of stderr is printed, because the loader's record is long.
        QVERIFY2(r.status == 0, qPrintable(r.err.right(2000)));
        // Ensures the loader's record exists, so that the false rows cannot pass merely because
        // nothing was recorded.
        QVERIFY2(r.err.contains("file=libQt6Core"), "the loader's record is missing");
        QCOMPARE(r.err.contains("file=libavcodec.so"), opens);
        QCOMPARE(r.err.contains("file=libSDL2"), opens);
    }
};

QTEST_GUILESS_MAIN(TestMediaCli)
#include "tst_media_cli.moc"
