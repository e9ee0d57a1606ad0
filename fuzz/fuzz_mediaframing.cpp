// The framing of the live-video stream: ReadMediaPacket cutting the packets of a monitor
// connection into the payloads that go to the picture decoder, one after another until
// the stream ends, over a reader that hands out the input's bytes as the connection would
// (and raises as it does when the connection closes first).
//
// Input: byte 0 the number of the read (counted from 1 over the whole stream) at which a
// stop is asked for instead (0: never), then the bytes the camera sends.
//
// Besides "no crash, no allocation ahead of the bytes that came": the payloads and the
// way the stream ends (closed, or a length beyond the limit) are those of a plain walk
// over the stream; a stop gives an empty payload and loses nothing but the bytes of the
// packet it interrupted.

#include "FuzzSupport.h"
#include "media/MonitorConnection.h"
#include "protocol/Errors.h"
#include "protocol/Packet.h"

#include <cstring>

namespace {

struct ConnectionClosed {};

enum class End { Closed, TooLong };

// The packet reader's rules, spelled out over the whole stream at once.
struct Walk {
    QList<QByteArray> payloads;
    End end = End::Closed;
};

Walk Expected(const QByteArray& s, int stopAt) {
    Walk w;
    constexpr qsizetype Step = 256 * 1024;
    qsizetype at = 0;
    int reads = 0;
    for (;;) {
        if (++reads == stopAt) {
            w.payloads << QByteArray();
            continue;
        }
        if (s.size() - at < Packet::HeaderSize)
            return w;
        const auto* d = reinterpret_cast<const uchar*>(s.constData() + at);
        at += Packet::HeaderSize;
        const quint32 length = quint32(d[16] | d[17] << 8 | d[18] << 16) | quint32(d[19]) << 24;
        if (d[0] != 0xFF || d[1] != 0x01 || length == 0) {
            w.payloads << QByteArray();
            continue;
        }
        if (length > Packet::MaxPayload) {
            w.end = End::TooLong;
            return w;
        }
        QByteArray payload;
        bool stopped = false;
        for (qsizetype got = 0; got < qsizetype(length) && !stopped;) {
            const qsizetype piece = qMin(Step, qsizetype(length) - got);
            if (++reads == stopAt) {
                stopped = true;
                break;
            }
            if (s.size() - at < piece)
                return w;
            payload += s.mid(at, piece);
            at += piece;
            got += piece;
        }
        w.payloads << (stopped ? QByteArray() : payload);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1)
        return 0;
    const int stopAt = data[0];
    const QByteArray stream = fuzz::Bytes(data + 1, size - 1);

    qsizetype at = 0;
    int reads = 0;
    const MediaRead read = [&](char* to, qint64 count) {
        FUZZ_CHECK(count > 0);
        if (++reads == stopAt)
            return false;
        if (stream.size() - at < count)
            throw ConnectionClosed{};
        std::memcpy(to, stream.constData() + at, size_t(count));
        at += count;
        return true;
    };

    Walk got;
    try {
        for (;;)
            got.payloads << ReadMediaPacket(read);
    } catch (const ConnectionClosed&) {
        got.end = End::Closed;
    } catch (const ExchangeError&) {
        got.end = End::TooLong;
    }

    const Walk expected = Expected(stream, stopAt);
    FUZZ_CHECK(got.end == expected.end);
    FUZZ_CHECK(got.payloads == expected.payloads);
    return 0;
}
