/*
 * Encodes one decoded 4:2:0 picture into JPEG bytes with the MJPEG encoder at a fixed quantiser,
 * and writes those bytes to a file through QSaveFile. Encoder owns the context, the packet and a
 * reference to the picture, so every throw in EncodeJpeg frees them. Each library call goes
 * through the table in MediaLibraries.h, which is included after the library headers, so the first
 * call may open the libraries and throw MediaError.
 */
#include "media/JpegPhoto.h"

#include "protocol/Errors.h"

#include <QSaveFile>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
}

#include "media/MediaLibraries.h"

namespace {

// Frees what EncodeJpeg allocated on every way out.
struct Encoder {
    AVCodecContext* context = nullptr;
    AVPacket* packet = nullptr;
    AVFrame* picture = nullptr;
    // Each free function takes the field's address and accepts a field that is still null, so a
    // throw before an allocation leaves nothing to free.
    ~Encoder() {
        avcodec_free_context(&context);
        av_packet_free(&packet);
        av_frame_free(&picture);
    }
};

} // namespace

QByteArray EncodeJpeg(const AVFrame* picture) {
    Encoder e;
    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_MJPEG);
    if (!codec)
        throw MediaError(QStringLiteral("JPGcodec not found"));
    e.context = avcodec_alloc_context3(codec);
    if (!e.context)
        throw MediaError(QStringLiteral("Could not allocate JPGc context"));
    e.packet = av_packet_alloc();
    if (!e.packet)
        throw MediaError(QStringLiteral("JPGpkt not alloc"));
    e.context->width = picture->width;
    e.context->height = picture->height;
    e.context->pix_fmt = AV_PIX_FMT_YUVJ420P;
    e.context->codec_type = AVMEDIA_TYPE_VIDEO;
    e.context->time_base = AVRational{1, 25};
    e.context->qcompress = 0.7f;
    // A fixed quantiser: left to the rate control, a single large picture comes out blurred.
    e.context->flags |= AV_CODEC_FLAG_QSCALE;
    // Quantiser 2 in lambda units; a lower quantiser means finer quantisation and larger output.
    e.context->global_quality = FF_QP2LAMBDA * 2;
    if (avcodec_open2(e.context, codec, nullptr) < 0)
        throw MediaError(QStringLiteral("JPGcodec not open"));

    // The decoder's 4:2:0 planes are the encoder's; only the range flag differs.
    e.picture = av_frame_alloc();
    // The reference shares the caller's buffers, so changing the format on e.picture leaves the
    // caller's frame as it was.
    if (!e.picture || av_frame_ref(e.picture, picture) < 0)
        throw MediaError(QStringLiteral("JPGpkt not alloc"));
    int finished = 0;
    int ret = AVERROR(EINVAL);
    // For any other format ret stays AVERROR(EINVAL) and the throw below reports it with finished
    // 0.
    if (picture->format == AV_PIX_FMT_YUV420P || picture->format == AV_PIX_FMT_YUVJ420P) {
        e.picture->format = AV_PIX_FMT_YUVJ420P;
        e.picture->quality = e.context->global_quality;
        e.picture->pict_type = AV_PICTURE_TYPE_I;
        ret = avcodec_send_frame(e.context, e.picture);
        if (ret >= 0) {
            ret = avcodec_receive_packet(e.context, e.packet);
            finished = ret == 0 ? 1 : 0;
            // EAGAIN means the encoder wants more input; ret becomes 0 but finished stays 0, so it
            // still throws.
            if (ret == AVERROR(EAGAIN))
                ret = 0;
        }
    }
    if (ret != 0 || !finished)
        throw MediaError(QStringLiteral("return: %1, finished: %2").arg(ret).arg(finished));
    // QByteArray copies the packet's bytes, so they outlive e's destructor.
    return QByteArray(reinterpret_cast<const char*>(e.packet->data), e.packet->size);
}

void SaveFrameJpeg(const AVFrame* picture, const QString& path) {
    const QByteArray jpeg = EncodeJpeg(picture);
    QSaveFile file(path);
    // Until commit the bytes go to a temporary file, so a failed write leaves any existing file at
    // path untouched.
    if (!file.open(QIODevice::WriteOnly) || file.write(jpeg) != jpeg.size() || !file.commit())
        throw FileError(path, file.errorString(), QStringLiteral("File not create"));
}
