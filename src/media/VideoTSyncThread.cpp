/*
 * Runs one live-video loop on its own thread. It opens an output (a native window, an image
 * callback, or none) and connects the decode pipeline to the target built from its fields. The
 * pipeline then calls back for each decoded picture, for idle moments and at the start of each
 * decode. The picture callback keeps its per-thread state in a Picturing value, draws through the
 * zoom window, runs the focus measure every SobelPeriod pictures, updates VideoShared and emits
 * the status, focus and photo signals. Raising ReConnect or asking for interruption makes the stop
 * hook return true; the loop opens a new session while ReConnect is set. Stream type, channel and
 * the last message sit under m_mutex because the window reads and writes them from its own thread.
 */
#include "media/VideoTSyncThread.h"

#include "app/DatedFileName.h"
#include "media/DecodePipeline.h"
#include "media/JpegPhoto.h"
#include "media/MediaLibraryUse.h"
#include "media/VideoOutput.h"
#include "media/VideoShared.h"
#include "media/ZoomPan.h"
#include "protocol/Errors.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFileInfo>

#include <algorithm>
#include <memory>
#include <vector>

extern "C" {
#include <libavutil/frame.h>
}

namespace {

// What one thread keeps from picture to picture.
struct Picturing {
    // The window's counters and mouse state, exchanged through load, store and exchange from both
    // threads.
    VideoShared& shared;
    // Borrowed from run()'s unique_ptr and null when nothing is drawn, which is why every use
    // checks it first.
    VideoOutput* output;
    ZoomPan zoom;
    quint64 region = 0;               // the packed panel region the pipeline measures
    std::vector<uint8_t> regionEdges; // the edge image of a region, placed in the picture
    // Pictures since the last measure: with SobelPeriod 3 the measure runs on every third picture
    // while Sobel is on.
    int sobelCounter = 0;
    // Set once focus signals have gone out, so focusOff is emitted once per switch-off rather than
    // on every picture.
    bool focusShown = false;
    // The last picture size. pictureSize is emitted only when a picture's size differs, so the
    // first sized picture always emits it.
    int width = 0;
    int height = 0;
    // The last status text and late flag emitted; statusLine goes out only when either of them
    // changes.
    QString status;
    bool late = false;
    QElapsedTimer clock; // since the decode of the current picture began
};

// Reads the key-frame mark from where this libavutil keeps it: in flags from major version 58, in
// key_frame before that.
bool KeyFrame(const AVFrame* p) {
#if LIBAVUTIL_VERSION_MAJOR >= 58
    return (p->flags & AV_FRAME_FLAG_KEY) != 0;
#else
    return p->key_frame != 0;
#endif
}

// The edge image of the measured region in its place on a black picture: the installer
// sees which part is measured.
const uint8_t* PlaceRegionEdges(Picturing& pic, const DecodePipeline& pipeline, const AVFrame* p) {
    const int lineSize = p->linesize[0];
    // Rows are the frame's luma line size wide, which can be wider than the picture, and start all
    // zero.
    pic.regionEdges.assign(size_t(lineSize) * size_t(p->height), 0);
    // Clipping keeps every copied row and column inside the buffer.
    const FocusRegion r = ClipFocusRegion(pipeline.Region(), p->width, p->height);
    const std::vector<uint8_t>& edges = pipeline.Work().edges;
    // The copy runs only when the edge image has exactly the clipped region's size, for example
    // 5000 bytes for a 100x50 region. Otherwise the picture stays black.
    if (size_t(r.width) * size_t(r.height) == edges.size())
        for (int y = 0; y < r.height; ++y)
            std::copy_n(edges.data() + size_t(y) * r.width, r.width,
                        pic.regionEdges.data() + size_t(r.y + y) * lineSize + r.x);
    // The pointer stays valid until the next call reassigns regionEdges.
    return pic.regionEdges.data();
}

} // namespace

VideoTSyncThread::VideoTSyncThread(QObject* parent) : QThread(parent) {}

VideoTSyncThread::~VideoTSyncThread() {
    // Its owner deletes it once it has ended. One deleted while it runs gets a bounded
    // moment to end: its waits on the device look for the request every StopPollMs.
    requestInterruption();
    // Waits at most ten poll intervals for run() to return.
    wait(QDeadlineTimer(10 * StopPollMs));
}

// The pair is stored under the lock before ReConnect is raised, so the loop that sees the flag
// reads the new pair through StreamType() and Channel().
void VideoTSyncThread::SetStream(const QString& streamType, int channel) {
    {
        QMutexLocker lock(&m_mutex);
        m_streamType = streamType;
        m_channel = channel;
    }
    ReConnect = true;
}

QString VideoTSyncThread::StreamType() const {
    QMutexLocker lock(&m_mutex);
    return m_streamType;
}

int VideoTSyncThread::Channel() const {
    QMutexLocker lock(&m_mutex);
    return m_channel;
}

QString VideoTSyncThread::StringMessage() const {
    QMutexLocker lock(&m_mutex);
    return m_message;
}

// The text is kept for StringMessage, and the signal goes out after the lock is released, so a
// directly connected receiver can call StringMessage.
void VideoTSyncThread::Hook(const QString& text) {
    {
        QMutexLocker lock(&m_mutex);
        m_message = text;
    }
    emit statusMessage(text);
}

bool VideoTSyncThread::StopAsked() const {
    return isInterruptionRequested();
}

void VideoTSyncThread::run() {
    // The decoder and drawing libraries stay open while this runs.
    const MediaLibraryUse libraries;
    VideoShared& shared = *Shared;
    // The pipeline, the output and the Picturing state live across all sessions. Per-session state
    // is cleared at the top of the reconnect loop.
    DecodePipeline pipeline;
    std::unique_ptr<VideoOutput> output;
    try {
        if (NativeWindow) {
            output = std::make_unique<VideoOutput>();
            output->Open(NativeWindow);
        } else if (DrawImages) {
            output = std::make_unique<VideoOutput>();
            // One image on its way at a time: a window that paints slower than the stream
            // gets the newest picture, not a queue of old ones.
            output->OpenImage(shared.PanelWidth, shared.PanelHeight,
                              [this, &shared](const QByteArray& pixels, int w, int h) {
                                  // exchange returns the previous flag, so only the picture that
                                  // turns it from false to true is emitted. Later ones are dropped
                                  // until the receiver clears ImagePending.
                                  if (!shared.ImagePending.exchange(true))
                                      emit pictureImage(pixels, w, h);
                              });
        }
        Picturing pic{shared, output.get(), {}, 0, {}, 0, false, 0, 0, {}, false, {}};
        const auto onPicture = [&](const PipelinePicture& picture) {
            const AVFrame* p = picture.frame;
            if (p->width != pic.width || p->height != pic.height) {
                pic.width = p->width;
                pic.height = p->height;
                emit pictureSize(p->width, p->height);
            }
            shared.ByteCount += picture.packetSize;
            // A key frame moves the picture count kept in KeyFrameTicks into Gop and clears it. A
            // zero count leaves Gop as it was.
            if (KeyFrame(p) && shared.KeyFrameTicks.load() != 0) {
                shared.Gop.store(shared.KeyFrameTicks.load());
                shared.KeyFrameTicks.store(0);
            }
            // Taken once per picture, so a held drag keeps moving the view. The draw and the
            // region mapping use this same rectangle.
            const ViewRect source = pic.zoom.Source(p->width, p->height);
            if (pic.output)
                pic.output->UploadPicture(p);
            bool drawn = false;
            if (shared.Sobel.load()) {
                // The counter is at least 1 after the increment, so a period of 1 or less measures
                // every picture.
                if (++pic.sobelCounter >= shared.SobelPeriod.load()) {
                    pic.sobelCounter = 0;
                    // The panel region is mapped into the picture only when its packed value
                    // differs from the last one seen, using the source rectangle of that picture.
                    if (const quint64 region = shared.RegionOnPanel.load(); region != pic.region) {
                        pic.region = region;
                        pipeline.SetRegion(PictureRegion(region, source));
                    }
                    const int value = pipeline.Measure(p);
                    TakeSobelValue(shared, value, shared.FocusTrack.load());
                    if (pic.output) {
                        const uint8_t* edges = pipeline.Work().edges.data();
                        // A whole-picture region yields edges already laid out like the picture. A
                        // partial one is first placed into a full-size black image with
                        // linesize-wide rows.
                        if (!pipeline.Region().IsWhole())
                            edges = PlaceRegionEdges(pic, pipeline, p);
                        pic.output->UploadFocus(edges, p->linesize[0], p);
                        pic.output->Draw(true, source, pic.zoom, p->width);
                    }
                    // In Sobel mode only measured pictures are presented and counted in
                    // FrameCount; the others are uploaded but not drawn.
                    drawn = true;
                    pic.focusShown = true;
                    emit focusMeasured(shared.SobelMin.load(), shared.SobelValue.load(),
                                       shared.SobelMax.load());
                    emit focusSample(picture.number, value);
                }
            } else {
                if (pic.output)
                    pic.output->Draw(false, source, pic.zoom, p->width);
                drawn = true;
                if (pic.focusShown) {
                    pic.focusShown = false;
                    emit focusOff();
                }
                // While Sobel is off, the published minimum, value and maximum read as zero.
                shared.SobelMin.store(0);
                shared.SobelValue.store(0);
                shared.SobelMax.store(0);
            }
            if (drawn) {
                if (pic.output)
                    pic.output->Present();
                ++shared.FrameCount;
            }
            // Adds the time since the decoding hook started the clock, then restarts it for the
            // next picture.
            shared.DecodeTimeSum += int(pic.clock.restart());

            const VideoDecoder& decoder = pipeline.Decoder();
            const int fps = shared.Fps.load();
            // Until a frame rate is known, the previous late flag is kept.
            const bool late = fps != 0 ? VideoStatusLate(fps, shared.DecodeTime.load()) : pic.late;
            const QString status = VideoStatusText(
                decoder.CodecName(), decoder.Width(), decoder.Height(), shared.Kbps.load(), fps,
                shared.Gop.load(), shared.DecodeTime.load(), pic.zoom.Zoom);
            if (status != pic.status || late != pic.late) {
                pic.status = status;
                pic.late = late;
                emit statusLine(status, late);
            }

            if (shared.PhotoRequested.load()) {
                QElapsedTimer took;
                took.start();
                const QString path = DatedFileName(true, QStringLiteral("jpg"), HardWare, CloudID);
                // One request, one try: a picture that cannot be encoded or saved would fail
                // the same way on every following one.
                shared.PhotoRequested.store(false);
                try {
                    SaveFrameJpeg(p, path);
                    Hook(QStringLiteral("JPG time = ") + QString::number(took.elapsed()) +
                         QStringLiteral("ms"));
                    emit photoSaved(path);
                } catch (const MessageError& e) {
                    emit photoFailed(e.message());
                    Hook(QStringLiteral("JPG not encode"));
                }
            }
        };

        PipelineHooks hooks;
        // Ends the pipeline's run both for a stop and for a SetStream that raised ReConnect.
        hooks.stop = [this] { return StopAsked() || ReConnect.load(); };
        // Runs between pictures: it pumps the output's events and replays the press, release, drag
        // and wheel state the panel stored into the zoom.
        hooks.idle = [&] {
            if (output)
                output->PumpEvents();
            // The mouse as the panel saw it.
            const bool pressed = shared.Pressed.load();
            if (pressed && !pic.zoom.Pressed)
                pic.zoom.Press(shared.PressX.load(), shared.PressY.load());
            else if (!pressed && pic.zoom.Pressed)
                pic.zoom.Release();
            if (pressed)
                pic.zoom.Move(shared.MouseX.load(), shared.MouseY.load());
            // exchange(0) takes every wheel step gathered since the last idle at once; three
            // notches up give Wheel(3).
            if (const int wheel = shared.WheelSteps.exchange(0))
                pic.zoom.Wheel(wheel);
        };
        hooks.decoding = [&] { pic.clock.start(); };
        hooks.picture = onPicture;

        // Raised so the loop runs its first session.
        ReConnect = true;
        while (ReConnect.load() && !StopAsked()) {
            shared.ResetSession();
            pic.zoom.Reset();
            pic.sobelCounter = 0;
            pic.region = 0;
            pipeline.SetRegion({});
            // Cleared before Open, so a SetStream that arrives during the open raises it again and
            // ends this session at the next stop check.
            ReConnect = false;
            emit sessionStarted();
            MonitorTarget t;
            t.host = Host;
            t.port = Port;
            t.user = User;
            t.passHash = Pass;
            t.streamType = StreamType();
            t.channel = Channel();
            t.connectTimeout = ConnectTimeout;
            t.readTimeout = ReadTimeout;
            // An exception from Open or Run leaves the loop for the outer catch, which reports
            // ErrorText and ends the thread.
            pipeline.Open(t);
            Hook(QCoreApplication::translate("Video", "Подключено"));
            emit streaming();
            // What the decoder still holds when the stream ends is not shown: the next
            // stream (or none) follows at once.
            pipeline.Run(hooks, false);
            // Only a reconnect closes here; on a stop, the close after the loop does it.
            if (ReConnect.load()) {
                pipeline.Close();
                Hook(QCoreApplication::translate("Video", "Отключено"));
            }
        }
    } catch (const std::exception& e) {
        Hook(ErrorText(e));
    }
    // Reached after a normal end and after a caught exception alike.
    pipeline.Close();
    Hook(QCoreApplication::translate("Video", "Отключено"));
    output.reset(); // before the window lets the panel go
    // A request not served in this run does not stay pending in the shared state.
    shared.PhotoRequested.store(false);
}
