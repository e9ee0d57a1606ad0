#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

struct AVCodecContext;
struct AVCodecParserContext;
struct AVFrame;
struct AVPacket;

// Keeps FFmpeg's own messages (damaged pictures and the like) off the standard error.
void QuietMediaLog();

// The elementary stream of a camera (H.264 or H.265, the device does not say which) cut
// into pictures and decoded. The codec is found by trying: H.264 first and, while nothing
// has decoded yet, the other one after each failure. A codec that has decoded pictures
// keeps its place through a damaged picture; only a long run of failures with no picture
// between makes it try the other one again.
class VideoDecoder {
public:
    // Called for each decoded picture with the size of the packet it came from.
    using PictureHook = std::function<void(const AVFrame* picture, int packetSize)>;

    // Failed packets in a row, with no picture between, after which a codec that has
    // decoded before is given up for the other one.
    static constexpr int ReprobeAfter = 50;

    VideoDecoder();
    ~VideoDecoder();
    VideoDecoder(const VideoDecoder&) = delete;
    VideoDecoder& operator=(const VideoDecoder&) = delete;

    // Sets up the H.264 decoder and its parser. Raises MediaError with the set-up
    // failure's text ("codec not found", "parser not found", ...).
    void Open();
    // A new stream begins (another session): the codec that decoded the last one is tried
    // first, with the trial order as for a stream that has not decoded yet.
    void NewStream();

    // Feeds stream bytes as they came; `hook` gets every picture they complete.
    void Feed(const char* data, qsizetype size, const PictureHook& hook);
    // Hands out the pictures still held back (the stream has ended), the last one the
    // parser holds included, whether its end arrived or not.
    void Flush(const PictureHook& hook);
    // Hands out only the pictures the decoder holds back, all of them complete; the bytes
    // the parser holds (a picture whose end has not been seen) are dropped. The decoder
    // then takes nothing more until the next NewStream().
    void Drain(const PictureHook& hook);

    // 27 (H.264) or 173 (H.265); 0 before Open().
    int CodecId() const;
    // The decoder's short name ("h264", "hevc").
    QString CodecName() const;
    int Width() const;
    int Height() const;

    int Pictures() const { return m_pictures; }
    int FailedPackets() const { return m_failed; }
    int Switches() const { return m_switches; }

private:
    void OpenCodec(int codecId);
    void CloseCodec();
    // Parses and decodes; false when the codec changed and the bytes were handed over.
    bool Parse(const uint8_t* data, int size, const PictureHook& hook, bool mayProbe);
    // Decodes the parser's current packet; false on a decoding failure.
    bool Decode(AVPacket* packet, const PictureHook& hook);
    void SwitchCodec();

    AVCodecParserContext* m_parser = nullptr;
    AVCodecContext* m_context = nullptr;
    AVPacket* m_packet = nullptr;
    AVFrame* m_frame = nullptr;
    bool m_decodedWithCodec = false; // the current codec has given pictures
    int m_failStreak = 0;
    // The bytes fed since the current codec started, while it has given no picture yet:
    // the next codec tried starts from them, so the stream's first pictures are not lost.
    QByteArray m_untried;
    int m_pictures = 0;
    int m_failed = 0;
    int m_switches = 0;
};
