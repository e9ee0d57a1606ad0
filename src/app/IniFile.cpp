/*
 * Keeps an INI file in memory as an ordered list of sections, each an ordered list of key and
 * value pairs. Load parses the file into that list and merges sections and keys that differ only
 * in case. The Read methods find entries through Find and fall back to a default. The Write
 * methods change or append entries in memory, and only Save puts them on disk, so Load, Find and
 * WriteString must agree on which names are the same.
 */
#include "app/IniFile.h"

#include "protocol/Errors.h"

#include <QFile>
#include <QMultiHash>
#include <QSaveFile>
#include <QStringDecoder>

namespace {

// The name with every code point case-folded as QString::compare(Qt::CaseInsensitive)
// folds it: names that compare equal get the same text, so it can key a hash.
QString Folded(const QString& name) {
    QString out;
    out.reserve(name.size());
    for (const char32_t c : name.toUcs4())
        out += QChar::fromUcs4(QChar::toCaseFolded(c));
    return out;
}

} // namespace

IniFile::IniFile(QString path) : m_path(std::move(path)) {}

bool IniFile::Load() {
    // Cleared first, so a failed load leaves the object empty rather than holding the previous
    // file.
    m_sections.clear();
    m_tooBigSize = -1;
    QFile f(m_path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    if (f.size() > MaxSize) {
        m_tooBigSize = f.size();
        return false;
    }
    // Reads one byte past the limit so that a file that grew after the size check is still caught:
    // with MaxSize 1048576, reading 1048577 bytes means the file is too big.
    const QByteArray data = f.read(MaxSize + 1);
    if (data.size() > MaxSize) { // a file that grew, or a device without a size
        m_tooBigSize = data.size();
        return false;
    }
    // Stateless, so a sequence cut off at the end of the data also counts as an error, and any
    // invalid UTF-8 sends the whole file to the local 8-bit codec.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(data);
    if (utf8.hasError())
        text = QString::fromLocal8Bit(data);
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);

    // Sections and keys are found through hashes of their folded names (and then compared
    // as Find compares them): a file with very many keys must not take quadratic time.
    QMultiHash<QString, qsizetype> sectionAt;
    QList<QMultiHash<QString, qsizetype>> keyAt;
    qsizetype current = -1;
    // Splitting on LF alone also works for CRLF files, because trimmed then drops the trailing CR.
    for (QString line : text.split(u'\n')) {
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(u';') || line.startsWith(u'#'))
            continue;
        if (line.startsWith(u'[') && line.endsWith(u']')) {
            const QString name = line.mid(1, line.size() - 2).trimmed();
            const QString folded = Folded(name);
            current = -1;
            // Several sections may share a folded name in the hash, so each candidate is checked
            // with the same case-insensitive compare as Find. A repeated header continues the
            // earlier section instead of adding a new one.
            for (auto it = sectionAt.constFind(folded);
                 it != sectionAt.cend() && it.key() == folded; ++it)
                if (m_sections[*it].name.compare(name, Qt::CaseInsensitive) == 0)
                    current = *it;
            if (current < 0) {
                current = m_sections.size();
                m_sections.append(Section{name, {}});
                keyAt.append(QMultiHash<QString, qsizetype>());
                sectionAt.insert(folded, current);
            }
            continue;
        }
        const qsizetype eq = line.indexOf(u'=');
        // Keys before the first section header are dropped, as are lines without '=' and lines
        // that start with '=' (an empty key).
        if (current < 0 || eq <= 0)
            continue;
        const QString key = line.left(eq).trimmed();
        const QString value = line.mid(eq + 1).trimmed();
        const QString folded = Folded(key);
        QList<Entry>& entries = m_sections[current].entries;
        QMultiHash<QString, qsizetype>& keys = keyAt[current];
        bool replaced = false;
        // A key seen again in the same section overwrites the earlier value in place, so the last
        // occurrence wins and the key keeps its first position.
        for (auto it = keys.constFind(folded); it != keys.cend() && it.key() == folded; ++it)
            if (entries[*it].key.compare(key, Qt::CaseInsensitive) == 0) {
                entries[*it].value = value;
                replaced = true;
            }
        if (!replaced) {
            keys.insert(folded, entries.size());
            entries.append(Entry{key, value});
        }
    }
    return true;
}

void IniFile::Save() const {
    QString text;
    for (const Section& s : m_sections) {
        // Written with CRLF line ends and a blank line after each section, as UTF-8 without a byte
        // order mark, so a file loaded through the local codec is saved as UTF-8.
        text += u'[' + s.name + QStringLiteral("]\r\n");
        for (const Entry& e : s.entries)
            text += e.key + u'=' + e.value + QStringLiteral("\r\n");
        text += QStringLiteral("\r\n");
    }
    QSaveFile f(m_path);
    if (!f.open(QIODevice::WriteOnly))
        throw FileError(m_path, f.errorString());
    f.write(text.toUtf8());
    if (!f.commit())
        throw FileError(m_path, f.errorString());
}

const IniFile::Entry* IniFile::Find(const QString& section, const QString& key) const {
    for (const Section& s : m_sections) {
        if (s.name.compare(section, Qt::CaseInsensitive) != 0)
            continue;
        for (const Entry& e : s.entries)
            if (e.key.compare(key, Qt::CaseInsensitive) == 0)
                return &e;
    }
    return nullptr;
}

bool IniFile::Contains(const QString& section, const QString& key) const {
    return Find(section, key) != nullptr;
}

QString IniFile::ReadString(const QString& section, const QString& key, const QString& def) const {
    const Entry* e = Find(section, key);
    return e ? e->value : def;
}

int IniFile::ReadInteger(const QString& section, const QString& key, int def) const {
    const Entry* e = Find(section, key);
    if (!e)
        return def;
    QString v = e->value;
    bool ok = false;
    int n = 0;
    // Accepts hex with a "0x" or "$" prefix as well as decimal: "$1F" and "0x1f" both give 31,
    // while "0x" alone or "12a" fail and give the default.
    if (v.startsWith(QStringLiteral("0x"), Qt::CaseInsensitive) || v.startsWith(u'$'))
        n = int(v.mid(v.startsWith(u'$') ? 1 : 2).toUInt(&ok, 16));
    else
        n = v.toInt(&ok, 10);
    return ok ? n : def;
}

bool IniFile::ReadBool(const QString& section, const QString& key, bool def) const {
    return ReadInteger(section, key, def ? 1 : 0) != 0;
}

void IniFile::WriteString(const QString& section, const QString& key, const QString& value) {
    // Line breaks cannot be kept in an INI value.
    QString v = value;
    v.replace(u'\r', u' ').replace(u'\n', u' ');
    for (Section& s : m_sections) {
        if (s.name.compare(section, Qt::CaseInsensitive) != 0)
            continue;
        for (Entry& e : s.entries)
            if (e.key.compare(key, Qt::CaseInsensitive) == 0) {
                e.value = v;
                return;
            }
        s.entries.append(Entry{key, v});
        return;
    }
    m_sections.append(Section{section, {Entry{key, v}}});
}

void IniFile::WriteInteger(const QString& section, const QString& key, int value) {
    WriteString(section, key, QString::number(value));
}

void IniFile::WriteBool(const QString& section, const QString& key, bool value) {
    WriteString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}
