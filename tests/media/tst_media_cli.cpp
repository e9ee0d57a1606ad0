// torvin-lq-cli snapshot and focus against simulated devices.
#include "CliRun.h"
#include "DevsimTestSupport.h"
#include "FocusReference.h"
#include "MediaSource.h"
#include "Simulator.h"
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

} // namespace

class TestMediaCli : public QObject {
    Q_OBJECT
    QTemporaryDir dir;

private slots:
    void initTestCase() { QuietMediaLog(); }

    void focusPrintsTheDefinitionsValueOfEveryFrame() {
        // A known H.264 file (350 pixels wide: the decoder's lines are padded).
        QString error;
        const auto stream = devsim::SyntheticStream("h264", 350, 200, &error);
        QVERIFY2(stream, qPrintable(error));
        const QString file = dir.filePath("known.h264");
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        for (const QByteArray& p : stream->pictures)
            f.write(p);
        f.close();

        // What the plain definition gives on the decoder's own pictures of that file.
        QList<int> expected;
        VideoDecoder decoder;
        decoder.Open();
        const auto measure = [&](const AVFrame* p, int) {
            expected << FocusReference(p->data[0], p->linesize[0], p->height).value;
        };
        QFile in(file);
        QVERIFY(in.open(QIODevice::ReadOnly));
        const QByteArray bytes = in.readAll();
        decoder.Feed(bytes.constData(), bytes.size(), measure);
        decoder.Flush(measure);
        QCOMPARE(expected.size(), stream->pictures.size());

        devsim::Simulator sim;
        const int known = AddDevice(sim, "camera,ip=127.0.0.95,tcp=0,pass=pw,videofile=" + file);
        const int other = AddDevice(sim, "nvr4,ip=127.0.0.96,tcp=0,pass=pw");
        VERIFY_STARTS(sim);
        QVERIFY(devsim::SyntheticStream("h264", devsim::SubWidth, devsim::SubHeight, &error));
        // The second device comes from a device list file.
        DeviceRow row;
        row.ip = sim.device(other).address().toString();
        row.port = QString::number(sim.device(other).tcpPort());
        QVERIFY_THROWS_NO_EXCEPTION(ListFile::Write(dir.filePath("list.csv"), {row}));

        const CliRun r =
            Cli({"focus", Target(sim, known), "--list", dir.filePath("list.csv"), "--password",
                 "pw", "--seconds", "3", "--format", "json", "--stream", "sub"});
        QVERIFY2(r.status == 0, qPrintable(r.err));
        const QStringList lines = r.out.split('\n', Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 2);
        const QJsonObject a = QJsonDocument::fromJson(lines[0].toUtf8()).object();
        QCOMPARE(a.value("address").toString(), Target(sim, known));
        QCOMPARE(a.value("codec").toString(), QString("h264"));
        QCOMPARE(a.value("width").toInt(), 350);
        QCOMPARE(a.value("height").toInt(), 200);
        QCOMPARE(a.value("frames").toInt(), expected.size());
        QList<int> got;
        for (const QJsonValue& v : a.value("focus").toArray())
            got << v.toInt();
        QCOMPARE(got, expected);

        const QJsonObject b = QJsonDocument::fromJson(lines[1].toUtf8()).object();
        QCOMPARE(b.value("address").toString(), Target(sim, other));
        QCOMPARE(b.value("width").toInt(), devsim::SubWidth);
        QVERIFY(b.value("frames").toInt() > 25);
        QVERIFY(sim.log().entries("127.0.0.96").size() >= 2);
        const QString claim = sim.log().entries("127.0.0.96")[1].value("json").toString();
        QVERIFY2(claim.contains("\"Channel\" : 0, ") && claim.contains("\"Extra1\""),
                 qPrintable(claim));

        // The text form: one line per picture, the label as the window shows it and the value.
        const CliRun t = Cli({"focus", Target(sim, known), "--password", "pw", "--seconds", "3"});
        QCOMPARE(t.status, 0);
        const QStringList text = t.out.split('\n', Qt::SkipEmptyParts);
        QCOMPARE(text[0], Target(sim, known) + ": h264, 350 x 200, " +
                              QString::number(expected.size()) + " frames");
        QCOMPARE(text.size(), expected.size() + 1);
        QCOMPARE(text[1], QString("  1: %1 . . . %2 . . . [%2]  (%2)")
                              .arg(expected[0] * 5 / 10)
                              .arg(expected[0]));
    }

    void focusReportsADeviceItCannotWatch() {
        devsim::Simulator sim;
        const int d = AddDevice(sim, "camera,ip=127.0.0.97,tcp=0,pass=pw");
        VERIFY_STARTS(sim);
        const CliRun r = Cli(
            {"focus", Target(sim, d), "--password", "bad", "--seconds", "1", "--format", "json"});
        QCOMPARE(r.status, 1);
        QVERIFY2(r.err.contains("Login error"), qPrintable(r.err));
        QCOMPARE(QJsonDocument::fromJson(r.out.toUtf8()).object().value("frames").toInt(), 0);
        QCOMPARE(Cli({"focus", Target(sim, d), "--stream", "third"}).status, 2);

        // A stream that never decodes: no picture is a failure, named with the device.
        const QString junk = dir.filePath("junk.h264");
        QFile f(junk);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(64 * 1024, '\x5a'));
        f.close();
        devsim::Simulator other;
        const int g = AddDevice(other, "camera,ip=127.0.0.98,tcp=0,videofile=" + junk);
        VERIFY_STARTS(other);
        const CliRun none = Cli({"focus", Target(other, g), "--seconds", "1"});
        QCOMPARE(none.status, 1);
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
        QVERIFY2(refused.err.contains(RetText(607)), qPrintable(refused.err));
        QVERIFY(!QFile::exists(dir.filePath("none.jpg")));
    }

    // The decoder and drawing libraries are opened only by picture work: the loader's own
    // record of the files it opens shows them, or not.
    void mediaLibrariesOpenOnlyForPictureWork_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<bool>("opens");
        QTest::newRow("--version") << QStringList{"--version"} << false;
        QTest::newRow("get") << QStringList{"get", "@", "NetWork.NetCommon", "--password", "pw"}
                             << false;
        QTest::newRow("focus") << QStringList{"focus", "@", "--password", "pw", "--seconds", "1"}
                               << true;
    }
    void mediaLibrariesOpenOnlyForPictureWork() {
        QFETCH(QStringList, args);
        QFETCH(bool, opens);
        devsim::Simulator sim;
        const int d = AddDevice(sim, "camera,ip=127.0.0.99,tcp=0,pass=pw");
        VERIFY_STARTS(sim);
        args.replaceInStrings(QRegularExpression("^@$"), Target(sim, d));
        const CliRun r = CliWith(args, {"LD_DEBUG=files"});
        QVERIFY2(r.status == 0, qPrintable(r.err.right(2000)));
        QVERIFY2(r.err.contains("file=libQt6Core"), "the loader's record is missing");
        QCOMPARE(r.err.contains("file=libavcodec.so"), opens);
        QCOMPARE(r.err.contains("file=libSDL2"), opens);
    }
};

QTEST_GUILESS_MAIN(TestMediaCli)
#include "tst_media_cli.moc"
