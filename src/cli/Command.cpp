/*
 * Keeps the registry of commands and dispatches a command line to one of them. RunCli handles the
 * tool-wide flags and the help alias and finds the command by name. RunCommand then parses that
 * command's options and passes a CliCall to its run function. CliCall's helpers put the tool and
 * command name in front of errors and turn bad option values into ExitUsage. TerminalText and
 * PrintColumns escape device text and align it for the terminal.
 */
#include "cli/Command.h"

#include "cli/Help.h"

#include <algorithm>
#include <cstdio>

namespace {

// The list is built on first use, so registrations in other files can append to it during static
// initialisation, whatever order their files are initialised in.
QList<CliCommand>& Registry() {
    static QList<CliCommand> commands;
    return commands;
}

// The returned pointer points into `commands` and is valid only while that list lives.
const CliCommand* Find(const QList<CliCommand>& commands, const QString& name) {
    for (const CliCommand& c : commands)
        if (c.name == name)
            return &c;
    return nullptr;
}

int RunCommand(const CliCommand& command, const QStringList& args, QTextStream& out,
               QTextStream& err) {
    QCommandLineParser parser;
    parser.addOptions(command.options);
    parser.addOption(HelpOption());
    // QCommandLineParser takes the first element as the program name, so one is put in front of
    // the command's own arguments.
    if (!parser.parse(QStringList{QStringLiteral("torvin-lq-cli")} + args)) {
        err << "torvin-lq-cli " << command.name << ": " << parser.errorText() << '\n'
            << "Try 'torvin-lq-cli " << command.name << " --help'.\n";
        return ExitUsage;
    }
    if (parser.isSet(QStringLiteral("help"))) {
        out << CommandHelp(command);
        return ExitDone;
    }
    CliCall call{command, parser, parser.positionalArguments(), out, err};
    const int status = command.run(call);
    out.flush();
    return status;
}

} // namespace

CliRegistration::CliRegistration(CliCommand command) {
    Registry().append(std::move(command));
}

QList<CliCommand> CliCommands() {
    QList<CliCommand> sorted = Registry();
    std::sort(sorted.begin(), sorted.end(),
              [](const CliCommand& a, const CliCommand& b) { return a.name < b.name; });
    return sorted;
}

QTextStream& CliCall::Error() const {
    return err << "torvin-lq-cli " << command.name << ": ";
}

int CliCall::Usage() const {
    Error() << "usage: " << (command.name + u' ' + command.arguments).trimmed() << '\n';
    return ExitUsage;
}

int CliCall::BadOption(const QString& name) const {
    Error() << "bad option '--" << name << ' ' << options.value(name) << "'\n";
    return ExitUsage;
}

// With minimum 0, a value of "-1" or an empty value is a bad option, and *value is left unchanged.
bool CliCall::IntOption(const QString& name, int* value, int minimum) const {
    bool ok = false;
    const int v = options.value(name).toInt(&ok);
    if (!ok || v < minimum) {
        BadOption(name);
        return false;
    }
    *value = v;
    return true;
}

// An option that was not given yields its default, so an omitted --format passes with
// FormatOption's first choice.
bool CliCall::ChoiceOption(const QString& name, const QStringList& choices, QString* value) const {
    const QString v = options.value(name);
    if (!choices.contains(v)) {
        BadOption(name);
        return false;
    }
    *value = v;
    return true;
}

// The help shows the choices joined by '|', for example "table|json"; with an empty list the
// default is empty.
QCommandLineOption FormatOption(const QStringList& choices) {
    return QCommandLineOption(QStringLiteral("format"), QStringLiteral("how to print the result"),
                              choices.join(u'|'), choices.value(0));
}

namespace {

// For example, 0x1B with 2 digits gives "1B", and 0x202E with 4 digits gives "202E".
QString Hex(char16_t u, int digits) {
    return QString::number(uint(u), 16).toUpper().rightJustified(digits, u'0');
}

} // namespace

QString TerminalText(const QString& text) {
    QString shown;
    shown.reserve(text.size());
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        const bool separator = u == 0x2028 || u == 0x2029;
        const bool direction = (u >= 0x202A && u <= 0x202E) || (u >= 0x2066 && u <= 0x2069);
        // \r, \n and \t are tested before the general control range so they get their short
        // escapes. The checks look at single UTF-16 units, so surrogate pairs pass through
        // unchanged.
        if (u == u'\r')
            shown += QLatin1String("\\r");
        else if (u == u'\n')
            shown += QLatin1String("\\n");
        else if (u == u'\t')
            shown += QLatin1String("\\t");
        else if (u < 0x20 || (u >= 0x7f && u < 0xa0))
            shown += QLatin1String("\\x") + Hex(u, 2);
        else if (separator || direction)
            shown += QLatin1String("\\u") + Hex(u, 4);
        else
            shown += c;
    }
    return shown;
}

void PrintColumns(QTextStream& out, const QList<QStringList>& rows) {
    QList<QStringList> shown;
    QList<qsizetype> width;
    for (const QStringList& r : rows) {
        QStringList cells;
        for (qsizetype c = 0; c < r.size(); ++c) {
            cells << TerminalText(r[c]);
            if (c == width.size())
                width << 0;
            // Widths are measured on the escaped text, so \x1B counts as four characters; a
            // column's width entry is added when the first row that long appears.
            width[c] = qMax(width[c], cells.last().size());
        }
        shown << cells;
    }
    for (const QStringList& r : shown) {
        QStringList padded;
        for (qsizetype c = 0; c < r.size(); ++c)
            padded << r[c].leftJustified(width[c]);
        // trimmed() drops the padding after the last cell, so no line ends in spaces.
        out << padded.join(QStringLiteral("  ")).trimmed() << '\n';
    }
}

void WriteRawStdout(const QByteArray& bytes) {
    fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    fflush(stdout);
}

int RunCli(QStringList args, QTextStream& out, QTextStream& err) {
    const QList<CliCommand> commands = CliCommands();
    const QString first = args.value(0);
    // With no arguments the help is printed but the status is ExitUsage; an explicit --help or -h
    // gives ExitDone.
    if (args.isEmpty() || first == QLatin1String("--help") || first == QLatin1String("-h")) {
        out << ToolHelp(commands);
        return args.isEmpty() ? ExitUsage : ExitDone;
    }
    if (first == QLatin1String("--version") || first == QLatin1String("-V")) {
        out << VersionText();
        return ExitDone;
    }
    if (first == QLatin1String("--man")) {
        out << ManPage(commands);
        return ExitDone;
    }
    // "help COMMAND" is "COMMAND --help".
    if (first == QLatin1String("help") && args.size() == 2 && Find(commands, args[1]))
        args = {args[1], QStringLiteral("--help")};
    // Any other use of "help" leaves it to be looked up as a command name of its own.
    const CliCommand* command = Find(commands, args.takeFirst());
    if (!command) {
        err << "torvin-lq-cli: unknown command '" << first << "'\n\n" << ToolHelp(commands);
        return ExitUsage;
    }
    return RunCommand(*command, args, out, err);
}
