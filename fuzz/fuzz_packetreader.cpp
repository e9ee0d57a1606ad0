// The reply reader of SendCommand (ReadReply and ReadExactly) over a fake stream that
// hands its bytes over in chunks, as a socket does.
//
// Input: byte 0 the chunk size (0: everything at once), bytes 1 and 2 the request's
// message id bytes (14 and 15), byte 3 flags (bit 0: exchange log on), then the bytes the
// device sends.
//
// Besides "no crash, no unbounded allocation", the result is compared with a plain walk
// over the stream: the reply is the first packet whose id is the request's plus one, and
// the reader raises exactly when the stream ends before it or announces a payload longer
// than Packet::MaxPayload.

#include "FuzzSupport.h"
#include "protocol/Packet.h"

#include <QIODevice>

namespace {

// A sequential device that makes `chunk` more bytes available at each wait.
class ChunkedStream : public QIODevice {
public:
    ChunkedStream(QByteArray bytes, qsizetype chunk) : m_bytes(std::move(bytes)), m_chunk(chunk) {
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
        Arrive();
    }
    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override {
        return (m_arrived - m_read) + QIODevice::bytesAvailable();
    }
    bool waitForReadyRead(int) override {
        ++waits;
        if (m_arrived >= m_bytes.size())
            return false;
        Arrive();
        return true;
    }
    int waits = 0;

protected:
    qint64 readData(char* out, qint64 max) override {
        const qint64 n = qMin<qint64>(max, m_arrived - m_read);
        memcpy(out, m_bytes.constData() + m_read, size_t(n));
        m_read += n;
        return n;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    void Arrive() {
        m_arrived = m_chunk <= 0 ? m_bytes.size() : qMin(m_bytes.size(), m_arrived + m_chunk);
    }
    QByteArray m_bytes;
    qsizetype m_chunk;
    qsizetype m_arrived = 0;
    qsizetype m_read = 0;
};

struct Expected {
    bool raises = true;
    QByteArray reply;
};

// The reply as a plain walk over the stream finds it.
Expected Walk(const QByteArray& s, int replyId) {
    Expected e;
    qsizetype at = 0;
    for (;;) {
        if (s.size() - at < Packet::HeaderSize)
            return e;
        const QByteArray header = s.mid(at, Packet::HeaderSize);
        at += Packet::HeaderSize;
        const auto* d = reinterpret_cast<const uchar*>(header.constData());
        const bool valid = d[0] == 0xFF && d[1] == 0x01;
        const quint32 length =
            valid ? quint32(d[16] | d[17] << 8 | d[18] << 16) | quint32(d[19]) << 24 : 0;
        const int id = valid ? d[14] * 256 + d[15] : 0;
        QByteArray packet = header;
        if (length != 0) {
            if (length > Packet::MaxPayload || s.size() - at < qsizetype(length))
                return e;
            packet = s.mid(at, length);
            at += length;
        }
        if (id == replyId) {
            e.raises = false;
            e.reply = packet;
            return e;
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 4)
        return 0;
    const qsizetype chunk = data[0];
    const int requestId = data[1] * 256 + data[2];
    const bool logging = data[3] & 1;
    const QByteArray stream = fuzz::Bytes(data + 4, size - 4);

    fuzz::CountingLog log;
    SetExchangeLogSink(&log);
    ChunkedStream device(stream, chunk);
    std::function<QString()> timeLine;
    if (logging)
        timeLine = [] { return QStringLiteral("00:00:00 - IP: 127.0.0.1 : 34567"); };

    bool raised = false;
    QByteArray reply;
    try {
        // The stream never waits, so no time-out or deadline can pass.
        reply = ReadReply(&device, 60000, requestId + 256, QStringLiteral("Get X"), timeLine);
    } catch (const ExchangeError&) {
        raised = true;
    }
    SetExchangeLogSink(nullptr);

    const Expected expected = Walk(stream, requestId + 256);
    FUZZ_CHECK(raised == expected.raises);
    if (!raised)
        FUZZ_CHECK(reply == expected.reply);
    FUZZ_CHECK(logging || log.lines == 0);
    return 0;
}
