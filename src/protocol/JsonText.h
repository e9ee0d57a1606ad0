#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// Textual access to the devices' JSON. Texts are never parsed into a tree: a value is
// found by the spacing the devices use ("name" : value, ", " between members) and
// replaced in place, so everything else goes back to the device exactly as it came.

// Read mode (empty newValue): the value of `key` inside `object`/`subObject` of `text`,
// or the member text of the object itself when `key` is empty.
// Replace mode: `text` with only that value replaced. Raises ConversionError only for
// the hexadecimal rule (current value holds "0x", newValue is not a decimal integer).
QString JsonField(const QString& text, const QString& object, const QString& subObject,
                  const QString& key, const QString& newValue);

// Replaces a value in a kept text in place (nothing when newValue is empty);
// `copy` receives the resulting text in every case.
void JsonFieldSet(QString& storedText, const QString& object, const QString& subObject,
                  const QString& key, const QString& newValue, QString& copy);
void JsonFieldSet(QString& storedText, const QString& object, const QString& subObject,
                  const QString& key, const QString& newValue);

// The keyed accessor the program reads and writes kept texts with: `key`, optionally inside
// `object` and its `sub` object. KeyValue is empty when the key is absent; SetKeyValue
// changes nothing for an empty value or an absent key.
QString KeyValue(const QString& text, const char* key, const char* object = nullptr,
                 const char* sub = nullptr);
void SetKeyValue(QString& text, const char* key, const QString& value, const char* object = nullptr,
                 const char* sub = nullptr);

// Device address form (0x0A01A8C0) <-> dotted text (192.168.1.10). IPToHex gives the empty
// text for a text without four parts and raises ConversionError for a part that is not a
// decimal number from 0 to 255.
QString HexToIP(const QString& hex);
QString IPToHex(const QString& ip);
// The last octet plus n; empty when it would pass 255 or the text has not four parts.
QString IPAddLast(const QString& ip, int n);

// Device number text -> integer: empty gives -1, a text with "0x" is hexadecimal.
qint32 ValueToInt(const QString& value);

QString BoolText(bool value);
QString BoolDigit(bool value);

// A JSON list such as [ "English", "Simplified Chinese" ] -> its items without quotes,
// brackets, braces or spaces.
QStringList JsonListToStrings(const QString& list);

// The lines of a text: CR LF, CR and LF all end a line; a line end at the very end does
// not start another (empty) line, and an empty text has no lines.
QStringList TextLines(const QString& text);

// The bytes followed by the UTF-8 bytes of the text.
QByteArray PacketWithText(const QByteArray& bytes, const QString& text);
