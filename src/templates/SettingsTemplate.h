#pragma once

#include <QDateTime>
#include <QHash>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>

class DeviceSession;

// A settings template: chosen configuration sections of one device, key by key, for making
// other devices alike. It never holds what makes a device itself (addresses, MAC, names,
// serial numbers, ports it is reached at, passwords).
//
// The file is JSON in UTF-8:
//
//   {
//     "format" : "torvin-lq-template",
//     "version" : 1,
//     "kind" : "camera",                       (the device it was taken from: or "recorder")
//     "captured" : "2026-12-13T17:40:00",      (local time; optional)
//     "sections" : {
//       "Camera.Param.[0]" : { "AeSensitivity" : 5, "ExposureParam.LeastTime" : "0x00000100" },
//       "AVEnc.Encode" : { "[0].MainFormat.Video.BitRate" : 2048 }
//     }
//   }
//
// A section is named as the device names it. Its keys are the paths of the values inside
// the section's object: member names joined by ".", an array's items as "[0]", "[1]", ...
// Each value is the device's own: a string, a number or true/false, as it sent it. A file of
// another "format" or of a later "version" is not read.

// One value of a section: where it sits in the device's text.
struct TextLeaf {
    QString key;         // "MainFormat.Video.BitRate"
    qsizetype start = 0; // the value's text in the section text
    qsizetype length = 0;
};

// The values of a kept section text ("Camera.Param.[0]" : { ... }, as the device sent it),
// in the order of the text. Raises ConversionError for a text that is not of that shape.
QList<TextLeaf> SectionLeaves(const QString& kept);

// A value's text as the device sent it ("512", "\"VBR\"", "true") as a JSON value.
QJsonValue LeafValue(QStringView text);
// The text a value is written as into the device's own text. Raises InputError for a text
// value the device text rule refuses, or a value that is neither text, number nor true/false.
QString LeafText(const QJsonValue& value);
// A value for people: text without quotes, numbers and true/false as written.
QString ValueText(const QJsonValue& value);

// Whether a key names an address, a MAC, a name, a serial number, a port the device is
// reached at or a password (of the key's last member name).
bool IsIdentityKey(const QString& key);

struct TemplateSection {
    QString name;
    QList<QPair<QString, QJsonValue>> keys; // in the order of the device's text
};

struct SettingsTemplate {
    static constexpr int Version = 1;
    QString kind; // "camera" or "recorder"
    QDateTime captured;
    QList<TemplateSection> sections;

    int KeyCount() const;
};

// "camera" for a device with one channel, "recorder" otherwise (the login's "ChannelNum").
QString DeviceKind(const QString& channelNum);

// The sections a template takes by default: those of the Camera page, the network services
// of the Network page and the Alarm page, channel 0, as this kind of device has them.
QStringList DefaultTemplateSections(const QString& kind);
// The sections only a camera has (a recorder has them per channel under other names).
bool CameraOnlySection(const QString& name);

// Reads `sections` (by default DefaultTemplateSections) from the logged-in session and
// keeps every value but the identity keys and the keys `drop` names ("key" in every
// section, or "section:key"). A section the device does not give, or that has nothing
// left, is left out. Raises ExchangeError and ConversionError.
SettingsTemplate CaptureTemplate(DeviceSession& session, const QString& kind,
                                 QStringList sections = {}, const QStringList& drop = {});

// The template as the file holds it, and back. ReadTemplate raises FileError for a file
// that cannot be read or is not a template of a version this program reads, and
// InputError for a template that names an identity key or holds a value the device text
// rule refuses (it is refused whole: nothing of it is sent to any device).
QByteArray TemplateJson(const SettingsTemplate& t);
SettingsTemplate ParseTemplate(const QByteArray& json, const QString& path = QString());
void WriteTemplate(const QString& path, const SettingsTemplate& t);
SettingsTemplate ReadTemplate(const QString& path);

// One key whose value on the device is not the template's.
struct TemplateDifference {
    QString section;
    QString key;
    QJsonValue device;
    QJsonValue wanted;
};

// A device compared with a template.
struct TemplateAudit {
    QList<TemplateDifference> differences;
    // Sections (key empty) and keys of the template the device does not have.
    QList<QPair<QString, QString>> notApplicable;
    // The section texts as read, by name, for the sections that differ.
    QHash<QString, QString> kept;
    bool Same() const { return differences.isEmpty(); }
};

// Reads each section of the template from the logged-in session and compares it key by
// key. `kind` is the device's: a camera-only section is not applicable to a recorder, and
// a section the device refuses to give is not applicable to it. Raises ExchangeError and
// ConversionError.
TemplateAudit AuditTemplate(DeviceSession& session, const SettingsTemplate& t, const QString& kind);

// The section text with the differing keys set to the template's values, the rest of it
// exactly as the device sent it. Raises InputError for a value the device text rule
// refuses and ConversionError for a text that is not a section.
QString SectionWithValues(const QString& kept, const QList<TemplateDifference>& differences);
