// Settings-file load (IniFile::Load) and the reading of every setting from it.
//
// Input: the bytes of a settings file.
//
// Besides "no crash":
// - every setting reads as a number for a number, "1" or "0" for a Boolean;
// - saving what was loaded and loading it again gives the same settings, and saving that
//   gives the same file byte for byte.

#include "FuzzSupport.h"
#include "app/IniFile.h"
#include "app/Settings.h"

#include <QFile>

namespace {

QByteArray ReadFile(const QString& path) {
    QFile f(path);
    FUZZ_CHECK(f.open(QIODevice::ReadOnly));
    return f.readAll();
}

QStringList Values(const IniFile& ini) {
    QStringList out;
    for (const SettingKey& k : SettingsTable()) {
        const QString v = ReadSettingValue(ini, k);
        if (k.type == SettingKey::Bool)
            FUZZ_CHECK(v == QLatin1String("1") || v == QLatin1String("0"));
        if (k.type == SettingKey::Integer) {
            bool ok = false;
            v.toInt(&ok);
            FUZZ_CHECK(ok);
        }
        out << v;
    }
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString in = fuzz::ScratchDir().filePath(QStringLiteral("in.ini"));
    {
        QFile f(in);
        FUZZ_CHECK(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        FUZZ_CHECK(f.write(reinterpret_cast<const char*>(data), qint64(size)) == qint64(size));
    }
    IniFile ini(in);
    FUZZ_CHECK(ini.Load());
    const QStringList values = Values(ini);

    // Saving rewrites the file in the program's own form; that form must be stable.
    ini.Save(); // a FileError escapes: a finding like any other
    const QByteArray first = ReadFile(in);
    IniFile saved(in);
    FUZZ_CHECK(saved.Load());
    FUZZ_CHECK(Values(saved) == values);
    saved.Save();
    FUZZ_CHECK(ReadFile(in) == first);
    return 0;
}
