#pragma once

#include <QByteArray>
#include <QString>

// The 8-bit character set the device list files are written in (Windows-1251: Latin
// and Cyrillic). A character it cannot hold is written as "?".
QByteArray ToCp1251(const QString& text);
QString FromCp1251(const QByteArray& bytes);
// Whether every character of the text has a byte of its own there.
bool FitsCp1251(const QString& text);
