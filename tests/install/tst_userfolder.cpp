// Where the window keeps its settings, run from the folder the install check puts this
// test in: TORVIN_EXPECT_FOLDER says "portable" (beside the executable) or "user" (the
// user's configuration folder, XDG_CONFIG_HOME/Torvin_LQ).
#include "FakePrompts.h"
#include "app/ProgramFolder.h"
#include "ui/Unit1.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

class TestUserFolder : public QObject {
    Q_OBJECT
    QString expected;

private slots:
    void initTestCase() {
        QCoreApplication::setApplicationName(QStringLiteral("Torvin_LQ"));
        // The run is refused while TORVIN_LQ_HOME is set, because by the check's own message that
        // variable overrides the folder choice and expected would no longer match.
        QVERIFY2(qEnvironmentVariableIsEmpty("TORVIN_LQ_HOME"), "TORVIN_LQ_HOME overrides");
        const QByteArray mode = qgetenv("TORVIN_EXPECT_FOLDER");
        // Only the exact bytes "portable" or "user" are accepted. An unset or other value fails
        // the whole test case before any test runs.
        if (mode == "portable")
            expected = QCoreApplication::applicationDirPath();
        else if (mode == "user")
            expected = QDir(qEnvironmentVariable("XDG_CONFIG_HOME")).filePath("Torvin_LQ");
        else
            QFAIL("run by tests/install/check-install: TORVIN_EXPECT_FOLDER is portable or user");
    }

    void settingsStayInTheFolderInUseAcrossStarts() {
        QCOMPARE(ProgramFolder(), expected);
        const QString ini = QDir(expected).filePath("Torvin_LQ.ini");
        const QString beside =
            QDir(QCoreApplication::applicationDirPath()).filePath("Torvin_LQ.ini");
        // The file must be absent before the first start, so finding it later proves that this
        // run's form wrote it.
        QVERIFY(!QFile::exists(ini));
        FakePrompts fake;
        {
            TForm1 f;
            f.show();
            auto* label = f.findChild<QLabel*>("ProgramFolderLabel");
            QVERIFY(label);
            QCOMPARE(label->text(), "Settings and files: " + expected);
            // 3 is the value seen with no saved settings. It proves that nothing older was loaded.
            QCOMPARE(f.EditUDPSearchCount->text(), QString("3"));
            f.EditUDPSearchCount->setText("7");
            // The form goes out of scope at the closing brace, before the file is opened and read
            // below.
            QVERIFY(f.close());
        }
        QFile file(ini);
        QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(ini));
        QVERIFY(file.readAll().contains("UDPSearchCount=7"));
        // In portable mode the expected folder is the executable's folder, so beside and ini are
        // the same file and the check applies only in user mode.
        if (expected != QCoreApplication::applicationDirPath())
            QVERIFY(!QFile::exists(beside));
        {
            TForm1 again;
            // A second form, started after the first is gone, reads 7 back from the same folder.
            QCOMPARE(again.EditUDPSearchCount->text(), QString("7"));
        }
        // Neither start may have shown a prompt.
        QVERIFY(fake.Texts().isEmpty());
    }
};

QTEST_MAIN(TestUserFolder)
#include "tst_userfolder.moc"
