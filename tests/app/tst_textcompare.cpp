/*
 * Checks the text helpers. CompareStrings pairs pieces by position and lists the changed pairs
 * under a heading. MissingLines lists the pieces of the first text not found in the second, with a
 * flag narrowing what counts as found. DatedFileName builds a file name under TORVIN_LQ_HOME from
 * the device texts and a fixed clock.
 */
#include "app/DatedFileName.h"
#include "app/TextCompare.h"
#include "protocol/Clock.h"

#include <QDir>
#include <QTest>

class TestTextCompare : public QObject {
    Q_OBJECT
private slots:
    void compareStrings() {
        const QString a = "{ \"A\" : 1, \"B\" : { \"C\" : true }, \"D\" : 4 }";
        const QString b = "{ \"A\" : 1, \"B\" : { \"C\" : false }, \"D\" : 4 }";
        // Pieces break at commas and braces, so ' "C" : true ' pairs with ' "C" : false ' and the
        // two are joined with " --> ", which explains the doubled spaces.
        QCOMPARE(CompareStrings(a, b),
                 QStringList({"Изменения строк:", " \"C\" : true  -->  \"C\" : false "}));
        // More lines on the left than on the right: the extra ones are skipped.
        QCOMPARE(CompareStrings("x,y,z", "x,q"), QStringList({"Изменения строк:", "y --> q"}));
    }

    void missingLines() {
        const QString first = "{ \"A\" : true, \"B\" : 2, \"C\" : true }";
        const QString second = "{ \"A\" : trueX, \"B\" : 3 }";
        // " \"A\" : true" is contained in " \"A\" : trueX": found.
        QCOMPARE(MissingLines(first, second, false), QString(" \"B\" : 2\r\n \"C\" : true \r\n"));
        // With the flag set, ' "B" : 2' is no longer reported, while ' "C" : true ' still is.
        QCOMPARE(MissingLines(first, second, true), QString(" \"C\" : true \r\n"));
        // An empty first text has nothing to miss.
        QCOMPARE(MissingLines("", second, false), QString());
    }

    void datedFileName_data() {
        QTest::addColumn<bool>("withDevice");
        QTest::addColumn<QString>("hardware");
        QTest::addColumn<QString>("cloud");
        QTest::addColumn<QString>("name");
        QTest::newRow("device") << true << "P"
                                << "C"
                                << "P__[C]__21-11-2020__15-04-09.jpg";
        QTest::newRow("no device texts") << true << ""
                                         << ""
                                         << "21-11-2020__15-04-09.jpg";
        QTest::newRow("without device") << false << "P"
                                        << "C"
                                        << "21-11-2020__15-04-09.jpg";
        QTest::newRow("separators in device texts") << true << "../../etc"
                                                    << "a/b"
                                                    << ".._.._etc__[a_b]__21-11-2020__15-04-09.jpg";
        QTest::newRow("dots only") << true << ".."
                                   << ""
                                   << "____21-11-2020__15-04-09.jpg";
    }
    void datedFileName() {
        QFETCH(bool, withDevice);
        QFETCH(QString, hardware);
        QFETCH(QString, cloud);
        QFETCH(QString, name);
        // The environment variable sets the directory the name is placed in.
        qputenv("TORVIN_LQ_HOME", "/tmp/home-of-test");
        // The clock is fixed so the name is predictable.
        SetLocalNowOverride([] { return QDateTime(QDate(2020, 11, 21), QTime(15, 4, 9)); });
        const QString path = DatedFileName(withDevice, "jpg", hardware, cloud);
        // Cleared so later code sees the real clock again.
        SetLocalNowOverride({});
        QCOMPARE(path, QDir("/tmp/home-of-test").filePath(name));
    }
};

// These helpers need no application object.
QTEST_APPLESS_MAIN(TestTextCompare)
#include "tst_textcompare.moc"
