#pragma once

// The commands of torvin-lq-cli. Each command lives in a file of its own under src/cli/
// and describes itself once: its name, a one-line summary, its arguments, a description,
// its options, examples and the function that runs it. The tool's --help, each command's
// --help and the manual page are all written from these descriptions.
//
// To add a command, make src/cli/<Name>.cpp (the build picks it up) holding:
//
//     #include "cli/Command.h"
//     #include "cli/DeviceCommand.h" // for commands that log in to a device
//
//     namespace {
//     int Run(CliCall& call) {
//         CliDevice device;
//         if (call.arguments.size() != 1)
//             return call.Usage();         // "usage: reboot ADDR[:PORT]"
//         if (!ReadDeviceTarget(call, device))
//             return ExitUsage;
//         return WithDevice(call, device, [&](DeviceSession& s, const DeviceSession::Login&) {
//             ...                          // call.out for results, call.Error() for failures
//             return int(ExitDone);
//         });
//     }
//
//     const CliRegistration registration({
//         .name = QStringLiteral("reboot"),
//         .summary = QStringLiteral("restart the device"),
//         .arguments = QStringLiteral("ADDR[:PORT]"),
//         .description = QStringLiteral("Log in to the device and ask it to restart."),
//         .options = DeviceOptions(),
//         .examples = {"torvin-lq-cli reboot 192.168.1.10 --password secret"},
//         .run = Run,
//     });
//     } // namespace
//
// Options are QCommandLineOptions; give each a value name and a description, and a
// default value where there is one (the help shows it). Every command gets -h/--help.
// Return ExitDone, ExitRefused when a device or the network refused, ExitUsage for bad
// usage (after printing why), ExitSomeFailed when a command over several devices did not
// succeed on every one. tests/cli/tst_cli_help checks every registered command: a
// summary, a description, examples the command's options accept, and every option in the
// help and the manual page.

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QList>
#include <QStringList>
#include <QTextStream>

#include <functional>

// The exit statuses of every command.
enum CliExit { ExitDone = 0, ExitRefused = 1, ExitUsage = 2, ExitSomeFailed = 3 };

struct CliCommand;

// One run of a command: its parsed options, its positional arguments and the streams.
struct CliCall {
    const CliCommand& command;
    const QCommandLineParser& options;
    QStringList arguments;
    QTextStream& out;
    QTextStream& err;

    // The error stream after "torvin-lq-cli COMMAND: ".
    QTextStream& Error() const;
    // Prints the command's usage line as an error and returns ExitUsage.
    int Usage() const;
    // Prints "bad option '--NAME VALUE'" and returns ExitUsage.
    int BadOption(const QString& name) const;
    // The value of an integer option that must be at least `minimum`; false after
    // printing the bad option.
    bool IntOption(const QString& name, int* value, int minimum = 0) const;
    // The value of an option that must be one of `choices`; false after printing it.
    bool ChoiceOption(const QString& name, const QStringList& choices, QString* value) const;
};

struct CliCommand {
    QString name;
    QString summary;     // one line, for the list of commands
    QString arguments;   // the positional arguments as the usage line shows them
    QString description; // sentences; an empty line starts a new paragraph
    QList<QCommandLineOption> options;
    QStringList examples; // whole command lines
    std::function<int(CliCall&)> run;
};

// Adds a command to the tool; use one as a static object in the command's own file.
struct CliRegistration {
    explicit CliRegistration(CliCommand command);
};

// Every registered command, sorted by name.
QList<CliCommand> CliCommands();

// Runs the tool with its arguments (without the program name); the exit status.
int RunCli(QStringList args, QTextStream& out, QTextStream& err);

// The option `--format` with the given choices; the first is the default.
QCommandLineOption FormatOption(const QStringList& choices);

// A device's text as a terminal may show it: each control character (C0, DEL, C1), line and
// paragraph separator and direction override is replaced by a visible escape ("\r", "\n",
// "\t", "\x1B", "\u202E"), so that no text a device sends can colour the terminal, change
// its title or start a line of its own.
QString TerminalText(const QString& text);

// Prints rows (the first one the header) as left-aligned columns two spaces apart, each
// cell through TerminalText.
void PrintColumns(QTextStream& out, const QList<QStringList>& rows);

// Writes bytes to standard output unchanged (for results that are not UTF-8 text).
void WriteRawStdout(const QByteArray& bytes);
