#pragma once

// Helpers shared by the fuzz targets: turning the fuzzer's bytes into the texts the
// program would have, and a check that stops the run with a readable message.

#include "protocol/Exchange.h"

#include <QByteArray>
#include <QDir>
#include <QList>
#include <QString>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

// A broken property is a finding like a crash: print it and abort so libFuzzer keeps
// the input.
#define FUZZ_CHECK(cond)                                                                           \
    do {                                                                                           \
        if (!(cond)) {                                                                             \
            std::fprintf(stderr, "%s:%d: property failed: %s\n", __FILE__, __LINE__, #cond);       \
            std::abort();                                                                          \
        }                                                                                          \
    } while (0)

namespace fuzz {

inline QByteArray Bytes(const uint8_t* data, size_t size) {
    return QByteArray(reinterpret_cast<const char*>(data), qsizetype(size));
}

// Splits off the first `count` lines (LF-terminated); the rest of the input follows as the
// last element. Missing lines are empty.
inline QList<QByteArray> SplitHead(const QByteArray& in, int count) {
    QList<QByteArray> out;
    qsizetype at = 0;
    for (int i = 0; i < count; ++i) {
        const qsizetype nl = in.indexOf('\n', at);
        if (nl < 0) {
            out << in.mid(at);
            at = in.size();
            continue;
        }
        out << in.mid(at, nl - at);
        at = nl + 1;
    }
    out << in.mid(at);
    return out;
}

// Splits the input at every "<##>": several replies in one input.
inline QList<QByteArray> Parts(const QByteArray& in) {
    QList<QByteArray> out;
    qsizetype at = 0;
    for (;;) {
        const qsizetype sep = in.indexOf("<##>", at);
        out << in.mid(at, sep < 0 ? -1 : sep - at);
        if (sep < 0)
            return out;
        at = sep + 4;
    }
}

// A folder for the files a target reads, in memory where the system has such a place:
// on a disk every run would wait for the file system.
inline const QTemporaryDir& ScratchDir() {
    static const QTemporaryDir dir(QDir(QStringLiteral("/dev/shm")).exists()
                                       ? QStringLiteral("/dev/shm/torvin-fuzz-XXXXXX")
                                       : QDir::tempPath() + QStringLiteral("/torvin-fuzz-XXXXXX"));
    return dir;
}

// The same decoding the program applies to device texts it keeps.
inline QString Text(const QByteArray& bytes) {
    return DeviceText(bytes, 0);
}

// A log sink that takes every line, so the logging paths run as with the Log page on.
class CountingLog : public ExchangeLogSink {
public:
    qsizetype lines = 0;
    qsizetype characters = 0;
    bool LogEnabled() const override { return true; }
    void AppendLine(const QString& line) override {
        ++lines;
        characters += line.size();
    }
};

} // namespace fuzz
