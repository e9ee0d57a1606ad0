// The command descriptions, and the help, manual page and dispatch made from them.
#include "cli/Command.h"
#include "cli/Help.h"

#include <QTest>

namespace {

struct Result {
    int status;
    QString out;
    QString err;
};

// The streams live in their own block so they flush into out and err when destroyed, before the
// strings are returned.
Result Run(const QStringList& args) {
    QString out;
    QString err;
    int status = 0;
    {
        QTextStream o(&out);
        QTextStream e(&err);
        status = RunCli(args, o, e);
    }
    return {status, out, err};
}

// Builds an option's long form as the help prints it, e.g. "--format FORMAT"; the value name is
// added only when the option takes one.
QString Form(const QCommandLineOption& o) {
    return QStringLiteral("--") + o.names().last() +
           (o.valueName().isEmpty() ? QString() : u' ' + o.valueName());
}

} // namespace

class TestCliHelp : public QObject {
    Q_OBJECT

private slots:
    // The commands run here in the test's own process: never ask for a password on its
    // terminal.
    void initTestCase() { qputenv("TORVIN_LQ_PASSWORD", ""); }

    void commandsAreRegistered() {
        QStringList names;
        for (const CliCommand& c : CliCommands())
            names << c.name;
        QVERIFY2(names.contains("search") && names.contains("info") && names.contains("get"),
                 qPrintable(names.join(' ')));
        QStringList sorted = names;
        sorted.sort();
        // Registration order must already be alphabetical; the help and manual list commands in
        // this order.
        QCOMPARE(names, sorted);
    }

    // Every command says what it does, and its examples are command lines it accepts.
    void everyCommandIsDescribedWithWorkingExamples() {
        for (const CliCommand& c : CliCommands()) {
            QVERIFY2(!c.summary.isEmpty() && !c.description.isEmpty(), qPrintable(c.name));
            QVERIFY2(!c.examples.isEmpty(), qPrintable(c.name));
            QVERIFY2(c.run, qPrintable(c.name));
            for (const QString& example : c.examples) {
                // Keeps only the text before the first '>', which drops any redirect in the
                // example, then splits it into words.
                QStringList words = example.section(u'>', 0, 0).split(u' ', Qt::SkipEmptyParts);
                QCOMPARE(words.value(0), QString("torvin-lq-cli"));
                QCOMPARE(words.value(1), c.name);
                // The command name is removed, but the tool name stays in front, since
                // QCommandLineParser::parse treats the first word as the program name.
                words.removeAt(1);
                QCommandLineParser parser;
                parser.addOptions(c.options);
                QVERIFY2(parser.parse(words), qPrintable(example + ": " + parser.errorText()));
            }
            for (const QCommandLineOption& o : c.options)
                QVERIFY2(!o.description().isEmpty(), qPrintable(c.name + ' ' + Form(o)));
        }
    }

    // The tool's help, each command's help and the manual page all list every option.
    void helpAndManualListEveryOption() {
        const QList<CliCommand> commands = CliCommands();
        // Output is collected once and reused for every command below.
        const QString tool = Run({"--help"}).out;
        const QString man = Run({"--man"}).out;
        QVERIFY(man.startsWith(".TH TORVIN\\-LQ\\-CLI 1 "));
        for (const CliCommand& c : commands) {
            const Result own = Run({c.name, "--help"});
            QCOMPARE(own.status, 0);
            // A command's help matches CommandHelp and matches "help NAME" word for word.
            QCOMPARE(own.out, CommandHelp(c));
            QCOMPARE(Run({"help", c.name}).out, own.out);
            QVERIFY(own.out.startsWith("usage: torvin-lq-cli " + c.name));
            QVERIFY2(tool.contains("\n  " + c.name + ' '), qPrintable(c.name));
            QVERIFY2(tool.contains("      $ " + c.examples.first() + '\n'), qPrintable(c.name));
            QVERIFY2(man.contains(".SS \"" + c.name), qPrintable(c.name));
            for (const QString& e : c.examples) {
                QVERIFY2(own.out.contains("  " + e + '\n'), qPrintable(e));
                // Hyphens in the manual are escaped as "\-", so examples are compared in that
                // form.
                QVERIFY2(man.contains(QString(e).replace('-', "\\-")), qPrintable(e));
            }
            for (const QCommandLineOption& o : c.options) {
                const QString form = Form(o);
                QVERIFY2(own.out.contains("  " + form + ' '), qPrintable(c.name + ' ' + form));
                QVERIFY2(tool.contains('[' + form + ']'), qPrintable(c.name + ' ' + form));
                // The manual sets each option name in bold with every hyphen escaped.
                const QString roff = "\\fB\\-\\-" + QString(o.names().last()).replace('-', "\\-");
                QVERIFY2(man.contains(roff), qPrintable(c.name + ' ' + form));
                for (const QString& d : o.defaultValues())
                    QVERIFY2(own.out.simplified().contains("(default: " + d + QChar(u')')),
                             qPrintable(form));
            }
        }
        // No line of the help is wider than a terminal.
        for (const QString& text : {tool, Run({"get", "--help"}).out})
            for (const QString& line : text.split('\n'))
                QVERIFY2(line.size() <= 80 || !line.contains(' '), qPrintable(line));
        // A line of the manual starting with a dot is a request, never text.
        for (const QString& line : man.split('\n'))
            if (line.startsWith('.'))
                QVERIFY2(QRegularExpression("^\\.(TH|SH|SS|TP|PP|RS|RE|nf|fi|B|I|br)( |$)")
                             .match(line)
                             .hasMatch(),
                         qPrintable(line));
    }

    // Every case fails before any command talks to the network.
    void dispatch_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("out");
        QTest::addColumn<QString>("err");
        // An empty expected out always matches; an empty expected err also requires stderr to be
        // empty (see dispatch).
        QTest::newRow("nothing") << QStringList{} << 2 << "usage: torvin-lq-cli COMMAND"
                                 << "";
        QTest::newRow("help") << QStringList{"-h"} << 0 << "commands:"
                              << "";
        // The version line has to match exactly, with the build's TORVIN_VERSION pasted into the
        // string.
        QTest::newRow("version") << QStringList{"--version"} << 0
                                 << "torvin-lq-cli (Torvin_LQ) " TORVIN_VERSION "\n"
                                 << "";
        QTest::newRow("unknown command") << QStringList{"nosuch"} << 2 << ""
                                         << "torvin-lq-cli: unknown command 'nosuch'";
        QTest::newRow("unknown option") << QStringList{"info", "127.0.0.1", "--bogus"} << 2 << ""
                                        << "torvin-lq-cli info: Unknown option 'bogus'.";
        QTest::newRow("option without value")
            << QStringList{"get", "127.0.0.1", "X", "--user"} << 2 << ""
            << "--user";
        QTest::newRow("search count") << QStringList{"search", "--count", "x"} << 2 << ""
                                      << "torvin-lq-cli search: bad option '--count x'";
        QTest::newRow("search format") << QStringList{"search", "--format", "xml"} << 2 << ""
                                       << "bad option '--format xml'";
        QTest::newRow("search argument") << QStringList{"search", "10.0.0.1"} << 2 << ""
                                         << "usage: search";
        QTest::newRow("info two addresses")
            << QStringList{"info", "127.0.0.1", "127.0.0.2"} << 2 << ""
            << "usage: info ADDR[:PORT]";
        QTest::newRow("get no section") << QStringList{"get", "127.0.0.1"} << 2 << ""
                                        << "usage: get ADDR[:PORT] SECTION...";
        QTest::newRow("bad port") << QStringList{"get", "127.0.0.1:0", "X"} << 2 << ""
                                  << "bad port in '127.0.0.1:0'";
        QTest::newRow("negative timeout")
            << QStringList{"info", "127.0.0.1", "--read-timeout", "-5"} << 2 << ""
            << "bad option '--read-timeout -5'";
        QTest::newRow("info format")
            << QStringList{"info", "127.0.0.1", "--format", "csv"} << 2 << ""
            << "bad option '--format csv'";
    }

    void dispatch() {
        QFETCH(QStringList, args);
        QFETCH(int, status);
        QFETCH(QString, out);
        QFETCH(QString, err);
        const Result r = Run(args);
        QCOMPARE(r.status, status);
        QVERIFY2(r.out.contains(out), qPrintable(r.out));
        QVERIFY2(r.err.contains(err), qPrintable(r.err));
        // A row with no expected error means nothing at all may be printed on stderr.
        if (err.isEmpty())
            QVERIFY2(r.err.isEmpty(), qPrintable(r.err));
    }

    // A device's texts reach the terminal only in a visible form: no colour, no title change,
    // no line of their own (the tables of search and the fleet runs, and info, print so).
    void deviceTextsAreShownSafely() {
        QString out;
        {
            QTextStream o(&out);
            // The first row is the header, so six rows give six newlines; the CR LF inside row 2
            // must not add a line.
            PrintColumns(o, {{"No", "Name"},
                             {"1", "\x1b[31mred\x1b[0m"},
                             {"2", "a\r\nType:          forged"},
                             {"3", "\x1b]0;title\x07"},
                             {"4", QString::fromUtf16(u"x\u202Eevil\u0085\u2028\x7f\ttab")},
                             {"5", "Склад №2 a\\b;c\"d"}});
        }
        QCOMPARE(out.count(u'\n'), 6);
        // Every character except the line breaks must be printable: no control characters, nothing
        // from 0x80 to 0x9f, and no U+202E or U+2028.
        for (const QChar c : out)
            QVERIFY2(c == u'\n' || (c >= u' ' && c != u'\x7f' && (c < u'\x80' || c >= u'\xa0') &&
                                    c != QChar(0x202E) && c != QChar(0x2028)),
                     qPrintable(QString::number(c.unicode(), 16)));
        const QStringList lines = out.split(u'\n');
        // The column is as wide as its widest cell, "No", plus two spaces, so "1" is followed by
        // three spaces; an escape character becomes \x1B with upper-case hex.
        QCOMPARE(lines[1], QString("1   \\x1B[31mred\\x1B[0m"));
        QCOMPARE(lines[2], QString("2   a\\r\\nType:          forged"));
        QCOMPARE(lines[3], QString("3   \\x1B]0;title\\x07"));
        QCOMPARE(lines[4], QString("4   x\\u202Eevil\\x85\\u2028\\x7F\\ttab"));
        // Printable texts are left as they are.
        QCOMPARE(lines[5], QString("5   Склад №2 a\\b;c\"d"));
        QCOMPARE(TerminalText("Склад №2"), QString("Склад №2"));
    }
};

QTEST_GUILESS_MAIN(TestCliHelp)
#include "tst_cli_help.moc"
