/*
 * Captures, stores, compares and applies settings templates by the offsets of values in a device's
 * own section text. LeafWalker turns a section text into TextLeaf records, each holding a dotted
 * key and the place of its value. CaptureTemplate converts each leaf with LeafValue and drops
 * identity keys. TemplateJson and ParseTemplate move a template to and from its file, and
 * ParseTemplate refuses the whole file on an identity key or a value that cannot be written.
 * AuditTemplate reads the same sections back and compares them leaf by leaf, keeping the raw text
 * of each section that differs. SectionWithValues then patches that kept text in place with
 * LeafText.
 */
#include "templates/SettingsTemplate.h"

#include "discovery/TableString.h"
#include "maintenance/DeviceTransfer.h"
#include "pages/Sections.h"
#include "protocol/DeviceText.h"
#include "protocol/Errors.h"
#include "protocol/JsonText.h"
#include "protocol/RetCode.h"
#include "session/DeviceSession.h"
#include "session/SectionTable.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

#include <algorithm>
#include <cmath>

namespace {

// ParseTemplate refuses any file whose "format" is not exactly this text.
const QString FormatName = QStringLiteral("torvin-lq-template");
// A template is a few hundred keys; anything far larger is not one.
constexpr qint64 MaxTemplateBytes = 4 * 1024 * 1024;

// Walks a device's JSON text, noting where each value sits. The text is never rebuilt: a
// write replaces values in place, so the rest goes back exactly as the device sent it.
class LeafWalker {
public:
    // Holds a reference, not a copy, so the text must outlive the walker. SectionLeaves passes its
    // own argument, which lives longer than the temporary walker.
    explicit LeafWalker(const QString& text) : m_s(text) {}

    // For `"Camera.Param.[0]" : { "A" : 5, "B" : [1, 2] }` this yields the keys A, B[0] and B[1].
    // Their offsets count from the start of the whole text, name prefix included.
    QList<TextLeaf> Walk() {
        Space();
        // A kept section starts with its name: "Camera.Param.[0]" : { ... }
        if (At() == u'"') {
            String();
            Space();
            Expect(u':');
        }
        Value(QString(), 0);
        Space();
        // Any text after the one value is refused, so two values in one text raise.
        if (m_i != m_s.size())
            Bad();
        return m_out;
    }

private:
    // Past the end this gives a null QChar, so every comparison with a quote or bracket just fails
    // instead of reading out of range.
    QChar At() const { return m_i < m_s.size() ? m_s[m_i] : QChar(); }
    void Space() {
        while (m_i < m_s.size() && m_s[m_i].isSpace())
            ++m_i;
    }
    // The reported position is 1-based.
    [[noreturn]] void Bad() const {
        throw ConversionError(QCoreApplication::translate(
                                  "Templates", "Текст раздела устройства не читается (символ %1)")
                                  .arg(m_i + 1));
    }
    void Expect(QChar c) {
        Space();
        if (At() != c)
            Bad();
        ++m_i;
    }
    // Skips a quoted text; its content.
    QString String() {
        // Starts on the opening quote. A backslash skips the character after it, so \" does not
        // end the text. Escapes are not decoded, so member names become keys exactly as written.
        const qsizetype start = ++m_i;
        while (m_i < m_s.size() && m_s[m_i] != u'"')
            m_i += m_s[m_i] == u'\\' ? 2 : 1;
        if (m_i >= m_s.size())
            Bad();
        // The post-increment steps past the closing quote.
        return m_s.mid(start, m_i++ - start);
    }
    void Value(const QString& path, int depth) {
        // Nesting deeper than 32 is refused, which bounds the recursion.
        if (depth > 32)
            Bad();
        Space();
        const QChar c = At();
        if (c == u'{') {
            ++m_i;
            Space();
            // An empty object or array produces no leaf, so it never appears in a template.
            if (At() == u'}') {
                ++m_i;
                return;
            }
            for (;;) {
                Space();
                if (At() != u'"')
                    Bad();
                const QString name = String();
                Expect(u':');
                // Members of the root object get no leading dot. Deeper members are joined with
                // ".".
                Value(path.isEmpty() ? name : path + u'.' + name, depth + 1);
                Space();
                if (At() == u'}') {
                    ++m_i;
                    return;
                }
                Expect(u',');
            }
        }
        if (c == u'[') {
            ++m_i;
            Space();
            if (At() == u']') {
                ++m_i;
                return;
            }
            for (int n = 0;; ++n) {
                // Items are appended without a dot, giving B[0], or [0] for a root array.
                Value(path + u'[' + QString::number(n) + u']', depth + 1);
                Space();
                if (At() == u']') {
                    ++m_i;
                    return;
                }
                Expect(u',');
            }
        }
        // A leaf is a scalar. It is either quoted text or a bare run up to a space, comma or
        // closing bracket. The bare run is not checked here; LeafValue judges it later.
        const qsizetype start = m_i;
        if (c == u'"') {
            String();
        } else {
            while (m_i < m_s.size() && !m_s[m_i].isSpace() && m_s[m_i] != u',' &&
                   m_s[m_i] != u'}' && m_s[m_i] != u']')
                ++m_i;
            // An empty bare run, as in `[1,,2]`, raises.
            if (m_i == start)
                Bad();
        }
        // For strings the span includes both quotes, which LeafValue relies on.
        m_out.append({path, start, m_i - start});
    }

    const QString& m_s;
    qsizetype m_i = 0;
    QList<TextLeaf> m_out;
};

// Two numbers compare by their double value, so 2048 read as an integer equals 2048.0 from a file.
// Everything else uses QJsonValue equality.
bool SameValue(const QJsonValue& a, const QJsonValue& b) {
    if (a.isDouble() && b.isDouble())
        return a.toDouble() == b.toDouble();
    return a == b;
}

// The key's last member name, without the array items after it: "ChannelTitle.Name" and
// "Servers[1]" give "Name" and "Servers".
QString LastName(const QString& key) {
    // With no dot, lastIndexOf gives -1 and the whole key is taken. "[0].Name" gives "name".
    // Lower-casing makes the identity match ignore case.
    QString name = key.mid(key.lastIndexOf(u'.') + 1);
    if (const qsizetype bracket = name.indexOf(u'['); bracket >= 0)
        name.truncate(bracket);
    return name.toLower();
}

// Only Channel is set: 1 for "camera", 4 for any other kind. That is all LoadPlan and SectionName
// see.
TableString DeviceOfKind(const QString& kind) {
    TableString device;
    device.Channel = kind == QLatin1String("camera") ? 1 : 4;
    return device;
}

[[noreturn]] void NotATemplate(const QString& path, const QString& why) {
    throw FileError(path, why);
}

} // namespace

QList<TextLeaf> SectionLeaves(const QString& kept) {
    return LeafWalker(kept).Walk();
}

// Text without backslashes is taken between the quotes as it stands. Escaped text is wrapped in [
// ] so QJsonDocument decodes it as one string.
QJsonValue LeafValue(QStringView text) {
    if (text.startsWith(u'"')) {
        const QStringView inner = text.mid(1, text.size() - 2);
        if (!inner.contains(u'\\'))
            return inner.toString();
        const QJsonArray parsed =
            QJsonDocument::fromJson((u'[' + text.toString() + u']').toUtf8()).array();
        if (parsed.size() != 1 || !parsed[0].isString())
            throw ConversionError(
                QCoreApplication::translate("Templates", "Значение устройства не читается: %1")
                    .arg(text.toString()));
        return parsed[0];
    }
    if (text == u"true" || text == u"false")
        return text == u"true";
    if (text == u"null")
        return QJsonValue(QJsonValue::Null);
    bool ok = false;
    // Integers are tried first so large ones keep their exact value. Then comes a finite double,
    // so "512" gives 512 and "1.5" gives 1.5. Anything else raises.
    if (const qint64 n = text.toLongLong(&ok); ok)
        return n;
    if (const double d = text.toDouble(&ok); ok && std::isfinite(d))
        return d;
    throw ConversionError(
        QCoreApplication::translate("Templates", "Значение устройства не читается: %1")
            .arg(text.toString()));
}

QString LeafText(const QJsonValue& value) {
    switch (value.type()) {
    case QJsonValue::String:
        // CheckedDeviceText may raise for text the device rule refuses.
        return u'"' + CheckedDeviceText(value.toString()) + u'"';
    case QJsonValue::Bool:
        return BoolText(value.toBool());
    case QJsonValue::Null:
        return QStringLiteral("null");
    case QJsonValue::Double: {
        const double d = value.toDouble();
        if (!std::isfinite(d))
            break;
        // Whole numbers below 2^53 print without a fraction, so 2048.0 gives "2048". Other values
        // print in the shortest exact form, so 0.1 gives "0.1". Infinities, NaN, arrays, objects
        // and undefined values reach the throw below.
        if (std::trunc(d) == d && std::fabs(d) < 9007199254740992.0)
            return QString::number(value.toInteger(qint64(d)));
        return QString::number(d, 'g', QLocale::FloatingPointShortest);
    }
    default:
        break;
    }
    throw InputError(
        QCoreApplication::translate("Templates", "Значение шаблона не может быть записано: %1")
            .arg(QString::fromUtf8(
                QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact))));
}

QString ValueText(const QJsonValue& value) {
    if (value.isString())
        return value.toString();
    if (value.isUndefined())
        return QString();
    // QJsonDocument cannot hold a bare scalar, so the value is written inside a one-element array
    // and the brackets are cut off: 5 gives "5" and true gives "true".
    const QByteArray json = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(json.mid(1, json.size() - 2));
}

bool IsIdentityKey(const QString& key) {
    // Addresses, MAC, names, serial numbers, the ports a device is reached at, accounts.
    static const QSet<QString> names = {
        "hostip",     "gateway",  "submask",    "mac",        "sn",      "serialno",
        "serialnum",  "hostname", "name",       "tcpport",    "udpport", "httpport",
        "sslport",    "ip",       "ipaddr",     "ipaddress",  "address", "spareaddress",
        "serveraddr", "serverip", "dnsserver1", "dnsserver2", "boxid",   "cloudid",
        "deviceid",   "uuid",     "ssid",       "keys",       "user",    "username",
        "password",   "passwd",   "pwd",
    };
    // Also catches any last name containing password or passwd, so "Users[0].AdminPassword" gives
    // "adminpassword" and is caught.
    const QString name = LastName(key);
    return names.contains(name) || name.contains(QLatin1String("password")) ||
           name.contains(QLatin1String("passwd"));
}

int SettingsTemplate::KeyCount() const {
    int n = 0;
    for (const TemplateSection& s : sections)
        n += int(s.keys.size());
    return n;
}

QString DeviceKind(const QString& channelNum) {
    // Only "1" gives a camera; 0, an empty count or any other count gives a recorder.
    return ValueToInt(channelNum) == 1 ? QStringLiteral("camera") : QStringLiteral("recorder");
}

bool CameraOnlySection(const QString& name) {
    for (const SectionId id : CameraOnlySections()) {
        const SectionDef& s = Section(id);
        // A per-channel name carries its index after the base, so it matches by prefix. A fixed
        // name must match exactly.
        if (s.perChannel ? name.startsWith(QLatin1String(s.name)) : name == QLatin1String(s.name))
            return true;
    }
    return false;
}

QStringList DefaultTemplateSections(const QString& kind) {
    // Not the device's own address and how it gets one (the LAN and Wi-Fi settings and
    // their DHCP switches), nor abilities, nor the recorder's per-camera encoding.
    static const QList<SectionId> left = {
        SectionId::SimplifyEncode, SectionId::EncodeCapability, SectionId::NetCommon,
        SectionId::Wifi,           SectionId::NetDHCPWifi,      SectionId::NetDHCPLan,
    };
    const TableString device = DeviceOfKind(kind);
    QStringList names;
    // Pages are taken in this order, channel 0 each time, using the record DeviceOfKind builds.
    // Duplicates are possible and CaptureTemplate removes them.
    for (const PageKind page : {PageKind::Camera, PageKind::Network, PageKind::Alarm})
        for (const SectionId id : LoadPlan(page, device))
            if (!left.contains(id))
                names << SectionName(id, device, 0);
    return names;
}

SettingsTemplate CaptureTemplate(DeviceSession& session, const QString& kind, QStringList sections,
                                 const QStringList& drop) {
    SettingsTemplate t;
    t.kind = kind;
    t.captured = QDateTime::currentDateTime();
    if (sections.isEmpty())
        sections = DefaultTemplateSections(kind);
    // The first occurrence is kept, so the order stays and each section is read once.
    sections.removeDuplicates();
    for (const QString& name : sections) {
        const DeviceSession::Section got = session.GetSection(name);
        // A refused or empty section is skipped instead of failing the whole capture.
        if (!IsSuccess(got.ret) || got.object.isEmpty())
            continue;
        TemplateSection section{name, {}};
        for (const TextLeaf& leaf : SectionLeaves(got.object)) {
            // A plain drop entry such as "BitRate" would have to equal the full key path. An entry
            // like "AVEnc.Encode:[0].MainFormat.Video.BitRate" drops the key only in that section.
            if (IsIdentityKey(leaf.key) || drop.contains(leaf.key) ||
                drop.contains(name + u':' + leaf.key))
                continue;
            section.keys.append(
                {leaf.key, LeafValue(QStringView(got.object).mid(leaf.start, leaf.length))});
        }
        // A section whose keys were all filtered out is not recorded.
        if (!section.keys.isEmpty())
            t.sections << section;
    }
    return t;
}

QByteArray TemplateJson(const SettingsTemplate& t) {
    QJsonObject sections;
    for (const TemplateSection& s : t.sections) {
        QJsonObject keys;
        // QJsonObject keeps its keys sorted. The file therefore lists sections and keys
        // alphabetically, and a template read back has that order, not the device text's.
        for (const auto& [key, value] : s.keys)
            keys.insert(key, value);
        sections.insert(s.name, keys);
    }
    QJsonObject root{{"format", FormatName},
                     {"version", SettingsTemplate::Version},
                     {"kind", t.kind},
                     {"sections", sections}};
    // An invalid date is left out; reading the file back then gives an invalid QDateTime from the
    // empty string.
    if (t.captured.isValid())
        root.insert("captured", t.captured.toString(Qt::ISODate));
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

SettingsTemplate ParseTemplate(const QByteArray& json, const QString& path) {
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &error);
    if (!doc.isObject())
        NotATemplate(path, QStringLiteral("not a settings template (%1)").arg(error.errorString()));
    const QJsonObject root = doc.object();
    if (root.value("format").toString() != FormatName)
        NotATemplate(path, QStringLiteral("not a settings template"));
    // A missing or non-integer version reads as 0 and is refused.
    const int version = root.value("version").toInt(0);
    if (version < 1 || version > SettingsTemplate::Version)
        NotATemplate(path, QStringLiteral("a settings template of version %1; this program reads "
                                          "version %2")
                               .arg(root.value("version").toVariant().toString())
                               .arg(SettingsTemplate::Version));
    SettingsTemplate t;
    t.kind = root.value("kind").toString();
    if (t.kind != QLatin1String("camera") && t.kind != QLatin1String("recorder"))
        NotATemplate(path,
                     QStringLiteral("the template's \"kind\" is neither camera nor recorder"));
    t.captured = QDateTime::fromString(root.value("captured").toString(), Qt::ISODate);
    const QJsonValue sections = root.value("sections");
    if (!sections.isObject())
        NotATemplate(path, QStringLiteral("the template has no \"sections\""));
    QStringList identity;
    const QJsonObject all = sections.toObject();
    for (auto s = all.begin(); s != all.end(); ++s) {
        // Each section must be an object with a non-empty name that IsDeviceText accepts.
        if (!s.value().isObject() || !IsDeviceText(s.key()) || s.key().isEmpty())
            NotATemplate(path,
                         QStringLiteral("the section \"%1\" is not a list of keys").arg(s.key()));
        TemplateSection section{s.key(), {}};
        const QJsonObject keys = s.value().toObject();
        for (auto k = keys.begin(); k != keys.end(); ++k) {
            // Identity keys are collected over the whole file so one message names them all. A
            // value LeafText refuses raises at once, before that list is reported.
            if (IsIdentityKey(k.key()))
                identity << s.key() + u' ' + k.key();
            try {
                // Called only for its check; the result is dropped and the error is raised again
                // with the section and key in front.
                LeafText(k.value());
            } catch (const InputError& e) {
                throw InputError(QStringLiteral("%1 %2: %3").arg(s.key(), k.key(), e.message()));
            }
            section.keys.append({k.key(), k.value()});
        }
        t.sections << section;
    }
    if (!identity.isEmpty())
        throw InputError(QStringLiteral("the template holds keys that make a device itself "
                                        "(addresses, names, passwords), which no template may "
                                        "carry: ") +
                         identity.join(QStringLiteral(", ")));
    return t;
}

void WriteTemplate(const QString& path, const SettingsTemplate& t) {
    WriteFileAtomically(path, TemplateJson(t));
}

SettingsTemplate ReadTemplate(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw FileError(path, f.errorString());
    // The size is checked before reading, so an oversized file is refused without being loaded.
    if (f.size() > MaxTemplateBytes) {
        const QString text =
            FileTooBigText(QCoreApplication::translate("Templates", "Файл шаблона"), path, f.size(),
                           MaxTemplateBytes);
        throw FileError(path, text, text);
    }
    return ParseTemplate(f.readAll(), path);
}

TemplateAudit AuditTemplate(DeviceSession& session, const SettingsTemplate& t,
                            const QString& kind) {
    TemplateAudit audit;
    for (const TemplateSection& s : t.sections) {
        // For anything but a camera, a camera-only section is listed with an empty key and not
        // read at all.
        if (kind != QLatin1String("camera") && CameraOnlySection(s.name)) {
            audit.notApplicable.append({s.name, QString()});
            continue;
        }
        const DeviceSession::Section got = session.GetSection(s.name);
        if (!IsSuccess(got.ret) || got.object.isEmpty()) {
            audit.notApplicable.append({s.name, QString()});
            continue;
        }
        QHash<QString, TextLeaf> leaves;
        // If a key repeats, insert keeps its last leaf.
        for (const TextLeaf& leaf : SectionLeaves(got.object))
            leaves.insert(leaf.key, leaf);
        bool differs = false;
        for (const auto& [key, wanted] : s.keys) {
            const auto leaf = leaves.constFind(key);
            // A template key the device text lacks is listed with its key, and the other keys are
            // still compared.
            if (leaf == leaves.cend()) {
                audit.notApplicable.append({s.name, key});
                continue;
            }
            const QJsonValue value =
                LeafValue(QStringView(got.object).mid(leaf->start, leaf->length));
            if (!SameValue(value, wanted)) {
                audit.differences.append({s.name, key, value, wanted});
                differs = true;
            }
        }
        // Raw text is kept only for sections that differ, because SectionWithValues works from
        // that text.
        if (differs)
            audit.kept.insert(s.name, got.object);
    }
    return audit;
}

QString SectionWithValues(const QString& kept, const QList<TemplateDifference>& differences) {
    QHash<QString, QJsonValue> wanted;
    // Differences are matched by key alone, with no check of their section, so any entry with the
    // same key is applied to this text.
    for (const TemplateDifference& d : differences)
        wanted.insert(d.key, d.wanted);
    QList<QPair<TextLeaf, QString>> changes;
    for (const TextLeaf& leaf : SectionLeaves(kept))
        if (const auto w = wanted.constFind(leaf.key); w != wanted.cend())
            changes.append({leaf, LeafText(*w)});
    // From the end, so that the places before stay where they are.
    std::sort(changes.begin(), changes.end(),
              [](const auto& a, const auto& b) { return a.first.start > b.first.start; });
    QString text = kept;
    for (const auto& [leaf, value] : changes)
        text.replace(leaf.start, leaf.length, value);
    return text;
}
