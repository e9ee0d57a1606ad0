#include "media/VideoDecoder.h"

#include "protocol/Errors.h"

#include <cstring>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
#include <libavutil/log.h>
}

#include "media/MediaLibraries.h"

namespace {

// The parser and the decoders read up to AV_INPUT_BUFFER_PADDING_SIZE bytes past the end of
// what they are given: a copy of `size` bytes with that many zero bytes behind them.
QByteArray Padded(const char* data, qsizetype size) {
    QByteArray padded(size + AV_INPUT_BUFFER_PADDING_SIZE, '\0');
    memcpy(padded.data(), data, size_t(size));
    return padded;
}

// Bytes kept for the next codec while none has decoded yet; a stream that gives nothing
// for longer is not worth replaying from its start.
constexpr qsizetype MaxUntried = 4 * 1024 * 1024;

[[noreturn]] void Fail(const char* text) {
    throw MediaError(QString::fromLatin1(text));
}

} // namespace

void QuietMediaLog() {
    av_log_set_level(AV_LOG_FATAL);
}

VideoDecoder::VideoDecoder() = default;

VideoDecoder::~VideoDecoder() {
    CloseCodec();
    av_packet_free(&m_packet);
    av_frame_free(&m_frame);
}

void VideoDecoder::Open() {
    if (!m_packet && !(m_packet = av_packet_alloc()))
        Fail("pkt not alloc");
    if (!m_frame && !(m_frame = av_frame_alloc()))
        Fail("frame not alloc");
    OpenCodec(AV_CODEC_ID_H264);
}

void VideoDecoder::NewStream() {
    OpenCodec(CodecId() ? CodecId() : AV_CODEC_ID_H264);
}

void VideoDecoder::OpenCodec(int codecId) {
    CloseCodec();
    const AVCodec* codec = avcodec_find_decoder(AVCodecID(codecId));
    if (!codec)
        Fail("codec not found");
    m_parser = av_parser_init(codec->id);
    if (!m_parser)
        Fail("parser not found");
    m_context = avcodec_alloc_context3(codec);
    if (!m_context)
        Fail("Could not allocate video codec context");
    // One thread: every picture comes out of the packet that completes it, at once.
    m_context->thread_count = 1;
    if (avcodec_open2(m_context, codec, nullptr) < 0)
        Fail("Could not open codec");
    m_decodedWithCodec = false;
    m_failStreak = 0;
    m_untried.clear();
}

void VideoDecoder::CloseCodec() {
    if (m_parser) {
        av_parser_close(m_parser);
        m_parser = nullptr;
    }
    avcodec_free_context(&m_context);
}

int VideoDecoder::CodecId() const {
    return m_context ? int(m_context->codec_id) : 0;
}

QString VideoDecoder::CodecName() const {
    return m_context && m_context->codec ? QString::fromLatin1(m_context->codec->name) : QString();
}

int VideoDecoder::Width() const {
    return m_context ? m_context->width : 0;
}

int VideoDecoder::Height() const {
    return m_context ? m_context->height : 0;
}

void VideoDecoder::Feed(const char* data, qsizetype size, const PictureHook& hook) {
    if (!m_context)
        Open();
    if (!m_decodedWithCodec) {
        if (m_untried.size() + size <= MaxUntried)
            m_untried.append(data, size);
        else
            m_untried.clear();
    }
    const QByteArray input = Padded(data, size);
    Parse(reinterpret_cast<const uint8_t*>(input.constData()), int(size), hook, true);
}

bool VideoDecoder::Parse(const uint8_t* data, int size, const PictureHook& hook, bool mayProbe) {
    while (size > 0) {
        const int used = av_parser_parse2(m_parser, m_context, &m_packet->data, &m_packet->size,
                                          data, size, AV_NOPTS_VALUE, AV_NOPTS_VALUE, 0);
        if (used < 0)
            return true;
        data += used;
        size -= used;
        if (m_packet->size == 0)
            continue;
        if (Decode(m_packet, hook))
            continue;
        ++m_failed;
        ++m_failStreak;
        if (!mayProbe)
            continue;
        if (m_decodedWithCodec && m_failStreak < ReprobeAfter)
            continue; // a damaged picture of a stream this codec decodes
        // Try the other codec on the same packet; before any picture, on every byte so far.
        const QByteArray packet(reinterpret_cast<const char*>(m_packet->data), m_packet->size);
        const QByteArray untried = m_decodedWithCodec ? QByteArray() : m_untried;
        SwitchCodec();
        if (!untried.isEmpty()) {
            m_untried = untried; // shared: a picture may drop it while it is parsed
            const QByteArray replay = Padded(untried.constData(), untried.size());
            Parse(reinterpret_cast<const uint8_t*>(replay.constData()), int(untried.size()), hook,
                  false);
            return false; // this payload was part of the replay
        }
        av_packet_unref(m_packet);
        const QByteArray padded = Padded(packet.constData(), packet.size());
        m_packet->data = reinterpret_cast<uint8_t*>(const_cast<char*>(padded.constData()));
        m_packet->size = int(packet.size());
        if (!Decode(m_packet, hook)) {
            ++m_failed;
            ++m_failStreak;
        }
        m_packet->data = nullptr;
        m_packet->size = 0;
    }
    return true;
}

void VideoDecoder::SwitchCodec() {
    const int failedId = CodecId();
    OpenCodec(failedId == AV_CODEC_ID_H264 ? AV_CODEC_ID_HEVC : AV_CODEC_ID_H264);
    ++m_switches;
}

bool VideoDecoder::Decode(AVPacket* packet, const PictureHook& hook) {
    int ret = avcodec_send_packet(m_context, packet);
    if (ret < 0)
        return false;
    for (;;) {
        ret = avcodec_receive_frame(m_context, m_frame);
        if (ret == AVERROR(EAGAIN) || ret == AVERROR_EOF)
            return true;
        if (ret < 0)
            return false;
        ++m_pictures;
        m_failStreak = 0;
        if (!m_decodedWithCodec) {
            m_decodedWithCodec = true;
            m_untried = QByteArray();
        }
        if (hook)
            hook(m_frame, packet ? packet->size : 0);
        av_frame_unref(m_frame);
    }
}

void VideoDecoder::Flush(const PictureHook& hook) {
    if (!m_context)
        return;
    // The parser holds the last picture until it sees the next one start.
    av_parser_parse2(m_parser, m_context, &m_packet->data, &m_packet->size, nullptr, 0,
                     AV_NOPTS_VALUE, AV_NOPTS_VALUE, 0);
    if (m_packet->size > 0 && !Decode(m_packet, hook))
        ++m_failed;
    Decode(nullptr, hook);
}

void VideoDecoder::Drain(const PictureHook& hook) {
    if (m_context)
        Decode(nullptr, hook);
}
