#include "ui/Language.h"

#include "app/IniFile.h"
#include "app/Settings.h"
#include "protocol/Errors.h"

#include <QCoreApplication>
#include <QLocale>
#include <QTranslator>

namespace ProgramLanguage {

namespace {

QString running = QString::fromLatin1(Designed);

// The language part of a POSIX locale name ("ru_RU.UTF-8@euro" -> "ru_RU").
QString LocaleName(const QString& value) {
    QString name = value;
    for (const QChar end : {QLatin1Char('.'), QLatin1Char('@')}) {
        const qsizetype at = name.indexOf(end);
        if (at >= 0)
            name.truncate(at);
    }
    return name;
}

QString Env(const char* name) {
    return qEnvironmentVariable(name);
}

const SettingKey& LanguageKey() {
    for (const SettingKey& k : SettingsTable())
        if (k.key == QLatin1String("Language"))
            return k;
    Q_UNREACHABLE();
}

} // namespace

QString ForLocale(const QString& lcAll, const QString& lcMessages, const QString& lang) {
    QString value = lcAll;
    if (value.isEmpty())
        value = lcMessages;
    if (value.isEmpty())
        value = lang;
    const QString name = LocaleName(value);
    if (name.isEmpty() || name == QLatin1String("C") || name == QLatin1String("POSIX"))
        return QString::fromLatin1(Designed);
    const QLocale locale(name);
    // A name Qt does not know becomes the C locale: no language to follow either.
    if (locale.language() == QLocale::Russian || locale.language() == QLocale::C)
        return QString::fromLatin1(Designed);
    return QString::fromLatin1(English);
}

QString ForSystemLocale() {
    return ForLocale(Env("LC_ALL"), Env("LC_MESSAGES"), Env("LANG"));
}

QString Known(const QString& key) {
    if (key == QLatin1String(Designed) || key == QLatin1String(English))
        return key;
    return QString();
}

bool Install(const QString& key) {
    if (key != QLatin1String(English)) {
        running = QString::fromLatin1(Designed);
        return true;
    }
    auto* translator = new QTranslator(QCoreApplication::instance());
    if (!translator->load(QStringLiteral(":/i18n/Torvin_LQ_en.qm"))) {
        delete translator;
        return false;
    }
    QCoreApplication::installTranslator(translator);
    running = key;
    return true;
}

QString Running() {
    return running;
}

void Store(const QString& key) {
    const SettingKey& k = LanguageKey();
    IniFile ini(SettingsFilePath());
    ini.Load();
    // A file over its size limit is not read, and the window writes it whole when it
    // closes: the choice goes in then.
    if (ini.TooBig())
        return;
    ini.WriteString(k.section, k.key, key);
    ini.Save();
}

QString ChooseAtStart() {
    const QString forced = Known(Env("TORVIN_LQ_LANGUAGE"));
    if (!forced.isEmpty())
        return forced;
    IniFile ini(SettingsFilePath());
    ini.Load();
    const QString stored = Known(ReadSettingValue(ini, LanguageKey()));
    if (!stored.isEmpty())
        return stored;
    const QString chosen = ForSystemLocale();
    try {
        Store(chosen);
    } catch (const FileError&) {
        // The window says so when it writes its settings at the end.
    }
    return chosen;
}

} // namespace ProgramLanguage
