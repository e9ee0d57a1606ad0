/*
 * Checks the settings table against IniFile: defaults when there is no file, a full write that
 * reads back, fallback on unreadable values, a write that stops at its first bad number, unknown
 * sections kept, case-insensitive merging of many keys, and refusal of an oversized file. Every
 * test starts with no file, and readAll reads each table key through ReadSettingValue from a fresh
 * load.
 */
#include "app/IniFile.h"
#include "app/Settings.h"
#include "protocol/Errors.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class TestSettings : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    // Every test uses this one file in a temporary directory, which is removed with the test
    // object.
    QString path() const { return dir.filePath("Torvin_LQ.ini"); }

    QHash<QString, QString> readAll() {
        IniFile ini(path());
        ini.Load();
        QHash<QString, QString> v;
        for (const SettingKey& k : SettingsTable())
            v[k.key] = ReadSettingValue(ini, k);
        return v;
    }

private slots:
    // Runs before each test, so no test sees a file another one left.
    void init() { QFile::remove(path()); }

    void defaultsWithoutFile() {
        const auto v = readAll();
        QCOMPARE(v["CheckUpdate"], QString("1"));
        QCOMPARE(v["OpenTableFile"], QString("1"));
        QCOMPARE(v["TableFileName"], QString());
        QCOMPARE(v["SyncTimeOnSaveParam"], QString("0"));
        QCOMPARE(v["UDPSearchTimeOut"], QString("3000"));
        QCOMPARE(v["UDPSearchCount"], QString("3"));
        QCOMPARE(v["NVRSearchTimeOut"], QString("10000"));
        QCOMPARE(v["TCP_ConnectTimeout"], QString("3000"));
        QCOMPARE(v["TCP_ReadTimeout"], QString("3000"));
        QCOMPARE(v["UpdateReadTimeout"], QString("30000"));
        QCOMPARE(v["DefaultIPAddress"], QString("192.168.1.10"));
        QCOMPARE(v["DefaultSubmask"], QString("255.255.255.0"));
        QCOMPARE(v["DefaultGateWay"], QString("192.168.1.1"));
        QCOMPARE(v["DefailtDNS1"], QString("0.0.0.0"));
        QCOMPARE(v["DHCP_IPAdaptive"], QString("0"));
        QCOMPARE(v["FocusDev"], QString("5"));
    }

    void writtenFileReadsBack() {
        QHash<QString, QString> values;
        for (const SettingKey& k : SettingsTable())
            values[k.key] = k.type == SettingKey::Bool ? (k.defaultValue == "1" ? "0" : "1")
                            : k.type == SettingKey::Integer
                                ? QString::number(k.defaultValue.toInt() + 7)
                                : "10.0.0." + QString::number(values.size());
        // A non-ASCII path checks that text values go through the file as UTF-8.
        values["TableFileName"] = "/tmp/Список.csv";
        IniFile ini(path());
        QVERIFY_THROWS_NO_EXCEPTION(
            WriteSettings(ini, [&](const SettingKey& k) { return values[k.key]; }));
        // The whole table must come back exactly as written.
        QCOMPARE(readAll(), values);

        QFile f(path());
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(f.readAll());
        // The exact section names and the program's own spelling of the DNS keys.
        for (const char* line : {"[General]\r\nCheckUpdate=0\r\n", "[Connect]", "[UDP]", "[TCP]",
                                 "[LAN]", "[Focus]\r\nFocusDev=12\r\n", "DefailtDNS1=",
                                 "DefailtDNS2=", "OpenTableFile=0", "DHCP_IPAdaptive=1"})
            QVERIFY2(text.contains(QLatin1String(line)), line);
        // The section must be written under its plain name, with no escaped form.
        QVERIFY(!text.contains("%General"));
    }

    void nonNumericFallsBack() {
        QFile f(path());
        QVERIFY(f.open(QIODevice::WriteOnly));
        // Bare LF line ends, with a text, an empty value and a non-boolean among valid entries.
        f.write("[UDP]\nUDPSearchTimeOut=abc\nUDPSearchCount=7\n[General]\nCheckUpdate=x\n"
                "[TCP]\nTCP_ReadTimeout=\n[Focus]\nFocusDev=6\n");
        f.close();
        const auto v = readAll();
        // "abc" falls back to 3000, while the valid 7 and 6 below are read as written.
        QCOMPARE(v["UDPSearchTimeOut"], QString("3000"));
        QCOMPARE(v["UDPSearchCount"], QString("7"));
        // "x" is no boolean, so the default "1" is returned.
        QCOMPARE(v["CheckUpdate"], QString("1"));
        QCOMPARE(v["TCP_ReadTimeout"], QString("3000"));
        QCOMPARE(v["FocusDev"], QString("6"));
    }

    void badNumberStopsAtItsKey() {
        // Keys before the bad one are written, the bad one and those after are not.
        IniFile ini(path());
        QString raised;
        try {
            WriteSettings(ini, [](const SettingKey& k) -> QString {
                if (k.key == "TCP_ConnectTimeout")
                    return "3000.5";
                // Every other integer key gets 42, so the file shows which keys were written
                // before the throw.
                return k.type == SettingKey::Integer ? "42" : k.defaultValue;
            });
        } catch (const ConversionError& e) {
            raised = e.message();
        }
        QCOMPARE(raised, QString("'3000.5' is not a valid integer value"));
        IniFile back(path());
        // The file exists, so the keys before the bad one did reach disk.
        QVERIFY(back.Load());
        QCOMPARE(back.ReadString("TCP", "NVRSearchTimeOut", ""), QString("42"));
        QVERIFY(!back.Contains("TCP", "TCP_ConnectTimeout"));
        QVERIFY(!back.Contains("LAN", "DefaultIPAddress"));
    }

    void unknownKeysSurvive() {
        QFile f(path());
        QVERIFY(f.open(QIODevice::WriteOnly));
        // An unknown section, plus a table key holding a non-default 9.
        f.write("[Extra]\nMine=1\n[UDP]\nUDPSearchCount=9\n");
        f.close();
        IniFile ini(path());
        ini.Load();
        QVERIFY_THROWS_NO_EXCEPTION(
            WriteSettings(ini, [](const SettingKey& k) { return k.defaultValue; }));
        IniFile back(path());
        back.Load();
        QCOMPARE(back.ReadString("Extra", "Mine", ""), QString("1"));
        // The table key is overwritten with its default 3, while the unknown section stays.
        QCOMPARE(back.ReadInteger("UDP", "UDPSearchCount", 0), 3);
    }

    void manyKeysMergeCaseInsensitively() {
        // A settings file from another PC may hold many keys (50,000 is most of what the size
        // limit lets through; bench_settings times loading them). Sections and keys merge
        // case-insensitively, the last value winning.
        QByteArray text = "[UDP]\n";
        for (int i = 0; i < 50000; ++i)
            text += "Key" + QByteArray::number(i) + "=" + QByteArray::number(i) + "\n";
        // The lower-case section merges into [UDP]. KEY7 overrides the earlier Key7=7, and
        // UDPSearchCount appears only here.
        text += "[Focus]\nFocusDev=8\n[udp]\nudpsearchcount=9\nKEY7=seven\n";
        QFile f(path());
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(text);
        f.close();
        IniFile ini(path());
        // Guards the test data itself: past MaxSize, Load would refuse the file and nothing below
        // would be checked.
        QVERIFY(text.size() <= IniFile::MaxSize);
        QVERIFY(ini.Load());
        QCOMPARE(ini.ReadInteger("UDP", "UDPSearchCount", 0), 9);
        QCOMPARE(ini.ReadString("UDP", "Key7", ""), QString("seven"));
        // Lookups ignore case in both section and key.
        QCOMPARE(ini.ReadString("udp", "key49999", ""), QString("49999"));
        QCOMPARE(ini.ReadInteger("Focus", "FocusDev", 0), 8);
    }

    // Beyond the size limit the file is not read at all: defaults, and the size to report.
    void oversizedFileIsNotRead() {
        QFile f(path());
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("[UDP]\nUDPSearchCount=9\n[Junk]\n");
        // 1001-byte lines are added until the size passes MaxSize.
        while (f.size() <= IniFile::MaxSize)
            f.write("Key=" + QByteArray(1000, 'x') + "\n");
        const qint64 size = f.size();
        f.close();
        IniFile ini(path());
        QVERIFY(!ini.Load());
        QVERIFY(ini.TooBig());
        // The reported size is the file's exact size.
        QCOMPARE(ini.TooBigSize(), size);
        QCOMPARE(ini.ReadInteger("UDP", "UDPSearchCount", 3), 3);
        QFile::remove(path());
        // After removal, Load still fails but TooBig is cleared, so a missing file is told apart
        // from an oversized one.
        QVERIFY(!ini.Load());
        QVERIFY(!ini.TooBig());
    }
};

// Settings need an application object but no widgets.
QTEST_GUILESS_MAIN(TestSettings)
#include "tst_settings.moc"
