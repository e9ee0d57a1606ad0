/*
 * Describes every setting in one table and converts between an IniFile and the controls' text.
 * ReadSettingValue normalises what was read, so booleans come back as "1" or "0" and integers as
 * decimal text. WriteSettings takes each key's text from a callback, checks it, stores it in the
 * IniFile and saves the file.
 */
#include "app/Settings.h"

#include "app/IniFile.h"
#include "app/ProgramFolder.h"
#include "app/UpdateCheck.h"
#include "protocol/Errors.h"

const QList<SettingKey>& SettingsTable() {
    using T = SettingKey;
    // A Bool default other than "1" reads as false, and an Integer default that is not decimal
    // reads as 0, because ReadSettingValue parses defaults with == "1" and toInt.
    static const QList<SettingKey> table = {
        {"General", "CheckUpdate", T::Bool, "1", "CheckUpdate"},
        {"General", "OpenTableFile", T::Bool, "1", "CheckOpenTableFile"},
        {"General", "TableFileName", T::Text, "", ""},
        {"General", "HomePage", T::Text, QString::fromLatin1(HomePageUrl), ""},
        {"General", "UpdatePublicKey", T::Text, QString::fromLatin1(DefaultUpdatePublicKey), ""},
        // The window's language: "designed" or "en"; empty until the first start chose one.
        {"General", "Language", T::Text, "", "ComboBoxLanguage"},
        {"Connect", "SyncTimeOnSaveParam", T::Bool, "0", "CheckSyncTimeOnSaveParam"},
        {"Connect", "StartVideoOnConnect", T::Bool, "0", "CheckStartVideoOnConnect"},
        {"Connect", "StartEventOnConnect", T::Bool, "0", "CheckStartEventOnConnect"},
        {"UDP", "UDPSearchTimeOut", T::Integer, "3000", "EditUDPSearchTimeOut"},
        {"UDP", "UDPSearchCount", T::Integer, "3", "EditUDPSearchCount"},
        {"UDP", "UDPSearchRanges", T::Text, "", "EditUDPSearchRanges"},
        {"TCP", "NVRSearchTimeOut", T::Integer, "10000", "EditNVRSearchTimeOut"},
        {"TCP", "TCP_ConnectTimeout", T::Integer, "3000", "EditTCP_ConnectTimeout"},
        {"TCP", "TCP_ReadTimeout", T::Integer, "3000", "EditTCP_ReadTimeout"},
        {"TCP", "UpdateReadTimeout", T::Integer, "30000", "EditUpdateReadTimeout"},
        {"LAN", "DefaultIPAddress", T::Text, "192.168.1.10", "DefaultIPAddress"},
        {"LAN", "DefaultSubmask", T::Text, "255.255.255.0", "DefaultSubmask"},
        {"LAN", "DefaultGateWay", T::Text, "192.168.1.1", "DefaultGateWay"},
        {"LAN", "DefailtDNS1", T::Text, "0.0.0.0", "DefailtDNS1"},
        {"LAN", "DefailtDNS2", T::Text, "0.0.0.0", "DefailtDNS2"},
        {"LAN", "DHCP_IPAdaptive", T::Bool, "0", "DefaultDHCP_IPAdaptive"},
        {"Focus", "FocusDev", T::Integer, "5", "FocusTrack"},
    };
    return table;
}

QString SettingsFilePath() {
    return ProgramFile(QStringLiteral("Torvin_LQ.ini"));
}

QString ReadSettingValue(const IniFile& ini, const SettingKey& k) {
    switch (k.type) {
    case SettingKey::Bool:
        // Any non-zero stored integer reads as true, so "2" comes back as "1"; a value such as
        // "yes" falls back to the default.
        return ini.ReadBool(k.section, k.key, k.defaultValue == QLatin1String("1"))
                   ? QStringLiteral("1")
                   : QStringLiteral("0");
    case SettingKey::Integer:
        // Hex values in the file are accepted by ReadInteger and shown here in decimal: "0x10"
        // becomes "16".
        return QString::number(ini.ReadInteger(k.section, k.key, k.defaultValue.toInt()));
    case SettingKey::Text:
        break;
    }
    return ini.ReadString(k.section, k.key, k.defaultValue);
}

void WriteSettings(IniFile& ini, const std::function<QString(const SettingKey&)>& valueOf) {
    for (const SettingKey& k : SettingsTable()) {
        const QString v = valueOf(k);
        switch (k.type) {
        case SettingKey::Bool:
            // Any text other than "1" is stored as false.
            ini.WriteBool(k.section, k.key, v == QLatin1String("1"));
            break;
        case SettingKey::Integer: {
            bool ok = false;
            const int n = v.toInt(&ok, 10);
            // Surrounding spaces are rejected, whatever toInt makes of them: " 5" raises while "5"
            // is written.
            if (!ok || v.trimmed() != v) {
                ini.Save();
                throw ConversionError(QStringLiteral("'%1' is not a valid integer value").arg(v));
            }
            ini.WriteInteger(k.section, k.key, n);
            break;
        }
        case SettingKey::Text:
            ini.WriteString(k.section, k.key, v);
            break;
        }
    }
    // Saved once after the whole table, so a FileError here comes only after every key has been
    // set in memory.
    ini.Save();
}
