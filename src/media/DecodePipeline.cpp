/*
 * Runs the live video from one connection through the decoder and numbers the pictures that come
 * out. Open must come before Run. The caller applies Measure to the pictures Run hands it, and the
 * focus work buffer and region persist across streams.
 */
#include "media/DecodePipeline.h"

extern "C" {
#include <libavutil/frame.h>
}

DecodePipeline::DecodePipeline() = default;

DecodePipeline::~DecodePipeline() {
    Close();
}

void DecodePipeline::Open(const MonitorTarget& target) {
    // Any earlier connection is ended first. The decoder is opened once, and later opens only
    // start a new stream on it.
    Close();
    if (!m_decoderOpen) {
        m_decoder.Open();
        m_decoderOpen = true;
    } else {
        m_decoder.NewStream();
    }
    m_pictures = 0;
    m_connection = std::make_unique<MonitorConnection>();
    m_connection->Open(target);
}

bool DecodePipeline::IsConnected() const {
    return m_connection && m_connection->IsConnected();
}

void DecodePipeline::Close() {
    if (m_connection) {
        m_connection->Close();
        m_connection.reset();
    }
}

void DecodePipeline::Run(const PipelineHooks& hooks, bool drain) {
    const auto stop = [&hooks] { return hooks.stop && hooks.stop(); };
    const VideoDecoder::PictureHook onPicture = [&](const AVFrame* frame, int packetSize) {
        // Numbers continue from m_pictures, which Open resets, so the first picture of a stream is
        // 1.
        const PipelinePicture picture{frame, packetSize, ++m_pictures};
        if (hooks.picture)
            hooks.picture(picture);
    };
    try {
        while (!stop() && IsConnected()) {
            if (hooks.idle)
                hooks.idle();
            const QByteArray payload = m_connection->ReadPacket(stop);
            if (payload.isEmpty())
                continue;
            if (hooks.decoding)
                hooks.decoding();
            m_decoder.Feed(payload.constData(), payload.size(), onPicture);
        }
    } catch (...) {
        // The decoder is drained before the exception is rethrown, so complete pictures still
        // reach hooks.picture when the read failed.
        if (drain)
            m_decoder.Drain(onPicture);
        throw;
    }
    if (drain)
        m_decoder.Drain(onPicture);
}

int DecodePipeline::Measure(const AVFrame* frame) {
    // For the whole picture the line size stands in for the width, so padding bytes at the end of
    // each line are measured too.
    if (m_region.IsWhole())
        return FocusMeasure(frame->data[0], frame->linesize[0], frame->height, m_work);
    return FocusMeasureRegion(frame->data[0], frame->linesize[0], frame->width, frame->height,
                              m_region, m_work);
}
