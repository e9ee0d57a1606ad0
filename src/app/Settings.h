#pragma once

#include <QList>
#include <QString>
#include <functional>

class IniFile;

// One key of the settings file and the control that holds it while the program runs.
struct SettingKey {
    enum Type { Bool, Integer, Text };
    QString section;
    QString key;
    Type type;
    QString defaultValue; // "1"/"0" for booleans, decimal for integers
    QString control;      // objectName of the control (empty: kept elsewhere)
};

// Every key, in the order the file is written.
const QList<SettingKey>& SettingsTable();

// The settings file beside the program.
QString SettingsFilePath();

// A key's value as the control should show it: the file's value, or the default for an
// absent key or (for integers and booleans) a value that is not a number.
QString ReadSettingValue(const IniFile& ini, const SettingKey& key);

// Writes the keys in table order, taking each value from `valueOf` (booleans as "1"/"0",
// integers as the edit's text). An integer text that is not a whole number raises
// ConversionError at its key; the keys before it are saved to the file before the error
// is raised. Raises FileError when the file could not be written.
void WriteSettings(IniFile& ini, const std::function<QString(const SettingKey&)>& valueOf);
