// Every text the window shows goes through a translation function: this test reads the
// window's sources (src/ui) and lists each string literal holding a letter that is neither
// an argument of tr()/QT_TRANSLATE_NOOP()/translate() nor allowed by
// tests/ui/untranslated-allow.txt (object names, settings keys, style sheets, ...).
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QTest>

namespace {

// One string literal found in a source, together with the call it is an argument of. `line` counts
// from 1; `argument` stays 0 when no enclosing call is found in the literal's statement, and
// `call` is then empty (the scanner test shows this as "/0").
struct Literal {
    int line = 0;
    QString text;     // as written between the quotes
    QString call;     // the call it is an argument of, past QStringLiteral() and the like
    int argument = 0; // which argument of it (from 1)
    QString before;   // the code of its line before it
};

// The calls whose literal arguments are translated.
bool IsTranslation(const QString& call) {
    // Only the part after the last "::" is compared, so "CameraPageText::tr" and
    // "QCoreApplication::translate" both match through "tr" and "translate". A name without "::"
    // is compared whole, and an empty call never matches.
    static const QStringList names = {"tr",           "translate",         "QT_TR_NOOP",
                                      "QT_TR_N_NOOP", "QT_TRANSLATE_NOOP", "QT_TRANSLATE_N_NOOP"};
    return names.contains(call.section(QStringLiteral("::"), -1));
}

// Calls that only turn a literal into a string: the call around them is the one that counts.
bool IsWrapper(const QString& call) {
    // Matched on the last "::" section, like IsTranslation. Literals.cpp climbs past these calls,
    // so a literal in setText(QStringLiteral("...")) is reported as an argument of setText.
    static const QStringList names = {
        "QStringLiteral", "QLatin1String", "QLatin1StringView", "QString",    "QStringView",
        "fromLatin1",     "fromUtf8",      "QByteArrayLiteral", "QByteArray", "QLatin1Char"};
    return names.contains(call.section(QStringLiteral("::"), -1));
}

// `text` is taken by value because the escapes are replaced in place.
bool HasLetter(QString text) {
    // Escapes (\n, \t, \x41, ...) are no words.
    static const QRegularExpression escape(
        QStringLiteral(R"(\\(x[0-9a-fA-F]+|u[0-9a-fA-F]{4}|U[0-9a-fA-F]{8}|[0-7]{1,3}|.))"));
    // Each escape becomes a space before the letter check, so the 'r' and 'n' of "%1:%2\r\n" and
    // the hex digits of "\x41" do not count as letters. QChar::isLetter also accepts non-Latin
    // letters such as Cyrillic.
    text.replace(escape, QStringLiteral(" "));
    for (const QChar c : text)
        if (c.isLetter())
            return true;
    return false;
}

// The name of the call whose '(' is at `open` in `code` ("Named" for Named<QLabel>(...),
// "SettingsPageText::tr" for SettingsPageText::tr(...)); empty for a bare parenthesis.
QString CallAt(const QString& code, qsizetype open) {
    // Walks backwards from the '(' over spaces, then over any template argument list, then over
    // identifier characters and ':'. For "Named<QPushButton>(" the walk reaches '>', counts depth
    // back to the matching '<', steps once more onto 'd', and collects "Named". A '(' preceded by
    // '=' or another non-name character gives an empty name.
    qsizetype i = open - 1;
    while (i >= 0 && code[i].isSpace())
        --i;
    // Each '>' raises the depth and each '<' lowers it, so nested arguments such as A<B<C>> are
    // skipped as a whole.
    if (i >= 0 && code[i] == QLatin1Char('>')) { // template arguments
        int depth = 0;
        for (; i >= 0; --i) {
            if (code[i] == QLatin1Char('>'))
                ++depth;
            else if (code[i] == QLatin1Char('<') && --depth == 0)
                break;
        }
        // Step off the '<' onto the last character of the template's name.
        --i;
    }
    // One past the last character of the name; the backward walk below sets where it starts.
    const qsizetype end = i + 1;
    while (i >= 0 && (code[i].isLetterOrNumber() || code[i] == QLatin1Char('_') ||
                      code[i] == QLatin1Char(':')))
        --i;
    return code.mid(i + 1, end - i - 1);
}

// The '(' of the call enclosing `at` within its statement, or -1.
qsizetype EnclosingOpen(const QString& code, qsizetype at) {
    // Walks backwards with a depth count: a ')' opens a nested group that its '(' closes, and the
    // first '(' met at depth 0 is the enclosing call. A ';', '{' or '}' at depth 0 ends the
    // statement and gives -1. Literals.cpp passes the blanked code, so parentheses inside comments
    // or other literals are never counted.
    int depth = 0;
    for (qsizetype i = at - 1; i >= 0; --i) {
        const QChar c = code[i];
        if (c == QLatin1Char(')'))
            ++depth;
        else if (c == QLatin1Char('(')) {
            if (depth == 0)
                return i;
            --depth;
        } else if (depth == 0 &&
                   (c == QLatin1Char(';') || c == QLatin1Char('{') || c == QLatin1Char('}')))
            return -1;
    }
    return -1;
}

// Which argument (from 1) of the call whose '(' is at `open` the position `at` is in.
int ArgumentIndex(const QString& code, qsizetype open, qsizetype at) {
    // Counts the commas at depth 0 between the call's '(' and `at`. Commas inside nested (), {} or
    // [] do not start a new argument. For g(R"(a"b)", "c\"d"), one comma precedes the second
    // literal, so it is argument 2.
    int depth = 0;
    int index = 1;
    for (qsizetype i = open + 1; i < at; ++i) {
        const QChar c = code[i];
        if (c == QLatin1Char('(') || c == QLatin1Char('{') || c == QLatin1Char('['))
            ++depth;
        else if (c == QLatin1Char(')') || c == QLatin1Char('}') || c == QLatin1Char(']'))
            --depth;
        else if (c == QLatin1Char(',') && depth == 0)
            ++index;
    }
    return index;
}

// The string literals of a C++ source. Comments, character literals and #include lines are
// skipped; adjacent literals are found one by one.
QList<Literal> Literals(const QString& source) {
    // Works in two passes. First it walks the source, records where each double-quoted or raw
    // literal starts and its text, and blanks comments, literals and #include lines in `code`.
    // Then, for each literal, it finds the line, the code before the literal on that line, and the
    // enclosing call.
    QList<Literal> found;
    // The blanking is character for character, so every index into `code` is also an index into
    // `source`.
    QString code = source; // the source with comments and literals blanked out
    QList<qsizetype> starts;
    QList<QString> texts;
    const qsizetype n = source.size();
    // Newlines are kept, so line boundaries in `code` stay where they are in the source.
    auto blank = [&code](qsizetype from, qsizetype to) {
        for (qsizetype k = from; k < to && k < code.size(); ++k)
            if (code[k] != QLatin1Char('\n'))
                code[k] = QLatin1Char(' ');
    };
    qsizetype i = 0;
    while (i < n) {
        const QChar c = source[i];
        // A line comment is blanked up to its newline, and the scan resumes on that newline.
        if (source.mid(i, 2) == QLatin1String("//")) {
            const qsizetype e = source.indexOf(QLatin1Char('\n'), i);
            blank(i, e < 0 ? n : e);
            i = e < 0 ? n : e;
        } else if (source.mid(i, 2) == QLatin1String("/*")) {
            const qsizetype e = source.indexOf(QLatin1String("*/"), i + 2);
            blank(i, e < 0 ? n : e + 2);
            i = e < 0 ? n : e + 2;
        } else if (c == QLatin1Char('#') && source.mid(i).startsWith(QLatin1String("#include"))) {
            const qsizetype e = source.indexOf(QLatin1Char('\n'), i);
            blank(i, e < 0 ? n : e);
            i = e < 0 ? n : e;
        } else if (c == QLatin1Char('R') && source.mid(i + 1, 1) == QLatin1String("\"") &&
                   (i == 0 ||
                    !(source[i - 1].isLetterOrNumber() || source[i - 1] == QLatin1Char('_')) ||
                    source[i - 1] == QLatin1Char('u') || source[i - 1] == QLatin1Char('8') ||
                    source[i - 1] == QLatin1Char('L'))) {
            // The delimiter is the text between R" and the first '('. The literal ends at ')' +
            // delimiter + '"'. For R"(a"b)" the delimiter is empty, the close is )", and the text
            // is a"b.
            const qsizetype paren = source.indexOf(QLatin1Char('('), i + 2);
            const QString close =
                QLatin1Char(')') + source.mid(i + 2, paren - i - 2) + QLatin1Char('"');
            const qsizetype e = source.indexOf(close, paren);
            starts << i;
            texts << source.mid(paren + 1, e - paren - 1);
            blank(i, e + close.size());
            i = e + close.size();
        } else if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            // A digit separator (1'000) is no character literal.
            if (c == QLatin1Char('\'') && i > 0 && source[i - 1].isDigit()) {
                ++i;
                continue;
            }
            qsizetype e = i + 1;
            while (e < n && source[e] != c) {
                if (source[e] == QLatin1Char('\\'))
                    ++e;
                ++e;
            }
            // Character literals are blanked but not recorded. Recorded text keeps its escapes as
            // written, so "c\"d" yields c\"d.
            if (c == QLatin1Char('"')) {
                starts << i;
                texts << source.mid(i + 1, e - i - 1);
            }
            blank(i, e + 1);
            i = e + 1;
        } else {
            ++i;
        }
    }
    // Second pass. It works on the blanked code, so earlier literals on the same line appear as
    // spaces in `before`.
    for (qsizetype k = 0; k < starts.size(); ++k) {
        Literal l;
        l.text = texts[k];
        // The line number is the count of newlines before the literal, plus 1.
        l.line = int(source.left(starts[k]).count(QLatin1Char('\n'))) + 1;
        const qsizetype lineStart = code.lastIndexOf(QLatin1Char('\n'), starts[k]) + 1;
        l.before = code.mid(lineStart, starts[k] - lineStart).trimmed();
        // Climbs past wrapper calls. When the enclosing call is a wrapper, the search restarts
        // from the wrapper's '('. The call is cleared each time, so it stays empty if nothing
        // encloses the wrapper. For setText(QStringLiteral("Подключено") + x), the first call
        // found is QStringLiteral, and the next is setText.
        qsizetype at = starts[k];
        qsizetype open = EnclosingOpen(code, at);
        while (open >= 0) {
            l.call = CallAt(code, open);
            if (!IsWrapper(l.call))
                break;
            at = open;
            open = EnclosingOpen(code, open);
            l.call.clear();
        }
        // The argument is counted from the outer call's '(' up to the literal or to the last
        // wrapper's '(', so the wrapped literal above is argument 1 of setText.
        if (open >= 0)
            l.argument = ArgumentIndex(code, open, at);
        found << l;
    }
    return found;
}

// tests/ui/untranslated-allow.txt: "call NAME [ARGUMENT]", "text REGEX" (the whole
// literal) or "before REGEX" (the code of the line before the literal), each under a
// comment.
struct AllowList {
    // A "call NAME ARGUMENT" entry is stored as "NAME/ARGUMENT"; without an argument it allows
    // every argument of that call. Entries that cannot be read are collected in `errors` and do
    // not stop the parse.
    QStringList calls; // "NAME" or "NAME/ARGUMENT"
    QList<QRegularExpression> texts, befores;
    QStringList errors;

    explicit AllowList(const QString& content) {
        // A '#' line counts as the comment for every entry that follows it, up to the next blank
        // line. An entry with no comment is still added, but it adds an error.
        bool commented = false;
        int number = 0;
        for (const QString& raw : content.split(QLatin1Char('\n'))) {
            ++number;
            const QString line = raw.trimmed();
            if (line.isEmpty()) {
                commented = false;
                continue;
            }
            if (line.startsWith(QLatin1Char('#'))) {
                commented = true;
                continue;
            }
            // The kind is the first word, and the pattern is the rest of the line.
            const QString kind = line.section(QLatin1Char(' '), 0, 0);
            const QString pattern = line.section(QLatin1Char(' '), 1).trimmed();
            if (!commented)
                errors << QStringLiteral("line %1: no comment says why it is allowed").arg(number);
            if (kind == QLatin1String("call")) {
                // simplified() reduces runs of spaces to one, so "call Named  1" is stored as
                // "Named/1".
                calls << pattern.simplified().replace(QLatin1Char(' '), QLatin1Char('/'));
            } else if (kind == QLatin1String("text") || kind == QLatin1String("before")) {
                // A "text" pattern must match the whole literal. A "before" pattern only has to
                // match at the end of the code that precedes the literal, since only "$" is added.
                const QRegularExpression re(kind == QLatin1String("text")
                                                ? QRegularExpression::anchoredPattern(pattern)
                                                : pattern + QStringLiteral("$"));
                if (!re.isValid())
                    errors << QStringLiteral("line %1: bad pattern").arg(number);
                (kind == QLatin1String("text") ? texts : befores) << re;
            } else {
                // Unknown kinds, such as "maybe", count as errors.
                errors << QStringLiteral("line %1: unknown kind \"%2\"").arg(number).arg(kind);
            }
        }
    }

    // A call entry matches either the last "::" part or the full name, with or without the
    // argument number. For example, "Key\d" allows "Key1" but not "Key12". The before pattern
    // "==\s*" allows "Value" in `if (x == "Value")`, but not "Shown", whose `before` ends in "g(".
    bool Allows(const Literal& l) const {
        const QString name = l.call.section(QStringLiteral("::"), -1);
        for (const QString& c : {name, l.call})
            if (calls.contains(c) ||
                calls.contains(c + QLatin1Char('/') + QString::number(l.argument)))
                return true;
        for (const QRegularExpression& re : texts)
            if (re.match(l.text).hasMatch())
                return true;
        for (const QRegularExpression& re : befores)
            if (re.match(l.before).hasMatch())
                return true;
        return false;
    }
};

// Returns an empty string when the file cannot be opened. For the allow list, this leaves `calls`
// empty, which the main test rejects.
QString ReadFile(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(f.readAll());
}

} // namespace

class TestUntranslated : public QObject {
    Q_OBJECT
private slots:
    // Each row lists the expected literals and "call/argument" pairs, joined by '|' in source
    // order.
    void scannerFindsTheCallOfEachLiteral_data() {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("texts");
        QTest::addColumn<QString>("calls");
        // "Да" belongs to the nearest call, Area::tr, as its argument 1, not to Named as argument
        // 2.
        QTest::newRow("tr and a name") << R"(auto* b = Named<QPushButton>("Ok", Area::tr("Да"));)"
                                       << "Ok|Да"
                                       << "Named/1|Area::tr/1";
        QTest::newRow("wrapper is looked through")
            << R"(label->setText(QStringLiteral("Подключено") + x);)"
            << "Подключено"
            << "setText/1";
        // The include, the line comment and the block comment are blanked. The '"' character
        // literal does not open a string, and 1'000 is a digit separator. Only "yes" remains, as
        // argument 2 of f.
        QTest::newRow("comments, chars, includes")
            << "#include \"ui/A.h\"\n// \"no\"\n/* \"no\" */ f('\"', \"yes\"); int k = 1'000;"
            << "yes"
            << "f/2";
        QTest::newRow("raw and escaped") << "g(R\"(a\"b)\", \"c\\\"d\");"
                                         << "a\"b|c\\\"d"
                                         << "g/1|g/2";
        // The search from "z" meets the ';' of "f(x);" before any '(', and the search from "w"
        // meets '{'. Both literals therefore have no call.
        QTest::newRow("statement ends the search") << "f(x); y = \"z\";\n{ \"w\" }"
                                                   << "z|w"
                                                   << "/0|/0";
        // The '(' of QT_TRANSLATE_NOOP is found before the '{' of the initializer, so both the
        // context and the text belong to it.
        QTest::newRow("translated table")
            << R"(const char* t[] = {QT_TRANSLATE_NOOP("Codes", "Ошибка")};)"
            << "Codes|Ошибка"
            << "QT_TRANSLATE_NOOP/1|QT_TRANSLATE_NOOP/2";
    }
    void scannerFindsTheCallOfEachLiteral() {
        QFETCH(QString, source);
        QFETCH(QString, texts);
        QFETCH(QString, calls);
        QStringList gotTexts, gotCalls;
        for (const Literal& l : Literals(source)) {
            gotTexts << l.text;
            gotCalls << l.call + QLatin1Char('/') + QString::number(l.argument);
        }
        QCOMPARE(gotTexts.join(QLatin1Char('|')), texts);
        QCOMPARE(gotCalls.join(QLatin1Char('|')), calls);
    }

    // Escapes and digits are not letters, and a class prefix still counts as a translation call.
    void lettersAndTranslationCalls() {
        QVERIFY(HasLetter(QStringLiteral("Выбрано: %1")));
        QVERIFY(!HasLetter(QStringLiteral(R"(%1:%2\r\n)")));
        QVERIFY(!HasLetter(QStringLiteral("10.1.0.0/22")));
        QVERIFY(IsTranslation(QStringLiteral("CameraPageText::tr")));
        QVERIFY(IsTranslation(QStringLiteral("QCoreApplication::translate")));
        QVERIFY(!IsTranslation(QStringLiteral("setText")));
    }

    // Covers one entry of each kind, plus the two ways an entry makes an error.
    void allowListEntries() {
        const AllowList allow(QStringLiteral("# names\ncall Named 1\n# keys\ntext Key\\d\n"
                                             "# compared\nbefore ==\\s*\n"));
        QVERIFY(allow.errors.isEmpty());
        const QList<Literal> found = Literals(QStringLiteral(
            "Named<QLabel>(\"Name\", QStringLiteral(\"Caption\")); f(\"Key1\", \"Key12\");\n"
            "if (x == \"Value\") g(\"Shown\");"));
        QStringList allowed;
        for (const Literal& l : found)
            if (allow.Allows(l))
                allowed << l.text;
        // "Caption" is not allowed: it reaches Named through QStringLiteral, but as argument 2,
        // and only Named/1 is listed.
        QCOMPARE(allowed, QStringList({"Name", "Key1", "Value"}));

        // The entry has no '#' line above it. The next line is commented but has an unknown kind;
        // either gives exactly one error.
        QCOMPARE(AllowList(QStringLiteral("call Named\n")).errors.size(), 1); // no comment
        QCOMPARE(AllowList(QStringLiteral("# why\nmaybe Named\n")).errors.size(), 1);
    }

    // The list a failure prints: file:line, the literal and the call it is in.
    void everyTextOfTheWindowIsTranslated() {
        // TORVIN_SOURCE_DIR is expected from the build as the project's root folder.
        const QString root = QStringLiteral(TORVIN_SOURCE_DIR);
        const AllowList allow(ReadFile(root + QStringLiteral("/tests/ui/untranslated-allow.txt")));
        QVERIFY2(allow.errors.isEmpty(), qPrintable(allow.errors.join(QLatin1Char('\n'))));
        // An allow list that is missing or empty would otherwise let every allowed literal fail
        // silently.
        QVERIFY2(!allow.calls.isEmpty(), "the allow-list was not read");

        int files = 0;
        int translated = 0;
        QStringList untranslated;
        QDirIterator it(root + QStringLiteral("/src/ui"),
                        {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                        QDirIterator::Subdirectories);
        QStringList paths;
        while (it.hasNext())
            paths << it.next();
        // Sorting fixes the order of the report whatever order the directory returns.
        paths.sort();
        for (const QString& path : paths) {
            ++files;
            for (const Literal& l : Literals(ReadFile(path))) {
                // Translated literals are counted before the letter check, so contexts such as
                // "Codes" in QT_TRANSLATE_NOOP are counted too.
                if (IsTranslation(l.call)) {
                    ++translated;
                    continue;
                }
                // Literals without letters, such as "%1:%2" or addresses, need no translation.
                if (!HasLetter(l.text) || allow.Allows(l))
                    continue;
                untranslated << QStringLiteral("%1:%2: \"%3\" (in %4)")
                                    .arg(QDir(root).relativeFilePath(path))
                                    .arg(l.line)
                                    .arg(l.text,
                                         l.call.isEmpty() ? QStringLiteral("no call") : l.call);
            }
        }
        // Guards against a wrong root, which would find nothing and pass.
        QVERIFY2(files > 10, "the window's sources were not found");
        QVERIFY2(translated > 0, "no translated text found: the scan does not see tr()");
        // Each finding is printed in full, since the failure message only gives their count.
        for (const QString& u : untranslated)
            qWarning().noquote() << u;
        QVERIFY2(untranslated.isEmpty(),
                 qPrintable(QStringLiteral("%1 text(s) shown without a translation function "
                                           "(listed above; wrap them or, for texts that are "
                                           "no words to translate, allow them in "
                                           "tests/ui/untranslated-allow.txt)")
                                .arg(untranslated.size())));
    }
};

// Only files are read, so no GUI application object is created.
QTEST_GUILESS_MAIN(TestUntranslated)
#include "tst_untranslated.moc"
