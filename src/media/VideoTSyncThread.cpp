#include "media/VideoTSyncThread.h"

#include "app/DatedFileName.h"
#include "media/FocusMeasure.h"
#include "media/JpegPhoto.h"
#include "media/MediaLibraryUse.h"
#include "media/VideoDecoder.h"
#include "media/VideoOutput.h"
#include "media/VideoShared.h"
#include "media/ZoomPan.h"
#include "protocol/Errors.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFileInfo>

#include <memory>

extern "C" {
#include <libavutil/frame.h>
}

namespace {

// What one thread keeps from picture to picture.
struct Picturing {
    VideoShared& shared;
    VideoOutput* output;
    ZoomPan zoom;
    FocusWork focus;
    int sobelCounter = 0;
    bool focusShown = false;
    int width = 0;
    int height = 0;
    QString status;
    bool late = false;
    QElapsedTimer clock; // since the decode of the current picture began
};

bool KeyFrame(const AVFrame* p) {
#if LIBAVUTIL_VERSION_MAJOR >= 58
    return (p->flags & AV_FRAME_FLAG_KEY) != 0;
#else
    return p->key_frame != 0;
#endif
}

} // namespace

VideoTSyncThread::VideoTSyncThread(QObject* parent) : QThread(parent) {}

VideoTSyncThread::~VideoTSyncThread() {
    // Its owner deletes it once it has ended. One deleted while it runs gets a bounded
    // moment to end: its waits on the device look for the request every StopPollMs.
    requestInterruption();
    wait(QDeadlineTimer(10 * StopPollMs));
}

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
    VideoDecoder decoder;
    std::unique_ptr<VideoOutput> output;
    std::unique_ptr<MonitorConnection> connection;
    try {
        decoder.Open();
        if (NativeWindow) {
            output = std::make_unique<VideoOutput>();
            output->Open(NativeWindow);
        } else if (DrawImages) {
            output = std::make_unique<VideoOutput>();
            // One image on its way at a time: a window that paints slower than the stream
            // gets the newest picture, not a queue of old ones.
            output->OpenImage(shared.PanelWidth, shared.PanelHeight,
                              [this, &shared](const QByteArray& pixels, int w, int h) {
                                  if (!shared.ImagePending.exchange(true))
                                      emit pictureImage(pixels, w, h);
                              });
        }
        Picturing pic{shared, output.get(), {}, {}, 0, false, 0, 0, {}, false, {}};
        const auto onPicture = [&](const AVFrame* p, int packetSize) {
            if (p->width != pic.width || p->height != pic.height) {
                pic.width = p->width;
                pic.height = p->height;
                emit pictureSize(p->width, p->height);
            }
            shared.ByteCount += packetSize;
            if (KeyFrame(p) && shared.KeyFrameTicks.load() != 0) {
                shared.Gop.store(shared.KeyFrameTicks.load());
                shared.KeyFrameTicks.store(0);
            }
            const ViewRect source = pic.zoom.Source(p->width, p->height);
            if (pic.output)
                pic.output->UploadPicture(p);
            bool drawn = false;
            if (shared.Sobel.load()) {
                if (++pic.sobelCounter >= shared.SobelPeriod.load()) {
                    pic.sobelCounter = 0;
                    const int value =
                        FocusMeasure(p->data[0], p->linesize[0], p->height, pic.focus);
                    TakeSobelValue(shared, value, shared.FocusTrack.load());
                    if (pic.output) {
                        pic.output->UploadFocus(pic.focus.edges.data(), p->linesize[0], p);
                        pic.output->Draw(true, source, pic.zoom, p->width);
                    }
                    drawn = true;
                    pic.focusShown = true;
                    emit focusMeasured(shared.SobelMin.load(), shared.SobelValue.load(),
                                       shared.SobelMax.load());
                }
            } else {
                if (pic.output)
                    pic.output->Draw(false, source, pic.zoom, p->width);
                drawn = true;
                if (pic.focusShown) {
                    pic.focusShown = false;
                    emit focusOff();
                }
                shared.SobelMin.store(0);
                shared.SobelValue.store(0);
                shared.SobelMax.store(0);
            }
            if (drawn) {
                if (pic.output)
                    pic.output->Present();
                ++shared.FrameCount;
            }
            shared.DecodeTimeSum += int(pic.clock.restart());

            const int fps = shared.Fps.load();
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

        ReConnect = true;
        while (ReConnect.load() && !StopAsked()) {
            shared.ResetSession();
            pic.zoom.Reset();
            pic.sobelCounter = 0;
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
            connection = std::make_unique<MonitorConnection>();
            connection->Open(t);
            Hook(QStringLiteral("Подключено"));
            emit streaming();
            decoder.NewStream();
            const auto stop = [this] { return StopAsked() || ReConnect.load(); };
            while (!StopAsked() && connection->IsConnected() && !ReConnect.load()) {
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
                if (const int wheel = shared.WheelSteps.exchange(0))
                    pic.zoom.Wheel(wheel);

                const QByteArray payload = connection->ReadPacket(stop);
                if (payload.isEmpty())
                    continue;
                pic.clock.start();
                decoder.Feed(payload.constData(), payload.size(), onPicture);
            }
            if (ReConnect.load()) {
                connection->Close();
                Hook(QStringLiteral("Отключено"));
                connection.reset();
            }
        }
    } catch (const std::exception& e) {
        Hook(ErrorText(e));
    }
    if (connection)
        connection->Close();
    Hook(QStringLiteral("Отключено"));
    output.reset(); // before the window lets the panel go
    shared.PhotoRequested.store(false);
}
