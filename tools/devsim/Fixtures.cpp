/*
 * Loads canned device replies from fixture folders into four stores, one per fixture file, each
 * mapping a reply name to its Ret and value. Each non-comment line of a file is one JSON reply
 * object. Loading several folders in turn layers them, since a later line with the same name
 * replaces the earlier one. fillChannels then copies channel-0 sections to the other channels.
 * Sections are held through shared pointers so copies of a store share them until the writable
 * find() copies one before handing it out.
 */
#include "Fixtures.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

namespace devsim {

// The empty string is returned only for a value outside the four enumerators.
QString SectionStore::FileName(Store store) {
    switch (store) {
    case Store::Config:
        return QStringLiteral("config.txt");
    case Store::Ability:
        return QStringLiteral("abilities.txt");
    case Store::ChannelAbility:
        return QStringLiteral("channel-abilities.txt");
    case Store::Info:
        return QStringLiteral("info.txt");
    }
    return QString();
}

// A line such as {"Name": "X", "Ret": 100, "X": {...}} gives name X. Ret is read from the number's
// text.
bool ParseFixtureLine(const QString& line, QString& name, Section& section, QString* error) {
    QString why;
    const std::optional<JValue> reply = ParseJson(line, &why);
    if (!reply || !reply->isObject()) {
        if (error)
            *error = reply ? QStringLiteral("not an object") : why;
        return false;
    }
    const JValue* n = reply->member(QStringLiteral("Name"));
    const JValue* r = reply->member(QStringLiteral("Ret"));
    if (!n || n->type != JValue::Type::String || n->text.isEmpty() || !r ||
        r->type != JValue::Type::Number) {
        if (error)
            *error = QStringLiteral("a reply needs a \"Name\" text and a numeric \"Ret\"");
        return false;
    }
    name = n->text;
    section.ret = r->text.toInt();
    const JValue* v = reply->member(name);
    // The named member is required only for a successful reply; for any other Ret it may be
    // missing and the section's value stays an empty JValue.
    if (!v && section.ret == 100) {
        if (error)
            *error = QStringLiteral("no member named like \"Name\"");
        return false;
    }
    section.value = v ? *v : JValue();
    return true;
}

// A folder that lacks some or all of the four files is fine; only a missing folder, an unreadable
// file or a bad line fails. Sections loaded before the failure stay in the store.
bool SectionStore::loadDir(const QString& dir, QString* error) {
    if (!QDir(dir).exists()) {
        if (error)
            *error = QStringLiteral("fixture folder %1 does not exist").arg(dir);
        return false;
    }
    for (Store store : {Store::Config, Store::Ability, Store::ChannelAbility, Store::Info}) {
        QFile file(QDir(dir).filePath(FileName(store)));
        if (!file.exists())
            continue;
        if (!file.open(QIODevice::ReadOnly)) {
            if (error)
                *error = file.fileName() + QStringLiteral(": ") + file.errorString();
            return false;
        }
        // Lines are trimmed, so "\r\n" files work. Errors give the file name and the line number
        // counting from 1.
        const QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n');
        for (int i = 0; i < lines.size(); ++i) {
            const QString line = lines[i].trimmed();
            if (line.isEmpty() || line.startsWith(u'#'))
                continue;
            QString name, why;
            Section section;
            if (!ParseFixtureLine(line, name, section, &why)) {
                if (error)
                    *error = QStringLiteral("%1:%2: %3").arg(file.fileName()).arg(i + 1).arg(why);
                return false;
            }
            put(store, name, section);
        }
    }
    return true;
}

// For "Camera.Param.[0]" with 4 channels, copies are added as ".[1]", ".[2]" and ".[3]" unless a
// fixture already gave them. Each copy is a separate Section, and nothing is added with 1 channel
// or fewer.
void SectionStore::fillChannels(int channels) {
    static const QRegularExpression first(QStringLiteral("^(.*\\.\\[)0\\]$"));
    for (auto& store : m_stores) {
        const QStringList keys = store.keys();
        for (const QString& key : keys) {
            const QRegularExpressionMatch m = first.match(key);
            if (!m.hasMatch())
                continue;
            for (int ch = 1; ch < channels; ++ch) {
                const QString name = m.captured(1) + QString::number(ch) + u']';
                if (!store.contains(name))
                    store.insert(name, std::make_shared<Section>(*store.value(key)));
            }
        }
    }
}

// Returns null when the name is absent; the pointer stays valid only while the store holds that
// section.
const Section* SectionStore::find(Store store, const QString& name) const {
    const auto& s = m_stores[int(store)];
    auto it = s.constFind(name);
    return it == s.constEnd() ? nullptr : it.value().get();
}

// A name that is not there is not inserted; the function returns null first.
Section* SectionStore::find(Store store, const QString& name) {
    auto& s = m_stores[int(store)];
    if (!s.contains(name))
        return nullptr;
    std::shared_ptr<Section>& section = s[name];
    if (section.use_count() > 1) // shared with another copy of the store
        section = std::make_shared<Section>(*section);
    return section.get();
}

// Replaces any section of that name, which is how later fixture layers win.
void SectionStore::put(Store store, const QString& name, const Section& section) {
    m_stores[int(store)].insert(name, std::make_shared<Section>(section));
}

// Sorted, so listings do not depend on hash order.
QStringList SectionStore::names(Store store) const {
    QStringList out = m_stores[int(store)].keys();
    out.sort();
    return out;
}

} // namespace devsim
