#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <memory>

namespace devsim {

// A camera's elementary stream, cut into pictures (each one access unit, Annex B).
struct EncodedStream {
    QString codec; // "h264" or "h265"
    int width = 0;
    int height = 0;
    QList<QByteArray> pictures;
    bool loop = true; // played again from the start when it ends
};

// Main stream and sub-stream sizes of the simulated cameras.
constexpr int MainWidth = 1280;
constexpr int MainHeight = 720;
constexpr int SubWidth = 640;
constexpr int SubHeight = 360;
constexpr int StreamFps = 25;

// A moving test picture encoded with libavcodec (two seconds, a key frame every second).
// With `focusSweep` twelve seconds of it, as a lens turned through its sharp point shows
// it: blurred at the start, sharp half way, blurred again at the end. Encoded once per
// process on first use and then shared; null with `error` when this machine's FFmpeg has
// no such encoder.
std::shared_ptr<const EncodedStream> SyntheticStream(const QString& codec, int width, int height,
                                                     QString* error, bool focusSweep = false);

// The pictures of an H.264 (or, named *.h265 / *.hevc, H.265) elementary stream file,
// played once.
std::shared_ptr<const EncodedStream> FileStream(const QString& path, QString* error);

// The test picture of `frame` as a JPEG: the device's snapshot. The same arguments give
// the same bytes, so a test can hold a saved snapshot against them.
QByteArray SnapshotJpeg(int width, int height, int frame, QString* error);
// Which test picture a channel's snapshot shows.
inline int SnapshotPicture(int channel) {
    return 7 * channel;
}

} // namespace devsim
