#pragma once

#include <QByteArray>
#include <QString>

struct AVFrame;

// One decoded picture as a JPEG file's bytes (the MJPEG encoder at a fixed high quality).
// Raises MediaError with the failure's text ("JPGcodec not found", ...) when it cannot be
// encoded.
QByteArray EncodeJpeg(const AVFrame* picture);

// Writes the picture as a JPEG to `path` (atomically). Raises MediaError as EncodeJpeg does,
// and FileError "File not create" (with the file and the file system's reason) when the
// file cannot be written.
void SaveFrameJpeg(const AVFrame* picture, const QString& path);
