// The media library on its own: the focus measure against its plain definition, the codec
// rule of the decoder, the live-video connection, the photo encoder, the statistics and
// the zoom geometry.
#include "DevsimTestSupport.h"
#include "FocusReference.h"
#include "LoopbackPeer.h"
#include "MediaSource.h"
#include "VideoThreadTarget.h"
#include "media/FocusAssistant.h"
#include "media/FocusMeasure.h"
#include "media/JpegPhoto.h"
#include "media/MonitorConnection.h"
#include "media/VideoDecoder.h"
#include "media/VideoShared.h"
#include "media/VideoTSyncThread.h"
#include "media/ZoomPan.h"
#include "protocol/Errors.h"
#include "protocol/PasswordHash.h"

#include <QImage>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

extern "C" {
#include <libavutil/frame.h>
}

namespace {

// A luma plane stored row by row, lineSize bytes to a row; MakePlane fills every column, so here
// lineSize is also the width the measure sees.
struct Plane {
    int lineSize = 0;
    int height = 0;
    std::vector<uint8_t> bytes;
};

// Calls value once per sample, row by row and left to right within a row; with the random pattern
// this order fixes which generator output lands where, so one seed always gives the same plane.
Plane MakePlane(int lineSize, int height, const std::function<uint8_t(int x, int y)>& value) {
    // The size_t cast makes the product 64-bit before it is used as the byte count; for 1984 x
    // 1080 it is 2142720.
    Plane p{lineSize, height, std::vector<uint8_t>(size_t(lineSize) * height)};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < lineSize; ++x)
            p.bytes[size_t(y) * lineSize + x] = value(x, y);
    return p;
}

// Each of the four choices, the automatic one included, is checked against the same reference with
// the same work buffer, so any kernel that differs fails on its own row.
const QList<FocusKernel> AllKernels = {FocusKernel::Scalar, FocusKernel::Sse2, FocusKernel::Avx2,
                                       FocusKernel::Auto};

// Every edge byte and the result of each kernel equal the plain definition's.
void CompareWithReference(const uint8_t* luma, int lineSize, int height, FocusWork& work) {
    // The reference is computed once; every kernel then runs on the same input and reuses the same
    // work, so stale edge bytes left by an earlier kernel would show up in the edges comparison.
    const FocusReferenceResult ref = FocusReference(luma, lineSize, height);
    for (FocusKernel k : AllKernels) {
        const int value = FocusMeasure(luma, lineSize, height, work, k);
        QCOMPARE(value, ref.value);
        // The message names the kernel, which matters because all four run inside one test row.
        QVERIFY2(work.edges == ref.bytes, FocusKernelName(k));
    }
}

// The pictures of an encoded stream, decoded, with the number of failed packets.
struct Decoded {
    // Clones made in Decode and owned by this struct; the destructor frees them.
    QList<AVFrame*> pictures;
    QString codec;
    // How many times the decoder changed codec, read once after Flush.
    int switches = 0;
    // Packets the decoder refused, read once after Flush.
    int failed = 0;
    // av_frame_free takes the pointer's address and frees the frame; the list is not touched
    // afterwards, so clearing the loop copy is enough.
    ~Decoded() {
        for (AVFrame* f : pictures)
            av_frame_free(&f);
    }
};

// Opens a decoder, feeds each packet in stream order and then flushes, collecting every picture
// that comes out together with the codec name and both counters.
void Decode(const QList<QByteArray>& stream, Decoded& out) {
    VideoDecoder d;
    d.Open();
    // The frame handed to the callback belongs to the decoder, so it is cloned to outlive the
    // call; the second callback argument is ignored.
    const auto keep = [&](const AVFrame* p, int) { out.pictures << av_frame_clone(p); };
    for (const QByteArray& picture : stream)
        d.Feed(picture.constData(), picture.size(), keep);
    // Pictures the decoder still holds only come out on Flush; without it the counts compared
    // against the stream's packet count come up short.
    d.Flush(keep);
    out.codec = d.CodecName();
    out.switches = d.Switches();
    out.failed = d.FailedPackets();
}

// qFatal ends the whole test run at once when the simulator cannot build the stream, because no
// later check could mean anything without it.
std::shared_ptr<const devsim::EncodedStream> Stream(const char* codec, int w, int h) {
    QString error;
    auto s = devsim::SyntheticStream(codec, w, h, &error);
    if (!s)
        qFatal("no %s stream: %s", codec, qPrintable(error));
    return s;
}

// A P picture whose slice header is overwritten: the decoder refuses it.
QByteArray Garbled(QByteArray picture) {
    // Finds the first three-byte start code; the byte right after it is kept, and up to twelve
    // bytes after that are set to 0xFF.
    const qsizetype start = picture.indexOf(QByteArray("\x00\x00\x01", 3));
    // The size bound keeps the overwrite inside packets shorter than 16 bytes past the start code.
    for (qsizetype i = start + 4; i < start + 16 && i < picture.size(); ++i)
        picture[i] = char(0xFF);
    return picture;
}

} // namespace

// Each private slot is a test; a slot ending in _data fills the table that the same-named test
// reads with QFETCH, and the test runs once per row.
class TestMedia : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QuietMediaLog(); }

    void focusMeasureEqualsItsDefinition_data() {
        QTest::addColumn<int>("lineSize");
        QTest::addColumn<int>("height");
        QTest::addColumn<QString>("pattern");
        // Widths around the vector block sizes, a padded 1080p line, planes too small to
        // have an inner sample.
        for (const QSize s : {QSize(1984, 1080), QSize(67, 9), QSize(34, 5), QSize(33, 4),
                              QSize(18, 3), QSize(17, 17), QSize(3, 3), QSize(2, 8), QSize(1, 1)})
            QTest::addRow("random %dx%d", s.width(), s.height())
                << s.width() << s.height() << "random";
        QTest::newRow("flat grey") << 97 << 31 << "flat";
        QTest::newRow("checkerboard 1 px, magnitudes capped") << 130 << 20 << "checker1";
        QTest::newRow("checkerboard 8 px") << 200 << 40 << "checker8";
        QTest::newRow("vertical stripes") << 96 << 12 << "stripes";
        QTest::newRow("diagonal ramp") << 257 << 33 << "ramp";
    }

    // Runs the reference comparison on one generated plane per row; a flat plane must also measure
    // exactly 0.
    void focusMeasureEqualsItsDefinition() {
        QFETCH(int, lineSize);
        QFETCH(int, height);
        QFETCH(QString, pattern);
        // The seed depends on the size, so each random row differs from the others yet repeats
        // from run to run; for 67 x 9 it is 67 * 7919 + 9 = 530582.
        QRandomGenerator rng(lineSize * 7919 + height);
        // Picks the sample from the row's pattern name; any name not matched below falls through
        // to the ramp.
        const Plane p = MakePlane(lineSize, height, [&](int x, int y) -> uint8_t {
            if (pattern == "random")
                return uint8_t(rng.bounded(256));
            if (pattern == "flat")
                return 128;
            if (pattern == "checker1")
                return (x + y) % 2 ? 255 : 0;
            if (pattern == "checker8")
                return (x / 8 + y / 8) % 2 ? 220 : 30;
            if (pattern == "stripes")
                return x % 6 < 3 ? 200 : 50;
            // The ramp wraps through the uint8_t cast: x = 250, y = 5 gives 265, stored as 9.
            return uint8_t(x + 3 * y);
        });
        FocusWork work;
        CompareWithReference(p.bytes.data(), lineSize, height, work);
        // A plane with no edges must give 0, here through the call without an explicit kernel.
        if (pattern == "flat")
            QCOMPARE(FocusMeasure(p.bytes.data(), lineSize, height, work), 0);
    }

    void focusMeasureOnDecodedPicturesWithPaddedLines() {
        // 350 pixels wide: the decoder's lines are longer than the picture.
        Decoded d;
        // The decoded plane's line size is passed as its width, so both the measure and the
        // reference also cover the padding columns.
        Decode(Stream("h264", 350, 200)->pictures, d);
        QVERIFY(d.pictures.size() >= 40);
        FocusWork work;
        for (const AVFrame* f : std::as_const(d.pictures).mid(0, 12)) {
            // Guards the premise of the test: if the lines stopped being padded, this test would
            // only repeat the plain ones.
            QVERIFY(f->linesize[0] > f->width);
            CompareWithReference(f->data[0], f->linesize[0], f->height, work);
        }
    }

    // The measure over a region of a decoded picture (padded lines) is the plain definition
    // over a plane that holds just the region's samples.
    void regionMeasureEqualsTheDefinitionOverTheRegion_data() {
        QTest::addColumn<QRect>("region");
        QTest::addColumn<QRect>("clipped");
        QTest::newRow("whole picture") << QRect(0, 0, 350, 200) << QRect(0, 0, 350, 200);
        QTest::newRow("no region: whole picture") << QRect() << QRect(0, 0, 350, 200);
        QTest::newRow("top left corner") << QRect(0, 0, 64, 48) << QRect(0, 0, 64, 48);
        QTest::newRow("bottom right corner") << QRect(286, 152, 64, 48) << QRect(286, 152, 64, 48);
        QTest::newRow("odd size, odd place") << QRect(101, 57, 33, 17) << QRect(101, 57, 33, 17);
        QTest::newRow("odd width past a vector block") << QRect(3, 9, 67, 5) << QRect(3, 9, 67, 5);
        QTest::newRow("clipped at the right and bottom")
            << QRect(330, 190, 64, 64) << QRect(330, 190, 20, 10);
        QTest::newRow("clipped at the left and top")
            << QRect(-10, -20, 50, 40) << QRect(0, 0, 40, 20);
        QTest::newRow("3 x 3: one inner sample") << QRect(200, 100, 3, 3) << QRect(200, 100, 3, 3);
        QTest::newRow("2 wide: no inner sample") << QRect(10, 10, 2, 30) << QRect(10, 10, 2, 30);
        QTest::newRow("outside the picture") << QRect(400, 10, 20, 20) << QRect(350, 10, 0, 20);
    }

    // Clips the region, copies just its samples into a tight plane, and requires every kernel
    // working on the padded picture to match the reference over that copy.
    void regionMeasureEqualsTheDefinitionOverTheRegion() {
        QFETCH(QRect, region);
        QFETCH(QRect, clipped);
        // Static, so the stream is decoded once for all rows and freed at program exit.
        static Decoded d;
        if (d.pictures.isEmpty())
            Decode(Stream("h264", 350, 200)->pictures, d);
        // value returns null when the list is shorter than 18 pictures, which the next check
        // catches instead of crashing.
        const AVFrame* f = d.pictures.value(17);
        QVERIFY(f && f->linesize[0] > f->width);
        const FocusRegion r{region.x(), region.y(), region.width(), region.height()};
        // The clipped rectangle must match the row: (330, 190, 64, 64) on 350 x 200 keeps 350 -
        // 330 = 20 by 200 - 190 = 10, and an empty QRect becomes the whole picture.
        const FocusRegion c = ClipFocusRegion(r, f->width, f->height);
        QCOMPARE(QRect(c.x, c.y, c.width, c.height), clipped);
        // The tight copy has no padding and no samples outside the region, so the reference cannot
        // see neighbours the region measure must ignore.
        std::vector<uint8_t> plane(size_t(c.width) * c.height);
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x)
                plane[size_t(y) * c.width + x] = f->data[0][(c.y + y) * f->linesize[0] + c.x + x];
        const FocusReferenceResult ref = FocusReference(plane.data(), c.width, c.height);
        FocusWork work;
        for (FocusKernel k : AllKernels) {
            // The region measure gets the unclipped r and must clip it the same way by itself to
            // match.
            QCOMPARE(
                FocusMeasureRegion(f->data[0], f->linesize[0], f->width, f->height, r, work, k),
                ref.value);
            QVERIFY2(work.edges == ref.bytes, FocusKernelName(k));
        }
        // Only regions of at least 5 x 5 must measure above 0; the smaller rows are not required
        // to.
        if (clipped.width() >= 5 && clipped.height() >= 5)
            QVERIFY(ref.value > 0); // the picture has edges everywhere
    }

    // The assistant on scripted values: '!' where "turned too far" shows after a value.
    void focusAssistantPeakAndTurnedTooFar_data() {
        QTest::addColumn<QList<int>>("values");
        // Index of the value before which ResetPeak runs.
        QTest::addColumn<int>("resetBefore"); // -1: no reset
        // One character per value: '!' when TurnedTooFar holds right after that Take, '.'
        // otherwise.
        QTest::addColumn<QString>("signs");
        QTest::addColumn<int>("peak");
        QTest::newRow("rise, peak, fall")
            << QList<int>{20, 30, 40, 50, 60, 70, 80, 80, 79, 70, 60, 50, 40, 30} << -1
            << "............!!" << 80;
        QTest::newRow("noise at the peak")
            << QList<int>{50, 60, 70, 80, 78, 81, 79, 80, 77, 82, 78, 80, 79, 81, 78, 80} << -1
            << "................" << 80;
        QTest::newRow("two bad pictures in a row")
            << QList<int>{60, 70, 80, 80, 80, 20, 25, 80, 80, 80, 80} << -1 << "..........." << 80;
        QTest::newRow("one lucky picture sets no peak")
            << QList<int>{60, 70, 80, 80, 80, 200, 80, 74, 80, 78, 80, 79} << -1 << "............"
            << 80;
        QTest::newRow("fall, then turned back")
            << QList<int>{40, 60, 80, 80, 80, 60, 55, 50, 50, 50, 70, 80, 80, 80} << -1
            << "........!!!!.." << 80;
        QTest::newRow("between the margins the sign holds")
            << QList<int>{80, 80, 80, 80, 60, 60, 60, 60, 75, 75, 75, 75} << -1 << ".......!!!!!"
            << 80;
        QTest::newRow("the wrong way from the start")
            << QList<int>{80, 80, 70, 60, 50, 40, 30} << -1 << ".....!!" << 80;
        QTest::newRow("small values: a fall of 2 is noise")
            << QList<int>{1, 2, 3, 3, 3, 2, 2, 2, 2, 1, 1, 1, 1, 1} << -1 << ".............." << 3;
        QTest::newRow("flat grey") << QList<int>{0, 0, 0, 0, 0, 0} << -1 << "......" << 0;
        QTest::newRow("a reset takes the sign away and the peak anew")
            << QList<int>{40, 60, 80, 80, 80, 60, 55, 50, 50, 50, 50, 50, 50} << 9
            << "........!...." << 50;
    }

    // Feeds the values 200 ms apart, records the sign after each one, then checks the peak, the
    // last value and the share.
    void focusAssistantPeakAndTurnedTooFar() {
        QFETCH(QList<int>, values);
        QFETCH(int, resetBefore);
        QFETCH(QString, signs);
        QFETCH(int, peak);
        FocusAssistant a;
        QString got;
        for (qsizetype i = 0; i < values.size(); ++i) {
            if (i == resetBefore)
                a.ResetPeak();
            a.Take(i * 200, values[i]);
            got += a.TurnedTooFar() ? '!' : '.';
        }
        QCOMPARE(got, signs);
        QCOMPARE(a.Peak(), peak);
        QCOMPARE(a.Value(), values.last());
        // The share is the last value against the peak in whole percent, e.g. 30 * 100 / 80 = 37
        // for the first row; a peak of 0 gives 0.
        QCOMPARE(a.SharePercent(), peak ? int(values.last() * 100 / peak) : 0);
    }

    // One value per second from 0 to 40: 41 values taken, of which only the last 30 seconds, 10 s
    // through 40 s, stay in the trend.
    void focusAssistantTrendKeepsThirtySeconds() {
        FocusAssistant a;
        QVERIFY(!a.HasValue());
        for (int s = 0; s <= 40; ++s)
            a.Take(1000 * s, s);
        QCOMPARE(a.Trend().size(), size_t(31)); // 10 s .. 40 s
        QCOMPARE(a.Trend().front().value, 10);
        QCOMPARE(a.Trend().back().ms, 40000);
        QCOMPARE(a.SharePercent(), 102); // 40 against the smoothed peak 39
        a.ResetPeak();
        QCOMPARE(a.Peak(), 0);
        // ResetPeak clears only the peak; the trend keeps all 31 entries until Clear.
        QCOMPARE(a.Trend().size(), size_t(31));
        a.Clear();
        QVERIFY(!a.HasValue() && a.Trend().empty());
    }

    // The simulated focus sweep: the measure rises to the middle of the stream and falls
    // after it, so the assistant sees a peak and the lens turned past it.
    void focusSweepRisesToTheMiddleAndFalls() {
        QString error;
        const auto s =
            devsim::SyntheticStream("h264", devsim::SubWidth, devsim::SubHeight, &error, true);
        QVERIFY2(s, qPrintable(error));
        Decoded d;
        Decode(s->pictures, d);
        // Twelve seconds of pictures at the simulator's frame rate.
        QCOMPARE(d.pictures.size(), 12 * devsim::StreamFps);
        FocusWork work;
        // Measures picture i over its whole padded lines with the default kernel, reusing one work
        // buffer.
        const auto at = [&](qsizetype i) {
            const AVFrame* f = d.pictures[i];
            return FocusMeasure(f->data[0], f->linesize[0], f->height, work);
        };
        const qsizetype half = d.pictures.size() / 2;
        // Pictures 25, 50 and 100 away on either side of the middle must all measure lower than
        // the middle one.
        for (const qsizetype step : {25, 50, 100}) {
            QVERIFY2(at(half - step) < at(half), qPrintable(QString::number(step)));
            QVERIFY2(at(half + step) < at(half), qPrintable(QString::number(step)));
        }
        QVERIFY(at(0) < at(half - 100));
        FocusAssistant a;
        // Every fifth picture at i * 40 ms, so entries are 200 ms apart, as in the scripted
        // assistant test.
        for (qsizetype i = 0; i < d.pictures.size(); i += 5)
            a.Take(i * 40, at(i));
        QVERIFY(a.TurnedTooFar());
    }

    // A 640 x 48 measure first fills the work buffer; the 100 x 30 comparison that follows fails
    // if any of its bytes survive in the edges.
    void focusBufferReusedAfterASizeChange() {
        // A large measure first: a smaller one must not see any of its magnitudes.
        QRandomGenerator rng(5);
        // One generator feeds both planes, so the small plane's values follow on from the big
        // one's.
        const Plane big = MakePlane(640, 48, [&](int, int) { return uint8_t(rng.bounded(256)); });
        const Plane small = MakePlane(100, 30, [&](int, int) { return uint8_t(rng.bounded(256)); });
        FocusWork work;
        FocusMeasure(big.bytes.data(), big.lineSize, big.height, work);
        CompareWithReference(small.bytes.data(), small.lineSize, small.height, work);
    }

    // The decoder must end on HEVC after exactly one switch and still give one picture per packet.
    void h265StreamSwitchesAfterTheFirstFailure() {
        const auto s = Stream("h265", devsim::SubWidth, devsim::SubHeight);
        Decoded d;
        Decode(s->pictures, d);
        // "hevc" is FFmpeg's name for its H.265 decoder.
        QCOMPARE(d.codec, QString("hevc"));
        QCOMPARE(d.switches, 1);
        // From the start of the stream: the bytes the H.264 attempt used are not lost.
        QCOMPARE(d.pictures.size(), s->pictures.size());
        QCOMPARE(d.pictures.first()->width, devsim::SubWidth);
    }

    // One damaged packet must count as failed while the decoder stays on H.264 with no switch.
    void damagedPictureDoesNotSwitchAWorkingCodec() {
        QList<QByteArray> pictures = Stream("h264", devsim::SubWidth, devsim::SubHeight)->pictures;
        pictures[10] = Garbled(pictures[10]);
        Decoded d;
        Decode(pictures, d);
        QVERIFY2(d.failed >= 1, "the damaged picture did not fail to decode");
        QCOMPARE(d.codec, QString("h264"));
        QCOMPARE(d.switches, 0);
        // Every picture but the damaged one still comes out.
        QVERIFY2(d.pictures.size() >= pictures.size() - 1,
                 qPrintable(QString::number(d.pictures.size())));
    }

    // An H.264 stream followed by three copies of an H.265 stream, fed to one decoder.
    void decoderGivesUpACodecWhenPicturesKeepFailing() {
        // The camera's codec changed under a running decoder: H.264 pictures, then H.265.
        QList<QByteArray> stream = Stream("h264", devsim::SubWidth, devsim::SubHeight)->pictures;
        const auto h265 = Stream("h265", devsim::SubWidth, devsim::SubHeight)->pictures;
        for (int round = 0; round < 3; ++round)
            stream += h265;
        Decoded d;
        Decode(stream, d);
        QCOMPARE(d.codec, QString("hevc"));
        // More than 70 pictures must come out in all.
        QVERIFY(d.pictures.size() > 50 + 20);
    }

    // The scripted peer reads the login, claim and start requests, answering the first two, then
    // sends a packet with a bad header followed by a good one.
    void monitorConnectionSpeaksAndReadsPackets() {
        const QByteArray login = R"({ "Ret" : 100, "SessionID" : "0x0000000B" })";
        LoopbackPeer peer({LoopbackPeer::ReadRequest(),
                           LoopbackPeer::Send(LoopbackPeer::Reply(0xE9, 0x03, login)),
                           LoopbackPeer::ReadRequest(),
                           LoopbackPeer::Send(LoopbackPeer::Reply(0x86, 0x05, "{ \"Ret\" : 100 }")),
                           LoopbackPeer::ReadRequest(),
                           // A header that is not FF 01 is dropped with no payload read.
                           LoopbackPeer::Send(LoopbackPeer::Reply(0x84, 0x05, "", 0x00)),
                           LoopbackPeer::Send(LoopbackPeer::Reply(0x84, 0x05, "ABCDEFGH"))});
        MonitorConnection c;
        MonitorTarget t;
        t.host = "127.0.0.1";
        t.port = peer.port();
        t.user = "admin";
        t.passHash = PasswordHash("pw");
        t.streamType = "Extra1";
        t.channel = 2;
        c.Open(t);
        // The packet with the bad header comes back empty, and the good one after it is read in
        // full, so nothing of it was consumed by the dropped one.
        QCOMPARE(c.ReadPacket(), QByteArray());
        QCOMPARE(c.ReadPacket(), QByteArray("ABCDEFGH"));
        const QList<QByteArray> r = peer.requests();
        // Three requests in order: login, claim, start.
        QCOMPARE(r.size(), 3);
        QCOMPARE(r[1].mid(14, 2), QByteArray("\x85\x05"));
        QCOMPARE(
            r[1].mid(20),
            QByteArray("{ \"Name\" : \"OPMonitor\", \"OPMonitor\" : { \"Action\" : \"Claim\", "
                       "\"Parameter\" : "
                       "{ \"Channel\" : 2, \"CombinMode\" : \"NONE\", \"StreamType\" : \"Extra1\", "
                       "\"TransMode\" : \"TCP\" } }, \"SessionID\" : \"0x0000000B\" }"));
        QCOMPARE(r[2].mid(14, 2), QByteArray("\x82\x05"));
        QVERIFY(r[2].contains("\"Action\" : \"Start\""));
        // Bytes 4 to 7 of the start request hold the login reply's session id 0x0000000B, least
        // significant byte first.
        QCOMPARE(r[2].mid(4, 4), QByteArray("\x0B\x00\x00\x00", 4));
    }

    void monitorConnectionFailures_data() {
        QTest::addColumn<QString>("device");
        QTest::addColumn<QString>("faults");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("error");
        QTest::newRow("wrong password") << "camera,ip=127.0.0.91,tcp=0,pass=pw"
                                        << ""
                                        << "nope"
                                        << "Login error";
        QTest::newRow("claim refused") << "camera,ip=127.0.0.92,tcp=0,pass=pw"
                                       << "refuse=OPMonitor:607"
                                       << "pw"
                                       << "Claim error";
        QTest::newRow("no device") << ""
                                   << ""
                                   << "pw"
                                   << "Нет подключения";
    }

    // Opening must throw MessageError with the row's text; any other exception type escapes and
    // fails the test.
    void monitorConnectionFailures() {
        QFETCH(QString, device);
        QFETCH(QString, faults);
        QFETCH(QString, password);
        QFETCH(QString, error);
        devsim::Simulator sim;
        MonitorTarget t;
        t.host = "127.0.0.93";
        // Only the "no device" row keeps this host, port and 500 ms timeout; with a device both
        // are replaced by the simulator's address.
        t.port = 9; // nothing listens there
        t.connectTimeout = 500;
        if (!device.isEmpty()) {
            const int d = AddDevice(sim, device);
            sim.device(d).setFaults(FaultsOf(faults));
            VERIFY_STARTS(sim);
            t.host = sim.device(d).address().toString();
            t.port = sim.device(d).tcpPort();
        }
        t.user = "admin";
        t.passHash = PasswordHash(password);
        MonitorConnection c;
        try {
            c.Open(t);
            // Reached only when Open returned without throwing.
            QFAIL("opened");
        } catch (const MessageError& e) {
            QCOMPARE(e.message(), error);
        }
    }

    // Encodes picture 5 to JPEG, checks its size and contrast, then saves it once into a real
    // folder and once into a missing one.
    void photoIsAJpegOfThePicture() {
        Decoded d;
        Decode(Stream("h264", 350, 200)->pictures, d);
        QVERIFY(!d.pictures.isEmpty());
        QByteArray jpeg;
        QVERIFY_THROWS_NO_EXCEPTION(jpeg = EncodeJpeg(d.pictures[5]));
        QVERIFY(!jpeg.isEmpty());
        const QImage img = QImage::fromData(jpeg, "JPEG");
        QCOMPARE(img.size(), QSize(350, 200));
        // The checkerboard's dark and light squares survive: the photo is sharp.
        const int light = qGray(img.pixel(24, 24));
        const int dark = qGray(img.pixel(24 + 48, 24));
        // Two pixels 48 columns apart must differ by more than 80 grey levels in the decoded JPEG.
        QVERIFY2(qAbs(light - dark) > 80, qPrintable(QString("%1 %2").arg(light).arg(dark)));

        QTemporaryDir dir;
        QVERIFY_THROWS_NO_EXCEPTION(SaveFrameJpeg(d.pictures[5], dir.filePath("p.jpg")));
        QString error;
        try {
            SaveFrameJpeg(d.pictures[5], dir.filePath("no/such/folder/p.jpg"));
        } catch (const FileError& e) {
            error = e.message();
            QCOMPARE(e.path(), dir.filePath("no/such/folder/p.jpg"));
        }
        // The error stays empty when nothing was thrown, so this check also fails if the save into
        // a missing folder succeeds.
        QCOMPARE(error, QString("File not create"));
    }

    // A photo that cannot be saved (here: no folder to save it in) fails once, is said
    // once, and is not tried again on the pictures that follow.
    void failedPhotoIsReportedOnceAndDropped() {
        devsim::Simulator sim;
        const int d = AddDevice(sim, "camera,ip=127.0.0.78,tcp=0");
        VERIFY_STARTS(sim);
        QTemporaryDir dir;
        // Saved so the variable can be restored at the end of the test.
        const QByteArray home = qgetenv("TORVIN_LQ_HOME");
        qputenv("TORVIN_LQ_HOME", dir.filePath("no/such/folder").toLocal8Bit());
        auto shared = std::make_shared<VideoShared>();
        VideoTSyncThread t;
        AimVideoThread(t, sim, d, shared);
        // Filled by the queued connection on this thread; the QTRY loops process events, which
        // delivers it.
        QStringList failed; // queued to this thread
        connect(&t, &VideoTSyncThread::photoFailed, this,
                [&failed](const QString& text) { failed << text; });
        t.start();
        QTRY_VERIFY_WITH_TIMEOUT(shared->FrameCount.load() > 0, 10000);
        shared->PhotoRequested = true;
        QTRY_COMPARE_WITH_TIMEOUT(failed.size(), 1, 5000);
        // After at least ten more pictures there must still be a single failure, so the request
        // was not tried again.
        const int seen = shared->FrameCount.load();
        QTRY_VERIFY_WITH_TIMEOUT(shared->FrameCount.load() >= seen + 10, 10000);
        QCOMPARE(failed.size(), 1);
        QCOMPARE(failed[0], QString("File not create"));
        // The request flag was cleared by the thread even though the save failed.
        QVERIFY(!shared->PhotoRequested);
        t.requestInterruption();
        // requestInterruption only asks; wait gives the thread up to 5 s to return.
        QVERIFY(t.wait(5000));
        qputenv("TORVIN_LQ_HOME", home);
    }

    // One tick turns the counters into rates: 25 frames give 25 fps, 128 * 1024 bytes give 128 *
    // 1024 * 8 / 1024 = 1024 kbps, 250 ms over 25 frames gives 10 ms, and the counters go back to
    // 0.
    void statisticsTick() {
        VideoShared s;
        s.FrameCount = 25;
        s.ByteCount = 128 * 1024;
        s.DecodeTimeSum = 250;
        s.KeyFrameTicks = 2;
        StatisticsTick(s, false);
        QCOMPARE(s.Fps.load(), 25);
        QCOMPARE(s.Kbps.load(), 1024);
        QCOMPARE(s.DecodeTime.load(), 10);
        QCOMPARE(s.KeyFrameTicks.load(), 3);
        QCOMPARE(s.FrameCount.load() + int(s.ByteCount.load()) + s.DecodeTimeSum.load(), 0);
        // A second without pictures keeps the last decode time.
        StatisticsTick(s, true);
        QCOMPARE(s.Fps.load(), 0);
        QCOMPARE(s.DecodeTime.load(), 10);
        QCOMPARE(s.SobelPeriod.load(), 5);
    }

    void sobelPeriodAdapts_data() {
        QTest::addColumn<int>("fps");
        QTest::addColumn<int>("decodeTime");
        QTest::addColumn<int>("period");
        QTest::addColumn<int>("expected");
        QTest::newRow("time to spare") << 25 << 20 << 5 << 4; // 40 >= 20 + 5
        QTest::newRow("just enough") << 25 << 32 << 5 << 4;   // 40 >= 32 + 8
        QTest::newRow("too slow") << 25 << 33 << 5 << 6;      // 40 < 33 + 8
        QTest::newRow("floor 0") << 25 << 1 << 0 << 0;
        QTest::newRow("ceiling 30") << 25 << 100 << 30 << 30;
    }

    // At 25 fps there are 1000 / 25 = 40 ms between pictures; with time to spare the period drops
    // by one, otherwise it rises by one, held within 0 to 30.
    void sobelPeriodAdapts() {
        QFETCH(int, fps);
        QFETCH(int, decodeTime);
        QFETCH(int, period);
        QFETCH(int, expected);
        VideoShared s;
        s.Fps = fps;
        s.DecodeTime = decodeTime;
        s.SobelPeriod = period;
        AdaptSobelPeriod(s);
        QCOMPARE(s.SobelPeriod.load(), expected);
    }

    // TakeSobelValue sets the lower mark to the best value times the second argument in tenths: 40
    // with 9 gives 36 and 12 with 5 gives 6; the label orders the three numbers and brackets the
    // current value.
    void focusLabelAndThreshold() {
        VideoShared s;
        TakeSobelValue(s, 40, 9);
        QCOMPARE(FocusLabelText(s.SobelMin, s.SobelValue, s.SobelMax),
                 QString("36 . . . 40 . . . [40]"));
        TakeSobelValue(s, 30, 9); // below 90 % of the best
        QCOMPARE(FocusLabelText(s.SobelMin, s.SobelValue, s.SobelMax),
                 QString("[30] . . . 36 . . . 40"));
        TakeSobelValue(s, 38, 9);
        QCOMPARE(FocusLabelText(s.SobelMin, s.SobelValue, s.SobelMax),
                 QString("36 . . . [38] . . . 40"));
        // After a reset (double click) the next value is the best again.
        s.SobelMin = s.SobelValue = s.SobelMax = 0;
        TakeSobelValue(s, 12, 5);
        QCOMPARE(FocusLabelText(s.SobelMin, s.SobelValue, s.SobelMax),
                 QString("6 . . . 12 . . . [12]"));
        QCOMPARE(FocusLabelText(0, 0, 0), QString("0 . . . 0 . . . [0]"));
        // The same tenths as a percentage: 5 gives 50%.
        QCOMPARE(FocusPrecisionText(5), QString("Точность: 50%"));
        QCOMPARE(VideoStatusText("h264", 1280, 720, 756, 25, 1, 8, 2),
                 QString("h264, 1280 x 720, 756 kbps, FPS: 25, GOP: 1, Decode: 8 ms, Zoom: x2"));
        // At 25 fps a decode time of 41 ms counts as late and 40 ms does not; at 0 fps nothing is
        // late.
        QVERIFY(VideoStatusLate(25, 41) && !VideoStatusLate(25, 40) && !VideoStatusLate(0, 99));
    }

    // A region dragged on the panel lands on the part of the picture the panel shows.
    void panelRegionOnThePicture_data() {
        QTest::addColumn<QRect>("dragged");
        QTest::addColumn<int>("zoom");
        QTest::addColumn<QRect>("picture");
        // The panel is half the picture's size, so at zoom 1 each panel pixel covers 2 picture
        // pixels.
        const QSize panel(640, 360); // showing a 1280 x 720 picture
        QTest::newRow("whole panel") << QRect(QPoint(0, 0), panel) << 1 << QRect(0, 0, 1280, 720);
        // (320, 180) on the panel doubles to (640, 360) on the picture, and so does the size.
        QTest::newRow("a quarter") << QRect(320, 180, 320, 180) << 1 << QRect(640, 360, 640, 360);
        QTest::newRow("zoomed 2x, window at the bottom right")
            << QRect(0, 0, 320, 180) << 2 << QRect(640, 360, 320, 180);
        // Doubles to (1200, 600, 200, 200) and is cut at the picture's edge to 1280 - 1200 = 80 by
        // 720 - 600 = 120.
        QTest::newRow("past the panel's edge")
            << QRect(600, 300, 100, 100) << 1 << QRect(1200, 600, 80, 120);
        QTest::newRow("outside the panel: whole picture") << QRect(700, 0, 10, 10) << 1 << QRect();
    }

    // Zooms, drags the window as far as it goes to the bottom right, then maps the packed panel
    // region onto the resulting source rectangle.
    void panelRegionOnThePicture() {
        QFETCH(QRect, dragged);
        QFETCH(int, zoom);
        QFETCH(QRect, picture);
        ZoomPan z;
        // Wheel adds zoom steps to the starting zoom of 1.
        z.Wheel(zoom - 1);
        z.Press(0, 0);
        z.Move(-5000, -5000); // the window to the bottom right
        // Source applies the pending drag and clamps it, so the window ends at the bottom right.
        const ViewRect source = z.Source(1280, 720);
        const FocusRegion r = PictureRegion(PackPanelRegion(dragged, QSize(640, 360)), source);
        QCOMPARE(QRect(r.x, r.y, r.width, r.height), picture);
    }

    // Zoom stays within 1 to 8; each Source call moves the held window by the drag and keeps it
    // inside the picture, and Release stops the movement.
    void zoomAndPan() {
        ZoomPan z;
        z.Wheel(-1);
        QCOMPARE(z.Zoom, 1);
        for (int i = 0; i < 10; ++i)
            z.Wheel(1);
        QCOMPARE(z.Zoom, 8);
        z.Wheel(-6);
        QCOMPARE(z.Zoom, 2);
        // At zoom 2 the window is half the picture, 640 x 360, starting at the origin.
        QCOMPARE(z.Source(1280, 720), (ViewRect{0, 0, 640, 360}));
        // A held drag keeps moving the window each picture, opposite to the mouse.
        z.Press(100, 100);
        // A drag of (-10, -5) moves the window by (+10, +5) on each Source call, as the next two
        // checks show.
        z.Move(90, 95);
        QCOMPARE(z.Source(1280, 720), (ViewRect{10, 5, 640, 360}));
        QCOMPARE(z.Source(1280, 720), (ViewRect{20, 10, 640, 360}));
        // ... and never out of the picture.
        z.Move(-5000, -5000);
        QCOMPARE(z.Source(1280, 720), (ViewRect{640, 360, 640, 360}));
        z.Release();
        QCOMPARE(z.Source(1280, 720), (ViewRect{640, 360, 640, 360}));
        QVERIFY(!z.Pressed && z.DragX == 0 && z.DragY == 0);

        // The inset of a 640 x 360 panel, zoom 2, window at the bottom right.
        const ZoomPan::Inset in = z.InsetFor(640, 360, 1280);
        // A 160 x 90 picture inside a 2-pixel border makes the 164 x 94 frame.
        QCOMPARE(in.frame, (ViewRect{0, 0, 164, 94}));
        QCOMPARE(in.picture, (ViewRect{2, 2, 160, 90}));
        // The window's half-size box sits in the inset picture's bottom right: 2 + 160 / 2 = 82
        // across and 2 + 90 / 2 = 47 down.
        QCOMPARE(in.outer, (ViewRect{82, 47, 80, 45}));
        // The outer box shrunk by one pixel on each side.
        QCOMPARE(in.inner, (ViewRect{83, 48, 78, 43}));
    }
};

// Creates the application object and runs every test slot in declaration order.
QTEST_MAIN(TestMedia)
#include "tst_media.moc"
