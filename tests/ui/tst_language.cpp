// The window's language: the first start's choice from the locale, the embedded English
// translation, and the Settings page's choice kept in the settings file.
#include "app/IniFile.h"
#include "ui/Language.h"
#include "ui/Unit1.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTranslator>

// Checks how the program picks its window language. ForLocale maps the LC_ALL, LC_MESSAGES and
// LANG values to the designed language or English. ChooseAtStart writes that first choice to the
// settings file and reuses it at later starts, and the language box on the form writes the user's
// pick back. Every test uses a private settings file in a temporary directory that initTestCase
// points TORVIN_LQ_HOME at. init deletes that file and the language override before each test, so
// no choice carries over from one test to the next.
class TestLanguage : public QObject {
    Q_OBJECT

    QTemporaryDir home;
    // Same file name the program uses inside the temporary home, so what ChooseAtStart and the
    // form write is what stored() reads.
    QString iniPath() const { return home.filePath("Torvin_LQ.ini"); }
    // Reads the file fresh from disk on each call and returns "(none)" when the key is missing, so
    // an absent choice shows up distinctly.
    QString stored() const {
        IniFile ini(iniPath());
        ini.Load();
        return ini.ReadString("General", "Language", "(none)");
    }

private slots:
    // Set before any form is built or any language is chosen, so no test touches the user's real
    // settings.
    void initTestCase() { qputenv("TORVIN_LQ_HOME", home.path().toLocal8Bit()); }
    void init() {
        QFile::remove(iniPath());
        qunsetenv("TORVIN_LQ_LANGUAGE");
    }

    // Each row gives LC_ALL, LC_MESSAGES and LANG, with an empty value counting as unset. In these
    // rows, a Russian locale, C, C.UTF-8, POSIX, an empty value or an unknown name gives the
    // designed language, and German, English or French gives English.
    void firstStartFollowsTheMessageLocale_data() {
        QTest::addColumn<QString>("lcAll");
        QTest::addColumn<QString>("lcMessages");
        QTest::addColumn<QString>("lang");
        QTest::addColumn<QString>("expected");
        const QString en = ProgramLanguage::English, designed = ProgramLanguage::Designed;
        QTest::newRow("nothing set is C") << ""
                                          << ""
                                          << "" << designed;
        QTest::newRow("C") << ""
                           << ""
                           << "C" << designed;
        QTest::newRow("C.UTF-8") << ""
                                 << ""
                                 << "C.UTF-8" << designed;
        QTest::newRow("POSIX") << ""
                               << ""
                               << "POSIX" << designed;
        QTest::newRow("Russian") << ""
                                 << ""
                                 << "ru_RU.UTF-8" << designed;
        QTest::newRow("Russian of Ukraine") << ""
                                            << ""
                                            << "ru_UA.UTF-8" << designed;
        QTest::newRow("German") << ""
                                << ""
                                << "de_DE.UTF-8" << en;
        QTest::newRow("English") << ""
                                 << ""
                                 << "en_US.UTF-8" << en;
        QTest::newRow("modifier") << ""
                                  << ""
                                  << "de_DE@euro" << en;
        // LC_MESSAGES outranks LANG: fr_FR gives English although LANG is Russian.
        QTest::newRow("LC_MESSAGES before LANG") << ""
                                                 << "fr_FR.UTF-8"
                                                 << "ru_RU.UTF-8" << en;
        // LC_ALL outranks both others, even when it is just C, and then decides alone whatever
        // fr_FR and de_DE below it say.
        QTest::newRow("LC_ALL before both") << "ru_RU.UTF-8"
                                            << "fr_FR.UTF-8"
                                            << "de_DE" << designed;
        QTest::newRow("LC_ALL=C before both") << "C"
                                              << "fr_FR.UTF-8"
                                              << "de_DE" << designed;
        // A name that is no known locale falls back to the designed language, not to English.
        QTest::newRow("unknown name") << ""
                                      << ""
                                      << "xx_YY" << designed;
    }
    void firstStartFollowsTheMessageLocale() {
        QFETCH(QString, lcAll);
        QFETCH(QString, lcMessages);
        QFETCH(QString, lang);
        QFETCH(QString, expected);
        QCOMPARE(ProgramLanguage::ForLocale(lcAll, lcMessages, lang), expected);
    }

    // The first start writes its choice; later starts take the file's, whatever the locale.
    void choiceIsKeptInTheSettingsFile() {
        // With no settings file, the German locale picks English, and that choice is written at
        // once.
        qputenv("LC_ALL", "de_DE.UTF-8");
        QCOMPARE(ProgramLanguage::ChooseAtStart(), QString(ProgramLanguage::English));
        QCOMPARE(stored(), QString(ProgramLanguage::English));
        // The stored English now wins over the Russian locale.
        qputenv("LC_ALL", "ru_RU.UTF-8");
        QCOMPARE(ProgramLanguage::ChooseAtStart(), QString(ProgramLanguage::English));
        // Once the file is gone, the next start chooses from the locale again and stores the
        // result.
        QFile::remove(iniPath());
        QCOMPARE(ProgramLanguage::ChooseAtStart(), QString(ProgramLanguage::Designed));
        QCOMPARE(stored(), QString(ProgramLanguage::Designed));
        // The test override starts in a language without changing the choice.
        qputenv("TORVIN_LQ_LANGUAGE", "en");
        // TORVIN_LQ_LANGUAGE=en forces English for this start while the file keeps the designed
        // choice.
        QCOMPARE(ProgramLanguage::ChooseAtStart(), QString(ProgramLanguage::English));
        QCOMPARE(stored(), QString(ProgramLanguage::Designed));
        // Unset so the locale set here does not reach later tests.
        qunsetenv("LC_ALL");
    }

    void englishTranslationIsBuiltIn() {
        QTranslator t;
        // The ":/" path loads from the compiled-in Qt resources, so success proves the .qm file
        // ships inside the binary.
        QVERIFY(t.load(QStringLiteral(":/i18n/Torvin_LQ_en.qm")));
    }

    void settingsPageKeepsTheChoiceForTheNextStart() {
        TForm1 form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        // TabSheet6 is made current so that the language box and hint can report being visible.
        form.PageControl1->setCurrentWidget(form.TabSheet6);
        auto* combo = form.findChild<QComboBox*>("ComboBoxLanguage");
        auto* hint = form.findChild<QLabel*>("LanguageRestartHint");
        QVERIFY(combo && hint);
        QCOMPARE(form.findChild<QLabel*>("ComboBoxLanguageLabel")->text(), QString("Language"));
        // Item 0 stands for the designed language and item 1 for English; the Key_Down and Key_Up
        // steps below depend on this order.
        QCOMPARE(combo->itemText(0), QString("As designed"));
        QCOMPARE(combo->itemText(1), QString("English"));
        // Nothing stored: the running language, and nothing to say.
        QCOMPARE(combo->currentData().toString(), ProgramLanguage::Running());
        QVERIFY(!hint->isVisible());

        // Focus lets the key clicks reach the box. Down moves to item 1, and the choice is written
        // to the file at once, while the form stays open.
        combo->setFocus();
        QTest::keyClick(combo, Qt::Key_Down);
        QCOMPARE(combo->currentData().toString(), QString(ProgramLanguage::English));
        QCOMPARE(stored(), QString(ProgramLanguage::English));
        // The hint appears because the stored choice now differs from the language this process
        // runs in.
        QVERIFY(hint->isVisible());
        // The hint sits beside the box, not over it.
        QVERIFY(!hint->geometry().intersects(combo->geometry()));

        // Up returns to item 0, which stores the designed language again; that matches the running
        // one, so the hint hides.
        QTest::keyClick(combo, Qt::Key_Up);
        QCOMPARE(stored(), QString(ProgramLanguage::Designed));
        QVERIFY(!hint->isVisible());
    }

    // A window started after the choice shows it, and says it is not the running one.
    void storedChoiceIsShownAtTheNextStart() {
        {
            // Written and saved in its own scope, so the file is complete on disk before the form
            // reads it.
            IniFile ini(iniPath());
            ini.WriteString("General", "Language", ProgramLanguage::English);
            ini.Save();
        }
        TForm1 form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        form.PageControl1->setCurrentWidget(form.TabSheet6);
        QCOMPARE(form.findChild<QComboBox*>("ComboBoxLanguage")->currentData().toString(),
                 QString(ProgramLanguage::English));
        // The hint shows at once, because the stored English differs from the language already
        // running.
        QVERIFY(form.findChild<QLabel*>("LanguageRestartHint")->isVisible());
    }
};

QTEST_MAIN(TestLanguage)
#include "tst_language.moc"
