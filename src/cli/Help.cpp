/*
 * Builds every help text of torvin-lq-cli from the same CliCommand descriptions: the plain-text
 * tool help and per-command help, wrapped to 80 columns, and a roff manual page. Plain text goes
 * through WrapWords, which Wrap, Paragraphs, OptionTable and the command synopses all use. Roff
 * text goes through Roff, so backslashes, hyphens and leading dots are not read as troff syntax.
 * AllOptions appends HelpOption to each command's own options, so command help and the man page
 * list it without any command declaring it. The About and ExitStatus texts are shared by the plain
 * help and the man page.
 */
#include "cli/Help.h"

namespace {

// Column limit of the plain-text help; a wrapped line, indent included, stays within it unless a
// single word is longer.
const int Width = 80;

const char* const About =
    "Runs the device functions of Torvin_LQ without its window, for technicians who script: "
    "the same code that the program uses to find devices on the LAN, read their configuration, "
    "change passwords, addresses, clocks and firmware, and watch their video and alarms. "
    "Nothing that changes a device runs without --yes.";

const char* const ExitStatus =
    "0 done, 1 the device or the network refused, 2 bad usage, 3 some of several devices "
    "failed or a change was not verified.";

// Options of the tool itself rather than of a command; unlike QCommandLineOption names, these are
// written out with their dashes and every spelling joined in one string.
struct ToolOption {
    const char* names;
    const char* description;
};
const ToolOption ToolOptions[] = {
    {"-h, --help", "show this help; after a command, that command's help"},
    {"-V, --version", "show the version"},
    {"--man", "print the manual page (roff)"},
};

// Words in lines of at most `width` characters; each line starts with `indent`.
QStringList WrapWords(const QStringList& words, const QString& indent, int width = Width) {
    QStringList lines;
    QString line;
    for (const QString& word : words) {
        // A line is closed only when it already holds a word, so a word longer than the width sits
        // alone on an over-long line. Example: indent 6, a line of 70 characters and a word of 4
        // give 6 + 70 + 1 + 4 = 81 > 80, so the line is closed and the word starts the next one.
        if (!line.isEmpty() && indent.size() + line.size() + 1 + word.size() > width) {
            lines << indent + line;
            line.clear();
        }
        // The separating space goes only between words, never before the first one.
        line += (line.isEmpty() ? QString() : QStringLiteral(" ")) + word;
    }
    if (!line.isEmpty())
        lines << indent + line;
    return lines;
}

QStringList Wrap(const QString& text, const QString& indent) {
    // Runs of spaces collapse because empty parts are skipped; newlines inside the text are not
    // split on and stay inside their words.
    return WrapWords(text.split(u' ', Qt::SkipEmptyParts), indent);
}

// Each paragraph, separated by a blank line, is wrapped by itself, and the blank lines between
// paragraphs are kept; the result ends with one newline.
QString Paragraphs(const QString& text, const QString& indent) {
    QStringList out;
    for (const QString& p : text.split(QStringLiteral("\n\n")))
        out << Wrap(p, indent).join(u'\n');
    return out.join(QStringLiteral("\n\n")) + u'\n';
}

QString Names(const QCommandLineOption& o) {
    QStringList names;
    for (const QString& n : o.names())
        names << (n.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + n;
    return names.join(QStringLiteral(", "));
}

// "--name VALUE", as the usage lines show an option.
QString Form(const QCommandLineOption& o) {
    return Names(o) + (o.valueName().isEmpty() ? QString() : u' ' + o.valueName());
}

QString Description(const QCommandLineOption& o) {
    // Defaults are comma-joined behind the description, so --channel with default 1 reads
    // "channel, 1 = the first (default: 1)".
    const QStringList defaults = o.defaultValues();
    return o.description() + (defaults.isEmpty()
                                  ? QString()
                                  : QStringLiteral(" (default: ") + defaults.join(u',') + u')');
}

QList<QCommandLineOption> AllOptions(const CliCommand& c) {
    // The help option goes last, after the command's own options.
    return c.options + QList<QCommandLineOption>{HelpOption()};
}

// The command's usage with every option, as words that stay on one line each.
QStringList Synopsis(const CliCommand& c) {
    // The arguments string, e.g. "ADDR[:PORT] FILE", is split into words so it can wrap between
    // them; each option becomes one bracketed word, so it never breaks across lines. The help
    // option is not added here.
    QStringList words = QStringList{c.name} + c.arguments.split(u' ', Qt::SkipEmptyParts);
    for (const QCommandLineOption& o : c.options)
        words << u'[' + Form(o) + u']';
    return words;
}

// Two columns: the option's form, then its description wrapped beside it.
QString OptionTable(const QList<QPair<QString, QString>>& rows) {
    // left is the widest first column, and descriptions start at column 2 + left + 2. Example: the
    // widest tool form "-V, --version" is 13 characters, so descriptions start after 17 columns.
    qsizetype left = 0;
    for (const auto& r : rows)
        left = qMax(left, r.first.size());
    const QString indent(2 + left + 2, u' ');
    QString out;
    for (const auto& r : rows) {
        QStringList lines = Wrap(r.second, indent);
        // The first wrapped line loses its indent and is placed behind the form padded to left +
        // 2, which puts it at the same column as the continuation lines.
        lines[0] =
            QStringLiteral("  ") + r.first.leftJustified(left + 2) + lines[0].mid(indent.size());
        out += lines.join(u'\n') + u'\n';
    }
    return out;
}

// Text for roff: backslashes and hyphens escaped, no line starting with a control dot.
QString Roff(const QString& text) {
    QString out = text;
    // Backslashes are replaced before hyphens, so the backslashes of the new \- escapes are not
    // turned into \e as well.
    out.replace(u'\\', QStringLiteral("\\e")).replace(u'-', QStringLiteral("\\-"));
    // A leading dot or quote would start a troff request; the zero-width \& in front keeps it as
    // text.
    if (out.startsWith(u'.') || out.startsWith(u'\''))
        out.prepend(QStringLiteral("\\&"));
    return out;
}

QString RoffParagraphs(const QString& text) {
    // Blank lines between paragraphs become .PP paragraph breaks.
    return Roff(text).replace(QStringLiteral("\n\n"), QStringLiteral("\n.PP\n")) + u'\n';
}

} // namespace

QCommandLineOption HelpOption() {
    // The names are given without dashes; Names adds them when the help is written.
    return QCommandLineOption({QStringLiteral("h"), QStringLiteral("help")},
                              QStringLiteral("show this help"));
}

QString VersionText() {
    // TORVIN_VERSION is joined to the literal at compile time, so it must expand to a string
    // literal.
    return QStringLiteral("torvin-lq-cli (Torvin_LQ) " TORVIN_VERSION "\n");
}

QString ToolHelp(const QList<CliCommand>& commands) {
    QString out = QStringLiteral("usage: torvin-lq-cli COMMAND [ARGUMENTS] [OPTIONS]\n"
                                 "       torvin-lq-cli COMMAND --help\n"
                                 "       torvin-lq-cli --help | --version | --man\n\n");
    // The about text is wrapped with no indent, then the command list begins.
    out += Paragraphs(QString::fromLatin1(About), QString()) + QStringLiteral("\ncommands:\n");
    for (const CliCommand& c : commands) {
        // WrapWords indents every line by six; the first line is then trimmed and given two
        // spaces, so the command name stands out above its continuation, summary and example.
        QStringList synopsis = WrapWords(Synopsis(c), QStringLiteral("      "));
        synopsis[0] = QStringLiteral("  ") + synopsis[0].trimmed();
        out += synopsis.join(u'\n') + u'\n';
        out += Wrap(c.summary, QStringLiteral("      ")).join(u'\n') + u'\n';
        if (!c.examples.isEmpty())
            out += QStringLiteral("      $ ") + c.examples.first() + u'\n';
        out += u'\n';
    }
    QList<QPair<QString, QString>> rows;
    for (const ToolOption& o : ToolOptions)
        rows.append({QString::fromLatin1(o.names), QString::fromLatin1(o.description)});
    out += QStringLiteral("options:\n") + OptionTable(rows);
    // The leading newline stays attached to the first word, so the exit-status paragraph is
    // preceded by a blank line.
    out +=
        Paragraphs(QStringLiteral("\nexit status: ") + QString::fromLatin1(ExitStatus), QString());
    return out;
}

QString CommandHelp(const CliCommand& c) {
    // The options are not spelled out in this usage line; they follow in the table, the help
    // option included through AllOptions.
    QString out = QStringLiteral("usage: torvin-lq-cli ") + c.name;
    if (!c.arguments.isEmpty())
        out += u' ' + c.arguments;
    out += QStringLiteral(" [OPTIONS]\n\n") + Paragraphs(c.description, QString());
    QList<QPair<QString, QString>> rows;
    for (const QCommandLineOption& o : AllOptions(c))
        rows.append({Form(o), Description(o)});
    out += QStringLiteral("\noptions:\n") + OptionTable(rows);
    out += QStringLiteral("\nexamples:\n");
    for (const QString& e : c.examples)
        out += QStringLiteral("  ") + e + u'\n';
    out +=
        Paragraphs(QStringLiteral("\nexit status: ") + QString::fromLatin1(ExitStatus), QString());
    return out;
}

QString ManPage(const QList<CliCommand>& commands) {
    // The man page header, name and synopsis are written in roff directly, with their hyphens
    // escaped by hand, because this text does not pass through Roff.
    QString out = QStringLiteral(".TH TORVIN\\-LQ\\-CLI 1 \"\" \"Torvin_LQ " TORVIN_VERSION
                                 "\" \"User Commands\"\n"
                                 ".SH NAME\n"
                                 "torvin\\-lq\\-cli \\- Torvin_LQ's device functions without "
                                 "the window\n"
                                 ".SH SYNOPSIS\n"
                                 ".B torvin\\-lq\\-cli\n"
                                 ".I COMMAND\n"
                                 "[\\fIARGUMENTS\\fR] [\\fIOPTIONS\\fR]\n"
                                 ".br\n"
                                 ".B torvin\\-lq\\-cli\n"
                                 ".I COMMAND\n"
                                 ".B \\-\\-help\n"
                                 ".br\n"
                                 ".B torvin\\-lq\\-cli\n"
                                 "\\fB\\-\\-help\\fR | \\fB\\-\\-version\\fR | "
                                 "\\fB\\-\\-man\\fR\n"
                                 ".SH DESCRIPTION\n");
    out += RoffParagraphs(QString::fromLatin1(About));
    out += QStringLiteral(".SH COMMANDS\n");
    for (const CliCommand& c : commands) {
        // The subsection title is the command and its arguments, quoted so that its spaces do not
        // split the macro's argument.
        out += QStringLiteral(".SS \"") + Roff(c.name) + u' ' + Roff(c.arguments).trimmed() +
               QStringLiteral("\"\n");
        out += RoffParagraphs(c.description);
        for (const QCommandLineOption& o : AllOptions(c)) {
            // Each option is a tagged paragraph: bold names, an italic value name if there is one,
            // then the description with its default.
            out += QStringLiteral(".TP\n\\fB") + Roff(Names(o)) + QStringLiteral("\\fR");
            if (!o.valueName().isEmpty())
                out += QStringLiteral(" \\fI") + Roff(o.valueName()) + QStringLiteral("\\fR");
            out += u'\n' + Roff(Description(o)) + u'\n';
        }
        // Examples go in an indented no-fill block, so each one stays on its own line unwrapped.
        out += QStringLiteral(".PP\nExamples:\n.PP\n.RS\n.nf\n");
        for (const QString& e : c.examples)
            out += Roff(e) + u'\n';
        out += QStringLiteral(".fi\n.RE\n");
    }
    out += QStringLiteral(".SH OPTIONS\n");
    for (const ToolOption& o : ToolOptions)
        out += QStringLiteral(".TP\n\\fB") + Roff(QString::fromLatin1(o.names)) +
               QStringLiteral("\\fR\n") + Roff(QString::fromLatin1(o.description)) + u'\n';
    out += QStringLiteral(".SH \"EXIT STATUS\"\n") + Roff(QString::fromLatin1(ExitStatus)) + u'\n';
    return out;
}
