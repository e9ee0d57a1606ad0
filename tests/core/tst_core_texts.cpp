// The core's texts for people follow the translator installed when they are made: the
// designed text without one, the translation with one, and names and addresses put into a
// pattern exactly as they are.
#include "maintenance/DeviceRun.h"
#include "maintenance/Renumber.h"
#include "protocol/Errors.h"
#include "protocol/RetText.h"
#include "session/DeviceSession.h"

#include <QCoreApplication>
#include <QHash>
#include <QTest>
#include <QTranslator>
#include <functional>

namespace {

// Answers from a table of (context, source) pairs, as a loaded .qm file would.
class TableTranslator : public QTranslator {
public:
    // Keys join the context and the source with '|', as in the table texts fills.
    QHash<QString, QString> texts; // "context|source" -> translation

    QString translate(const char* context, const char* source, const char* = nullptr,
                      int = -1) const override {
        // A pair missing from the table gives a null QString, so Qt goes on to the untranslated
        // source text.
        return texts.value(QString::fromUtf8(context) + u'|' + QString::fromUtf8(source));
    }
    // A QTranslator with nothing loaded reports itself empty; this one answers from its table
    // instead.
    bool isEmpty() const override { return false; }
};

// Three selected, two done and one error fill the Fleet pattern's %1=3, %2=2 and %3=1. The error
// line is appended after a \r and is not translated.
RunSummary Summary() {
    RunSummary s;
    s.selected = 3;
    s.done = 2;
    s.AddError({QStringLiteral("10.0.0.7"), 34567}, QStringLiteral("Устройство не отвечает"));
    return s;
}

// Values that look like placeholders: they must reach the text unchanged.
Renumber::Plan OddPlan() {
    Renumber::Plan p;
    // "%2" and "%1" inside values must come out verbatim, not be replaced by a later argument of
    // the pattern.
    p.start = QStringLiteral("10.0.0.%2");
    p.last = QStringLiteral("10.0.0.9");
    p.mask = QStringLiteral("%1");
    p.gateway = QStringLiteral("10.0.0.1");
    p.selected = 4;
    p.skipped = 1;
    return p;
}

} // namespace

class TestCoreTexts : public QObject {
    Q_OBJECT
private slots:
    void texts_data() {
        QTest::addColumn<std::function<QString()>>("make");
        QTest::addColumn<QString>("designed");
        QTest::addColumn<QString>("translated");
        // RetText looks 106 up under the "ReturnCodes" context.
        QTest::newRow("return code") << std::function<QString()>([] { return RetText(106); })
                                     << "Ошибка имени пользователя и пароля"
                                     << "Wrong user name or password";
        // A new DeviceSession is not connected, so its state text is the "Отключен" entry.
        QTest::newRow("session state")
            << std::function<QString()>([] { return DeviceSession().StateText(); }) << "Отключен"
            << "Disconnected";
        QTest::newRow("summary, reordered")
            << std::function<QString()>([] { return Summary().PasswordText(); })
            << "Выбрано устройств: 3\rВыполнено успешно: 2\rОбнаружены ошибки: 1"
               "\r10.0.0.7: 34567 - Устройство не отвечает"
            << "1 of 3 failed, 2 done\r10.0.0.7: 34567 - Устройство не отвечает";
        QTest::newRow("renumber question, values like placeholders")
            << std::function<QString()>([] { return Renumber::Question(OddPlan()); })
            << "Автонумеровать 4 устройств?\rБудет пропущено: 1\rIP диапазон: 10.0.0.%2 - "
               "10.0.0.9\rМаска: %1\rШлюз: 10.0.0.1"
            << "4 / 1 / 10.0.0.%2 / 10.0.0.9 / %1 / 10.0.0.1";
        QTest::newRow("file too big")
            << std::function<QString()>([] {
                   // 3 MiB and 2 MiB become "3,0" and "2,0" in both languages, and the path
                   // shrinks to "a.csv". The size part " (%1 МБ)" is translated on its own.
                   return FileTooBigText(QStringLiteral("List file"), QStringLiteral("/x/a.csv"),
                                         3 * 1024 * 1024, 2 * 1024 * 1024);
               })
            << "List file слишком большой: a.csv (3,0 МБ). Допустимый размер — не больше 2,0 МБ."
            << "List file too large: a.csv (3,0 MB). Allowed size: up to 2,0 MB.";
    }

    void texts() {
        QFETCH(std::function<QString()>, make);
        QFETCH(QString, designed);
        QFETCH(QString, translated);
        QCOMPARE(make(), designed); // also fills any table the text comes from

        TableTranslator english;
        english.texts = {
            {"ReturnCodes|Ошибка имени пользователя и пароля", "Wrong user name or password"},
            {"DeviceSession|Отключен", "Disconnected"},
            {"Fleet|Выбрано устройств: %1\rВыполнено успешно: %2\rОбнаружены ошибки: %3",
             "%3 of %1 failed, %2 done"},
            {"Renumber|Автонумеровать %1 устройств?\rБудет пропущено: %2\rIP диапазон: %3 - "
             "%4\rМаска: %5\rШлюз: %6",
             "%1 / %2 / %3 / %4 / %5 / %6"},
            {"Files|%1 слишком большой: %2. Допустимый размер — не больше %3 МБ.",
             "%1 too large: %2. Allowed size: up to %3 MB."},
            {"Files| (%1 МБ)", " (%1 MB)"},
        };
        // The translator lives on the stack, so it must be installed only for this one call.
        QVERIFY(QCoreApplication::installTranslator(&english));
        const QString shown = make();
        // It is removed before the comparison, because a failing QCOMPARE returns early and would
        // otherwise leave a destroyed translator installed.
        QCoreApplication::removeTranslator(&english);
        QCOMPARE(shown, translated);
        QCOMPARE(make(), designed); // nothing kept from the translated run
    }
};

QTEST_GUILESS_MAIN(TestCoreTexts)
#include "tst_core_texts.moc"
