/*
 * Tests the list file reader and writer. Write and Encode turn DeviceRows into semicolon-separated
 * lines under a header line. Read hands each row to a callback until the file ends or it throws.
 * Loaded and the free Read helper collect the rows delivered before a FileError or ConversionError
 * together with its message and path, so each test can check both how far a load got and why it
 * stopped. Feeding the rows into a DeviceListModel checks that they survive into the list's entry
 * texts and cells. The write member puts raw bytes into a single list.csv in the temporary folder,
 * replacing it on every call.
 */
#include "discovery/Cp1251.h"
#include "discovery/DeviceListModel.h"
#include "discovery/ListFile.h"
#include "protocol/Errors.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// What a read came to: the rows taken before it ended, and the message it stopped with.
struct Loaded {
    // Only a normal return from ListFile::Read assigns this, so it stays true when Read throws; a
    // missing file is the case that makes it false.
    bool exists = true;
    QList<DeviceRow> rows;
    QString error;
    QString errorPath; // a FileError's file
};

Loaded Read(const QString& path) {
    Loaded l;
    try {
        // The callback appends each row as it is read, so the rows taken before a throw are kept
        // in l.rows alongside the error.
        l.exists = ListFile::Read(path, [&l](const DeviceRow& row) { l.rows.append(row); });
    } catch (const FileError& e) {
        l.error = e.message();
        l.errorPath = e.path();
    } catch (const ConversionError& e) {
        // A ConversionError carries no path here, so errorPath stays empty for it.
        l.error = e.message();
    }
    return l;
}

class TestListFile : public QObject {
    Q_OBJECT
    QTemporaryDir dir;

    QString write(const QByteArray& bytes) {
        // Every call writes the same list.csv, which is why sizeLimits can compare both error
        // paths with this one name.
        const QString path = dir.filePath("list.csv");
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        return path;
    }

private slots:
    void exportFormat() {
        const QString path = dir.filePath("out.csv");
        QVERIFY_THROWS_NO_EXCEPTION(
            ListFile::Write(path, {{"192.168.1.10", "34567", "00:11", "sn1", "Двор"},
                                   {"10.0.0.5", "80", "", "", "Gate"}}));
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // The expected bytes show the format: a header line that begins with a space, CR LF after
        // every line, and empty fields left blank between semicolons. The name goes out in the
        // one-byte encoding that the Cp1251 helpers handle, not as UTF-8.
        QCOMPARE(f.readAll(), QByteArray(" IP address; TCP port; MAC address; Cloud ID; Name\r\n"
                                         "192.168.1.10;34567;00:11;sn1;\xc4\xe2\xee\xf0\r\n"
                                         "10.0.0.5;80;;;Gate\r\n"));
    }

    void roundTrip() {
        const QList<DeviceRow> rows = {
            {"192.168.1.3", "34567", "00:12:31:aa:bb:cc", "9a8b7c", "Склад №2"},
            {"10.0.0.5", "34568", "", "", ""}};
        const QString path = dir.filePath("rt.csv");
        QVERIFY_THROWS_NO_EXCEPTION(ListFile::Write(path, rows));
        const Loaded back = Read(path);
        QVERIFY(back.error.isEmpty());
        QCOMPARE(back.rows.size(), 2);
        DeviceListModel list;
        list.Append(back.rows);
        for (int i = 0; i < 2; ++i) {
            QCOMPARE(back.rows[i].Fields(), rows[i].Fields());
            QCOMPARE(list.Cells(i).Fields(), rows[i].Fields());
            // RowOf rebuilds a row from the list's entry text, so this also checks the text form
            // the model keeps. Rows loaded from a file start unchecked.
            QCOMPARE(RowOf(list.Entry(i)).Fields(), rows[i].Fields());
            QVERIFY(!list.Entry(i).check);
        }
    }

    // Whatever a device calls itself comes back from the file as it was: separators, line
    // breaks and escapes inside a field are quoted, and a text a spreadsheet would take for a
    // formula is kept text there.
    void awkwardTextsRoundTrip() {
        const QList<DeviceRow> rows = {
            {"10.0.0.1", "34567", "00:11", "a;b", "Склад;2;"},
            {"10.0.0.2", "34567", "+7", "", "line\r\nbreak\nand\rmore\r\n"},
            {"10.0.0.3", "34567", "", "@SUM(A1)", "=1+1"},
            {"10.0.0.4", "34567", "", "", "\x1b]0;title\x07\x1b[31mred back\\slash"},
            {"10.0.0.5", "34567", "", "'kept", "-2"},
            {"10.0.0.6", "34567", "", "", "\tTab"},
            {"10.0.0.7", "34567", "", "", ""},
        };
        const QString path = dir.filePath("awkward.csv");
        QVERIFY_THROWS_NO_EXCEPTION(ListFile::Write(path, rows));
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        // A field that holds the separator is wrapped in quotes instead of being escaped. A
        // trailing separator stays inside the quotes.
        QVERIFY(bytes.contains("\r\n10.0.0.1;34567;00:11;\"a;b\";\"\xd1\xea\xeb\xe0\xe4;2;\"\r\n"));
        // A field that begins with @ or = gets a leading apostrophe inside quotes, and the read
        // strips it again, as the round trip below shows.
        QVERIFY(bytes.contains("\r\n10.0.0.3;34567;;\"'@SUM(A1)\";\"'=1+1\"\r\n"));
        // A field that already begins with an apostrophe gets a second one, so the read removes
        // exactly one and 'kept comes back. A leading minus is treated the same way.
        QVERIFY(bytes.contains("\r\n10.0.0.5;34567;;\"''kept\";\"'-2\"\r\n"));
        // A row whose last three fields are empty still writes all four separators.
        QVERIFY(bytes.endsWith("\r\n10.0.0.7;34567;;;\r\n"));
        const Loaded back = Read(path);
        QCOMPARE(back.error, QString());
        QCOMPARE(back.rows.size(), rows.size());
        DeviceListModel list;
        list.Append(back.rows);
        for (int i = 0; i < rows.size(); ++i) {
            QCOMPARE(back.rows[i].Fields(), rows[i].Fields());
            QCOMPARE(RowOf(list.Entry(i)).Fields(), rows[i].Fields());
        }
    }

    // A quote inside a field, possible only in a file written elsewhere: the quoted form
    // reads, but the device's text cannot hold it, so the load stops at that line.
    void quotesInAHandMadeFile() {
        // The first line is taken as the header. Row one reads as Gate once its quotes are
        // removed. Row two holds bare quotes, so the load ends there with a message that quotes
        // the offending text, and only one row is kept.
        const Loaded l = Read(write("head\r\n10.0.0.1;1;;;\"Gate\"\r\n"
                                    "10.0.0.2;1;;;say \"hi\"\r\n"));
        QCOMPARE(l.rows.size(), 1);
        QCOMPARE(l.rows[0].name, QString("Gate"));
        QVERIFY2(l.error.contains("say \"hi\""), qPrintable(l.error));
    }

    void readEdgeCases() {
        const QString path = write("192.168.1.1;1;;;first line is never a device\r\n"
                                   "192.168.1.20;34567\r\n"
                                   "192.168.1.21;1;2;3;4;5\r\n"
                                   "192.168.1.22;34567;;;Gate\r\n"
                                   "\r\n"
                                   "192.168.1.23;7;m;s;n;\r\n"
                                   "10.1.2;9\r\n"
                                   "192.168.1.24\r\n"
                                   "192.168.x.25;1;;;after the bad one\r\n"
                                   "192.168.1.26;1\r\n");
        const Loaded l = Read(path);
        QStringList got;
        for (const DeviceRow& r : l.rows)
            got << r.Fields().join('|');
        QCOMPARE(got, QStringList({"192.168.1.20|34567|||", "192.168.1.22|34567|||Gate",
                                   "192.168.1.23|7|m|s|n", "10.1.2|9|||"}));
        DeviceListModel list;
        list.Append(l.rows);
        // The three-part address is kept in the row's cells, but the entry text built from it has
        // an empty HostIP.
        QVERIFY(list.Text(3).contains("\"HostIP\" : \"\""));
        QCOMPARE(l.error, QString("'x' is not a valid integer value"));
    }

    // Lines end in CR LF, CR or LF; the last one may have no end.
    void lineEnds() {
        // A lone CR ends the header. The empty line between the two LFs is skipped, CR followed by
        // CR LF gives one row and then an empty line, and the last row is read without any line
        // end.
        const Loaded l = Read(write("head\r1.1.1.1;1\r\n2.2.2.2;2\n\n3.3.3.3;3\r\r\n4.4.4.4;4"));
        QStringList got;
        for (const DeviceRow& r : l.rows)
            got << r.ip;
        QCOMPARE(got, QStringList({"1.1.1.1", "2.2.2.2", "3.3.3.3", "4.4.4.4"}));
        QVERIFY(l.error.isEmpty());
    }

    // A file too big for any real list is refused unread; a list longer than a search can
    // make stops at that length.
    void sizeLimits() {
        QByteArray big = "head\r\n";
        // The loop stops only once the file is past MaxFileSize, so the file is just over the
        // limit. It is refused before any row is read, and exists stays true because the file is
        // there.
        while (big.size() <= ListFile::MaxFileSize)
            big += "192.168.1.1;34567;00:11:22:33:44:55;sn;" + QByteArray(200, 'n') + "\r\n";
        const Loaded refused = Read(write(big));
        QVERIFY(refused.exists);
        QVERIFY(refused.rows.isEmpty());
        QCOMPARE(refused.error, QString("Файл таблицы слишком большой: list.csv (4,0 МБ). "
                                        "Допустимый размер — не больше 4,0 МБ."));

        QByteArray longList = "head\r\n";
        // Using <= writes MaxListDevices + 1 rows. With 10000 kept, the last row kept is i = 9999:
        // 9999 / 256 = 39 and 9999 % 256 = 15, giving 10.0.39.15.
        for (int i = 0; i <= MaxListDevices; ++i)
            longList += "10.0." + QByteArray::number(i / 256) + '.' + QByteArray::number(i % 256) +
                        ";34567\r\n";
        const Loaded capped = Read(write(longList));
        QCOMPARE(capped.rows.size(), MaxListDevices);
        QCOMPARE(capped.rows.last().ip, QString("10.0.39.15"));
        QCOMPARE(capped.error, QString("В файле больше 10000 устройств: загружены первые 10000."));
        // Both stops are the file's, and say which file.
        QCOMPARE(refused.errorPath, dir.filePath("list.csv"));
        QCOMPARE(capped.errorPath, dir.filePath("list.csv"));
    }

    void missingFile() {
        // A file that does not exist makes Read return false without throwing and without calling
        // back.
        const Loaded l = Read(dir.filePath("nope.csv"));
        QVERIFY(!l.exists);
        QVERIFY(l.rows.isEmpty());
        QVERIFY(l.error.isEmpty());
    }

    void failedWriteIsReported() {
        // The target's parent is an ordinary file, so the write cannot open its path. The
        // FileError names the path that was attempted, and the blocking file keeps its bytes.
        const QString blocker = write("a file, not a folder\r\n");
        QString error;
        try {
            ListFile::Write(blocker + "/list.csv", {{"1.2.3.4", "1", "", "", ""}});
        } catch (const FileError& e) {
            error = e.message();
            QCOMPARE(e.path(), blocker + "/list.csv");
        }
        QVERIFY(!error.isEmpty());
        QFile f(blocker);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("a file, not a folder\r\n"));
    }

    void unstorableTextsAreReported() {
        QStringList lost;
        const QByteArray bytes = ListFile::Encode({{"10.0.0.1", "1", "", "", "Камера 北"},
                                                   {"10.0.0.2", "1", "", "", "Двор №2 \u20ac"},
                                                   {"10.0.0.3", "1", "aa\u00b5", "", "Камера 北"},
                                                   {"10.0.0.4", "1", "", "", "cam \U0001F600"}},
                                                  &lost);
        QCOMPARE(lost, QStringList({"Камера 北", "cam \U0001F600"}));
        QVERIFY(bytes.contains("10.0.0.4;1;;;cam ??\r\n"));
        lost.clear();
        // Write takes the same optional list and fills it in the same way, even though it does not
        // throw.
        QVERIFY_THROWS_NO_EXCEPTION(ListFile::Write(dir.filePath("lost.csv"),
                                                    {{"1.1.1.1", "1", "", "", "x\u4e00"}}, &lost));
        QCOMPARE(lost, QStringList({"x\u4e00"}));
    }

    void charset() {
        const QString text = QStringLiteral("Ёлка ёж Ж №5 \u20ac");
        // Ё, ё, №, € and the rest of the Cyrillic letters survive a round trip. A character
        // outside the set becomes one "?" each, as the "日本" case shows.
        QCOMPARE(FromCp1251(ToCp1251(text)), text);
        QCOMPARE(ToCp1251(QStringLiteral("日本")), QByteArray("??"));
        QCOMPARE(ToCp1251(QStringLiteral("Я")), QByteArray("\xdf"));
    }
};

QTEST_APPLESS_MAIN(TestListFile)
#include "tst_listfile.moc"
