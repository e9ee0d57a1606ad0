#pragma once

// The language of the window's texts: "As designed" (the texts as written in the code) or
// English (the translation embedded in the program). The settings file keeps the key
// ("designed" / "en"); the choice takes effect when the program starts.

#include <QString>

namespace ProgramLanguage {

inline constexpr const char* Designed = "designed";
inline constexpr const char* English = "en";

// The language a first start picks from the user's message locale, given as the values
// of LC_ALL, LC_MESSAGES and LANG (the first one set wins, as in POSIX): "As designed"
// for a Russian locale and for C/POSIX (or none set), English for any other.
QString ForLocale(const QString& lcAll, const QString& lcMessages, const QString& lang);

// The same for this process's environment.
QString ForSystemLocale();

// `key` when it names a language, the empty text otherwise.
QString Known(const QString& key);

// Installs the translator of `key` in the application (nothing for "As designed") and
// remembers it as the running language; false when the translation could not be loaded
// (the designed texts stay).
bool Install(const QString& key);

// The language the window's texts are in since the last Install ("designed" before any).
QString Running();

// Writes `key` as the chosen language to the settings file. Raises FileError when the
// file could not be written.
void Store(const QString& key);

// The language the program starts in: TORVIN_LQ_LANGUAGE when it names one (tests and
// pictures), otherwise the settings file's value; at a first start the one the locale
// picks, which is then written to the settings file.
QString ChooseAtStart();

} // namespace ProgramLanguage
