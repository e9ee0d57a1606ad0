#pragma once

#include "media/FocusMeasure.h"
#include "media/MonitorConnection.h"
#include "media/VideoDecoder.h"

#include <functional>
#include <memory>

struct AVFrame;

// One picture out of the pipeline.
struct PipelinePicture {
    const AVFrame* frame = nullptr;
    int packetSize = 0; // of the packet that completed it; 0 for one the decoder held back
    qint64 number = 0;  // 1 for the first picture of the stream
};

// What the owner of a pipeline does while it runs. Every member may be left empty.
struct PipelineHooks {
    // Asked before each packet and while waiting for one: true ends the run.
    std::function<bool()> stop;
    // Before each read of a packet (the window applies its mouse here).
    std::function<void()> idle;
    // A packet arrived and goes to the decoder.
    std::function<void()> decoding;
    std::function<void(const PipelinePicture&)> picture;
};

// The live video's way from the device to measured pictures, for the window and the
// command-line tool alike: the video connection, the decoder, and the focus measure with
// its work buffer and region. Only complete pictures come out: the bytes of a picture are
// decoded once the next one has begun (the stream says nowhere else where a picture ends),
// so a picture still arriving when the run stops, or when the connection breaks, is
// dropped and never measured. Created and used in one thread.
class DecodePipeline {
public:
    DecodePipeline();
    ~DecodePipeline();
    DecodePipeline(const DecodePipeline&) = delete;
    DecodePipeline& operator=(const DecodePipeline&) = delete;

    // Connects, logs in and starts the stream: a new stream for the decoder (the codec of
    // the last one tried first) and picture numbers from 1. Raises what
    // MonitorConnection::Open raises, MediaError when the decoder cannot be set up.
    void Open(const MonitorTarget& target);
    bool IsConnected() const;
    void Close();

    // Reads and decodes until `hooks.stop` says so or the connection ends, and hands every
    // complete picture to `hooks.picture`. With `drain` the pictures the decoder still holds
    // back (complete, waiting for their turn in display order) come out at the end, also
    // when the connection failed. Raises what MonitorConnection::ReadPacket raises.
    void Run(const PipelineHooks& hooks, bool drain);

    // The focus measure of a picture over the region; the edge image stays in Work().
    int Measure(const AVFrame* frame);
    void SetRegion(const FocusRegion& region) { m_region = region; }
    FocusRegion Region() const { return m_region; }
    const FocusWork& Work() const { return m_work; }

    const VideoDecoder& Decoder() const { return m_decoder; }

private:
    std::unique_ptr<MonitorConnection> m_connection;
    VideoDecoder m_decoder;
    bool m_decoderOpen = false;
    FocusWork m_work;
    FocusRegion m_region;
    qint64 m_pictures = 0;
};
