#pragma once

#include "discovery/DeviceList.h"

#include <QList>
#include <QString>

#include <functional>

// The device list file: ";"-separated columns 2 to 6 of the table, header line first,
// Windows-1251, CR LF line ends. Plain texts are stored as they are; see StoredField.
namespace ListFile {

extern const char* const DialogFilter; // file dialogs' filter

// The header line's fields (" IP address", " TCP port", ...).
QStringList HeaderFields();

// The file's bytes: the header and one line per row. Each text of a row that Windows-1251
// cannot hold whole (its other characters are written as "?") goes to *unstorable, once.
QByteArray Encode(const QList<DeviceRow>& rows, QStringList* unstorable = nullptr);

// Writes the header and one line per row, atomically. Raises FileError when it fails (the
// old file is then left as it was). *unstorable as for Encode.
void Write(const QString& path, const QList<DeviceRow>& rows, QStringList* unstorable = nullptr);

// A list of MaxListDevices devices takes about 1 MB; larger files are refused unread.
constexpr qint64 MaxFileSize = 4 * 1024 * 1024;

// Reads a file line by line, handing each accepted row to `take` as it is read (a long list
// is not held twice). False when there is no such file. The first line is skipped whatever
// it holds; a line of fewer than 2 or more than 5 fields is skipped. A field in double quotes
// (the form StoredField writes) may hold ";" and line breaks.
//
// A load that stops raises, after the rows before the stop were taken: ConversionError for
// a line whose address has a part that is not a number; FileError for a file that cannot be
// opened, one over MaxFileSize (refused before reading) and one with more than
// MaxListDevices devices (the first ones were taken).
bool Read(const QString& path, const std::function<void(const DeviceRow&)>& take);

// How a field is stored: as it is, unless it holds a ";", a double quote or a line break, or
// starts like a spreadsheet formula ("=", "+", "-", "@", a tab or CR; or "'"). Such a field
// is put in double quotes with each quote doubled, the formula-like ones behind a "'" that
// reading drops, so that every text reads back as it was written.
QString StoredField(const QString& field);

} // namespace ListFile
