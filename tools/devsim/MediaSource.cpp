/*
 * Produces the camera media the simulator sends: synthetic H.264 or H.265 streams encoded from a
 * painted test picture, streams cut from an elementary-stream file, and single JPEG snapshots.
 * Paint draws each numbered test picture and Blur softens its luma plane for the focus sweep;
 * OpenEncoder, Drain and the Codec holder wrap libavcodec so Encode and SnapshotJpeg share one
 * setup. Synthetic streams are cached per codec, size and sweep flag behind a mutex, so each
 * variant is encoded once per process.
 */
#include "MediaSource.h"

#include <QFile>

#include <QHash>
#include <QMutex>
#include <algorithm>
#include <cstdlib>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
#include <libavutil/log.h>
#include <libavutil/opt.h>
}

namespace devsim {

namespace {

// Two seconds at 25 pictures a second gives 50 pictures; the sweep gives 300.
constexpr int Pictures = 2 * StreamFps;
// The focus sweep: blurred, sharp half way, blurred again.
constexpr int SweepPictures = 12 * StreamFps;
// Largest blur radius, reached at both ends of the sweep.
constexpr int SweepMaxRadius = 7;

// A box blur of the luma plane, `radius` samples each way, rows then columns.
void Blur(AVFrame* f, int radius) {
    if (radius <= 0)
        return;
    const int w = f->width;
    const int h = f->height;
    // One buffer long enough for either a row or a column.
    std::vector<int> line(size_t(std::max(w, h)));
    const auto pass = [&](uint8_t* first, int count, int step) {
        // Copies the samples out first, because the pass writes results over samples its window
        // still needs.
        for (int i = 0; i < count; ++i)
            line[size_t(i)] = first[i * step];
        int sum = 0;
        // Samples past either end repeat the edge sample: with radius 2 the first window sums
        // samples 0, 0, 0, 1 and 2.
        for (int i = -radius; i <= radius; ++i)
            sum += line[size_t(std::clamp(i, 0, count - 1))];
        for (int i = 0; i < count; ++i) {
            first[i * step] = uint8_t(sum / (2 * radius + 1));
            // Slides the window one step, adding the sample entering on the right and dropping the
            // one leaving on the left, both clamped to the line.
            sum += line[size_t(std::min(i + radius + 1, count - 1))] -
                   line[size_t(std::max(i - radius, 0))];
        }
    };
    for (int y = 0; y < h; ++y)
        pass(f->data[0] + y * f->linesize[0], w, 1);
    // Only the luma plane is blurred; the chroma planes stay sharp.
    for (int x = 0; x < w; ++x)
        pass(f->data[0] + x, h, f->linesize[0]);
}

// The blur of picture `index` of the sweep: the full radius at both ends, 1 half way. The
// sharpest point keeps a slight blur: the test picture's hard edges give edge magnitudes
// beyond the measure's cap, so a picture with no blur at all would measure below one with a
// little.
int SweepRadius(int index) {
    const int half = SweepPictures / 2;
    // With 300 pictures half is 150: picture 0 gives 1 + (900 + 75) / 150 = 7, picture 75 gives 1
    // + 525 / 150 = 4, picture 150 gives 1, picture 299 gives 7 again.
    return 1 + (std::abs(index - half) * (SweepMaxRadius - 1) + half / 2) / half;
}

// Sharp-edged squares drifting over a soft gradient: the focus measure has edges to find,
// and every picture differs from the one before.
void Paint(AVFrame* f, int index) {
    const int shift = index * 4;
    for (int y = 0; y < f->height; ++y) {
        uint8_t* row = f->data[0] + y * f->linesize[0];
        for (int x = 0; x < f->width; ++x) {
            // Squares are 48 samples wide and move 4 samples left per picture, so the pattern
            // repeats every 24 pictures.
            const bool square = (((x + shift) / 48) + (y / 48)) % 2 == 0;
            // Luma is 170 on a square and 60 off it, plus a left-to-right ramp from 0 to 39.
            row[x] = uint8_t((square ? 170 : 60) + (x * 40 / f->width));
        }
    }
    // The two chroma planes are half size each way (4:2:0): one rises down the picture, the other
    // falls to the right.
    for (int p = 1; p < 3; ++p)
        for (int y = 0; y < f->height / 2; ++y) {
            uint8_t* row = f->data[p] + y * f->linesize[p];
            for (int x = 0; x < f->width / 2; ++x)
                row[x] = uint8_t(p == 1 ? 128 + (y * 60 / f->height) : 128 - (x * 60 / f->width));
        }
}

struct Codec {
    AVCodecContext* context = nullptr;
    AVFrame* frame = nullptr;
    AVPacket* packet = nullptr;
    // Releases the context, frame and packet whenever a Codec goes out of scope, also after
    // OpenEncoder stops partway.
    ~Codec() {
        avcodec_free_context(&context);
        av_frame_free(&frame);
        av_packet_free(&packet);
    }
};

bool Fail(QString* error, const QString& text) {
    if (error)
        *error = text;
    return false;
}

bool OpenEncoder(Codec& c, const AVCodec* codec, int width, int height, AVPixelFormat format,
                 QString* error) {
    c.context = avcodec_alloc_context3(codec);
    c.frame = av_frame_alloc();
    c.packet = av_packet_alloc();
    if (!c.context || !c.frame || !c.packet)
        return Fail(error, QStringLiteral("out of memory"));
    c.context->width = width;
    c.context->height = height;
    c.context->pix_fmt = format;
    c.context->time_base = AVRational{1, StreamFps};
    c.context->framerate = AVRational{StreamFps, 1};
    // A key frame every 25 pictures, once a second; with no B-frames packets leave in picture
    // order.
    c.context->gop_size = StreamFps;
    c.context->max_b_frames = 0;
    c.context->thread_count = 1;
    if (codec->id == AV_CODEC_ID_H264) {
        av_opt_set(c.context->priv_data, "preset", "ultrafast", 0);
        av_opt_set(c.context->priv_data, "tune", "zerolatency", 0);
        // repeat-headers puts the parameter sets before every key frame, so playback can begin at
        // any of them.
        av_opt_set(c.context->priv_data, "x264-params", "repeat-headers=1", 0);
    } else if (codec->id == AV_CODEC_ID_HEVC) {
        av_opt_set(c.context->priv_data, "preset", "ultrafast", 0);
        av_opt_set(c.context->priv_data, "tune", "zerolatency", 0);
        av_opt_set(c.context->priv_data, "x265-params", "repeat-headers=1:log-level=error", 0);
    } else {
        // Reached for the JPEG encoder: a fixed quantizer of 3 instead of a bit rate.
        c.context->flags |= AV_CODEC_FLAG_QSCALE;
        c.context->global_quality = FF_QP2LAMBDA * 3;
    }
    if (avcodec_open2(c.context, codec, nullptr) < 0)
        return Fail(error, QStringLiteral("cannot open the %1 encoder").arg(codec->name));
    // The frame buffer is allocated after the codec opens, with the same size and format; Paint
    // writes into it directly.
    c.frame->format = format;
    c.frame->width = width;
    c.frame->height = height;
    if (av_frame_get_buffer(c.frame, 0) < 0)
        return Fail(error, QStringLiteral("out of memory"));
    return true;
}

void Drain(Codec& c, QList<QByteArray>& out) {
    // Collects every packet the encoder has ready; each becomes one picture of the stream.
    while (avcodec_receive_packet(c.context, c.packet) == 0) {
        out << QByteArray(reinterpret_cast<const char*>(c.packet->data), c.packet->size);
        av_packet_unref(c.packet);
    }
}

std::shared_ptr<const EncodedStream> Encode(const QString& codecName, int width, int height,
                                            bool sweep, QString* error) {
    // Any name other than "h265" selects H.264.
    const AVCodecID id = codecName == QLatin1String("h265") ? AV_CODEC_ID_HEVC : AV_CODEC_ID_H264;
    const AVCodec* codec = avcodec_find_encoder(id);
    if (!codec) {
        Fail(error, QStringLiteral("no %1 encoder in this FFmpeg").arg(codecName));
        return nullptr;
    }
    Codec c;
    if (!OpenEncoder(c, codec, width, height, AV_PIX_FMT_YUV420P, error))
        return nullptr;
    auto stream = std::make_shared<EncodedStream>();
    stream->codec = codecName;
    stream->width = width;
    stream->height = height;
    const int count = sweep ? SweepPictures : Pictures;
    for (int i = 0; i < count; ++i) {
        // The encoder may still reference the previous picture's buffer; this gives Paint one it
        // may overwrite.
        av_frame_make_writable(c.frame);
        Paint(c.frame, i);
        if (sweep)
            Blur(c.frame, SweepRadius(i));
        c.frame->pts = i;
        if (avcodec_send_frame(c.context, c.frame) < 0) {
            Fail(error, QStringLiteral("encoding failed"));
            return nullptr;
        }
        Drain(c, stream->pictures);
    }
    // A null frame flushes the encoder so the packets it still holds are drained into the stream.
    avcodec_send_frame(c.context, nullptr);
    Drain(c, stream->pictures);
    return stream;
}

} // namespace

std::shared_ptr<const EncodedStream> SyntheticStream(const QString& codec, int width, int height,
                                                     QString* error, bool focusSweep) {
    static QMutex mutex;
    static QHash<QString, std::shared_ptr<const EncodedStream>> made;
    // e.g. "h264 1280x720" or "h265 640x360 sweep".
    const QString key = QStringLiteral("%1 %2x%3%4")
                            .arg(codec)
                            .arg(width)
                            .arg(height)
                            .arg(focusSweep ? QStringLiteral(" sweep") : QString());
    // The lock is held through encoding, so concurrent first callers wait and each variant is
    // encoded only once.
    QMutexLocker lock(&mutex);
    if (auto found = made.value(key))
        return found;
    if (av_log_get_level() > AV_LOG_ERROR)
        av_log_set_level(AV_LOG_ERROR); // the encoders' statistics are of no use here
    auto stream = Encode(codec, width, height, focusSweep, error);
    // A failure is not cached, so a later call tries again.
    if (stream)
        made.insert(key, stream);
    return stream;
}

std::shared_ptr<const EncodedStream> FileStream(const QString& path, QString* error) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        Fail(error, QStringLiteral("%1: %2").arg(path, file.errorString()));
        return nullptr;
    }
    const QByteArray bytes = file.readAll();
    const bool hevc =
        path.endsWith(QLatin1String(".h265")) || path.endsWith(QLatin1String(".hevc"));
    // Only the codec's parser is used; nothing is decoded.
    const AVCodec* codec = avcodec_find_decoder(hevc ? AV_CODEC_ID_HEVC : AV_CODEC_ID_H264);
    AVCodecParserContext* parser = codec ? av_parser_init(codec->id) : nullptr;
    AVCodecContext* context = codec ? avcodec_alloc_context3(codec) : nullptr;
    if (!parser || !context) {
        av_parser_close(parser);
        avcodec_free_context(&context);
        Fail(error, QStringLiteral("no parser for %1").arg(path));
        return nullptr;
    }
    auto stream = std::make_shared<EncodedStream>();
    stream->codec = hevc ? QStringLiteral("h265") : QStringLiteral("h264");
    stream->loop = false;
    const uint8_t* data = reinterpret_cast<const uint8_t*>(bytes.constData());
    int size = int(bytes.size());
    // Then empty input until nothing more comes: the parser holds back the last picture.
    for (;;) {
        uint8_t* out = nullptr;
        int outSize = 0;
        // Once the input is used up, null data with size 0 asks the parser for the picture it
        // still holds.
        const int used =
            av_parser_parse2(parser, context, &out, &outSize, size > 0 ? data : nullptr, size,
                             AV_NOPTS_VALUE, AV_NOPTS_VALUE, 0);
        if (outSize > 0)
            stream->pictures << QByteArray(reinterpret_cast<const char*>(out), outSize);
        // Stops on a parser error or once a flush call returns nothing; pictures found before an
        // error are kept.
        if (used < 0 || (size == 0 && outSize == 0))
            break;
        data += used;
        size -= used;
    }
    // The size the parser read from the stream headers, with the never-opened context as fallback.
    stream->width = parser->width > 0 ? parser->width : context->width;
    stream->height = parser->height > 0 ? parser->height : context->height;
    av_parser_close(parser);
    avcodec_free_context(&context);
    return stream;
}

QByteArray SnapshotJpeg(int width, int height, int frame, QString* error) {
    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_MJPEG);
    Codec c;
    if (!codec) {
        Fail(error, QStringLiteral("no JPEG encoder in this FFmpeg"));
        return QByteArray();
    }
    // The full-range YUVJ420P format, which the MJPEG encoder takes.
    if (!OpenEncoder(c, codec, width, height, AV_PIX_FMT_YUVJ420P, error))
        return QByteArray();
    Paint(c.frame, frame);
    // With the fixed-quantizer flag the encoder reads quality from the frame, so the frame carries
    // the context's value.
    c.frame->quality = c.context->global_quality;
    QList<QByteArray> out;
    if (avcodec_send_frame(c.context, c.frame) >= 0)
        Drain(c, out);
    if (out.isEmpty()) {
        Fail(error, QStringLiteral("JPEG encoding failed"));
        return QByteArray();
    }
    // The first packet is returned as the JPEG.
    return out.first();
}

} // namespace devsim
