#pragma once

#include <QByteArray>
#include <QString>

struct AVFrame;

// One decoded picture as a JPEG file's bytes (the MJPEG encoder at a fixed high quality).
// Empty, with the failure's text in `error`, when it cannot be encoded.
QByteArray EncodeJpeg(const AVFrame* picture, QString* error);

// Writes the picture as a JPEG to `path` (atomically). False with the failure's text
// ("JPGcodec not found", ..., "File not create") in `error`.
bool SaveFrameJpeg(const AVFrame* picture, const QString& path, QString* error);
