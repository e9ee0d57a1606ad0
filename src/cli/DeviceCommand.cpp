/*
 * Shared plumbing for commands that talk to one device. It declares the login and time-out options
 * and turns the ADDR[:PORT] argument and those options into a CliDevice. It also finds a password
 * from a fixed order of sources. WithDevice and WithSession then open a DeviceSession, log in and
 * hand the session to the command's own work. They turn connection, login and exchange failures
 * into printed text and ExitRefused. ReadDeviceTarget must run before either of them, since it
 * consumes the address argument.
 */
#include "cli/DeviceCommand.h"

#include "protocol/Errors.h"
#include "protocol/RetCode.h"
#include "protocol/RetText.h"

#include <QFile>

#include <iostream>
#include <optional>
#include <string>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <termios.h>
#include <unistd.h>
#endif

// The login password's sources; without a last field, confirm stays false, so a typed password is
// asked for once.
const PasswordSource LoginPassword = {"password", "password-file", "TORVIN_LQ_PASSWORD",
                                      "Password: "};
// With confirm true, ReadPassword prompts a second time and fails when the two typed passwords
// differ.
const PasswordSource NewPassword = {"new-password", "new-password-file", "TORVIN_LQ_NEW_PASSWORD",
                                    "New password: ", true};

// Each source gets two options: the plain one, whose help points to the file, the variable and the
// prompt, and the file one. Both take a value (P, FILE) and have no default, so isSet tells
// ReadPassword whether the user gave them.
QList<QCommandLineOption> PasswordOptions(const PasswordSource& source, const QString& what) {
    const QString option = QString::fromLatin1(source.option);
    return {
        {option,
         QStringLiteral("%1 (other local users can see it in the process list: prefer "
                        "--%2, $%3, or the prompt when standard input is a terminal)")
             .arg(what, QString::fromLatin1(source.fileOption),
                  QString::fromLatin1(source.environment)),
         QStringLiteral("P")},
        {QString::fromLatin1(source.fileOption),
         QStringLiteral("read the %1 from the first line of FILE").arg(what),
         QStringLiteral("FILE")},
    };
}

// The user option defaults to admin and both time-outs to 3000 ms; the password options sit
// between them, so the help lists them in that order.
QList<QCommandLineOption> DeviceOptions() {
    return QList<QCommandLineOption>{
               {QStringLiteral("user"), QStringLiteral("user name to log in with"),
                QStringLiteral("U"), QStringLiteral("admin")},
           } +
           PasswordOptions(LoginPassword, QStringLiteral("password to log in with (default: "
                                                         "empty)")) +
           QList<QCommandLineOption>{
               {QStringLiteral("connect-timeout"),
                QStringLiteral("milliseconds to wait for the connection"), QStringLiteral("MS"),
                QStringLiteral("3000")},
               {QStringLiteral("read-timeout"),
                QStringLiteral("milliseconds to wait for each reply"), QStringLiteral("MS"),
                QStringLiteral("3000")},
           };
}

bool ReadDeviceTarget(CliCall& call, CliDevice& target) {
    // No address at all is a usage error, shown with the command's usage text.
    if (call.arguments.isEmpty()) {
        call.Usage();
        return false;
    }
    const QString address = call.arguments.takeFirst();
    target.host = address.section(u':', 0, 0);
    if (address.contains(u':')) {
        bool ok = false;
        const uint port = address.section(u':', 1).toUInt(&ok);
        if (!ok || port == 0 || port > 65535) {
            call.Error() << "bad port in '" << address << "'\n";
            return false;
        }
        target.port = quint16(port);
    }
    // Stops at the first reader that fails; each one prints its own reason.
    return ReadLogin(call, &target.user, &target.password) &&
           call.IntOption(QStringLiteral("connect-timeout"), &target.connectTimeout) &&
           call.IntOption(QStringLiteral("read-timeout"), &target.readTimeout);
}

namespace {

// A line typed on the terminal without echo; nothing when standard input is not one.
std::optional<QString> PromptPassword(const CliCall& call, const char* prompt) {
    std::optional<QString> typed;
#ifdef Q_OS_WIN
    const HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
    DWORD mode = 0;
    // GetConsoleMode fails when input is redirected from a file or pipe; no prompt is shown then
    // and no value is returned.
    if (!GetConsoleMode(in, &mode))
        return typed;
    // Only echo is cleared, and the saved mode is put back right after the read, even when the
    // read fails.
    SetConsoleMode(in, mode & ~DWORD(ENABLE_ECHO_INPUT));
    // The prompt goes to standard error, so it stays out of any captured standard output.
    call.err << prompt;
    call.err.flush();
    std::string line;
    const bool read = bool(std::getline(std::cin, line));
    SetConsoleMode(in, mode);
#else
    termios mode{};
    // A pipe or file on standard input gets no prompt, so the caller goes on with no password
    // instead of blocking.
    if (!isatty(STDIN_FILENO) || tcgetattr(STDIN_FILENO, &mode) != 0)
        return typed;
    termios quiet = mode;
    // Clearing ECHO hides the typed characters; TCSANOW applies the change before the prompt is
    // written.
    quiet.c_lflag &= ~tcflag_t(ECHO);
    tcsetattr(STDIN_FILENO, TCSANOW, &quiet);
    call.err << prompt;
    call.err.flush();
    std::string line;
    const bool read = bool(std::getline(std::cin, line));
    tcsetattr(STDIN_FILENO, TCSANOW, &mode);
#endif
    // With echo off, the Enter the user typed did not move the cursor; this newline does.
    call.err << '\n';
    call.err.flush();
    if (read)
        typed = QString::fromLocal8Bit(line).remove(u'\r');
    return typed;
}

} // namespace

// Sources are tried in order: the option, the file option, the environment variable, then the
// prompt. *given starts true and turns false only when none of them had a password and no terminal
// could be prompted; the password is then empty and the call still succeeds.
bool ReadPassword(const CliCall& call, const PasswordSource& source, QString* password,
                  bool* given) {
    const QString option = QString::fromLatin1(source.option);
    const QString fileOption = QString::fromLatin1(source.fileOption);
    if (given)
        *given = true;
    // Cleared first, so every early return leaves it empty rather than holding an old value.
    password->clear();
    // Giving both the option and its file is refused rather than one of them being picked.
    if (call.options.isSet(option) && call.options.isSet(fileOption)) {
        call.Error() << "--" << option << " and --" << fileOption << " exclude each other\n";
        return false;
    }
    if (call.options.isSet(option)) {
        *password = call.options.value(option);
        return true;
    }
    if (call.options.isSet(fileOption)) {
        const QString path = call.options.value(fileOption);
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            call.Error() << "cannot read the password file " << path << ": " << file.errorString()
                         << '\n';
            return false;
        }
        // The first line, without its end; a password file is never long.
        QByteArray line = file.readLine(4096);
        // Strips any run of trailing LF and CR, so both "pw\n" and "pw\r\n" give "pw"; an empty
        // file gives an empty password.
        while (line.endsWith('\n') || line.endsWith('\r'))
            line.chop(1);
        *password = QString::fromUtf8(line);
        return true;
    }
    // The variable counts as soon as it is set, even to an empty value.
    if (qEnvironmentVariableIsSet(source.environment)) {
        *password = qEnvironmentVariable(source.environment);
        return true;
    }
    const std::optional<QString> typed = PromptPassword(call, source.prompt);
    if (!typed) {
        if (given)
            *given = false;
        return true;
    }
    // When the second prompt gives no value, for example at end of input, it compares unequal to
    // the first and the call fails.
    if (source.confirm) {
        const std::optional<QString> again = PromptPassword(call, "Again: ");
        if (again != typed) {
            call.Error() << "the passwords typed differ\n";
            return false;
        }
    }
    *password = *typed;
    return true;
}

// The user value comes from the option alone; with DeviceOptions it defaults to admin.
bool ReadLogin(const CliCall& call, QString* user, QString* password, bool* given) {
    *user = call.options.value(QStringLiteral("user"));
    return ReadPassword(call, LoginPassword, password, given);
}

QCommandLineOption YesOption() {
    return {QStringLiteral("yes"), QStringLiteral("go ahead: without it nothing is changed")};
}

// Without --yes, the error is followed by the usage text, and the caller must stop before changing
// anything.
bool Confirmed(const CliCall& call) {
    if (call.options.isSet(QStringLiteral("yes")))
        return true;
    call.Error() << "this changes devices: add --yes to go ahead\n";
    call.Usage();
    return false;
}

// Each row the list file yields is appended to rows through the callback.
bool ReadListOption(const CliCall& call, QList<DeviceRow>& rows) {
    const QString path = call.options.value(QStringLiteral("list"));
    QString reason;
    try {
        if (ListFile::Read(path, [&rows](const DeviceRow& row) { rows.append(row); }))
            return true;
        // A false return from ListFile::Read is reported as a missing file.
        reason = QStringLiteral("no such file");
    } catch (const FileError& e) {
        reason = e.reason(); // the path is said already
    } catch (const MessageError& e) {
        reason = e.message();
    }
    call.Error() << "cannot read the list " << path << ": " << reason << '\n';
    return false;
}

namespace {

// Connects and runs `body` on the connection, then disconnects; a refused connection or a
// failed exchange is printed and gives ExitRefused.
int OnConnection(const CliCall& call, const CliDevice& target,
                 const std::function<int(DeviceSession&)>& body) {
    // Connect failures are caught apart from exchange failures, so the message can name the host
    // and port.
    DeviceSession session;
    try {
        session.Connect(target.host, target.port, target.connectTimeout, target.readTimeout);
    } catch (const SocketError& e) {
        call.Error() << "cannot connect to " << target.host << ':' << target.port << ": "
                     << e.message() << '\n';
        return ExitRefused;
    }
    try {
        // Disconnect runs only after body has returned. An exception thrown by body or by
        // Disconnect is printed through ErrorText and gives ExitRefused in place of body's status.
        const int status = body(session);
        session.Disconnect();
        return status;
    } catch (const std::exception& e) {
        call.Error() << ErrorText(e) << '\n';
        return ExitRefused;
    }
}

// Prints the login's return code as the shared refusal text.
int LoginRefused(const CliCall& call, const QString& ret) {
    call.Error() << "login refused: " << Refusal(ret) << '\n';
    return ExitRefused;
}

} // namespace

// Work runs only after OpenLogin's ret passes IsSuccess, so a failed login never reaches it.
int WithDevice(const CliCall& call, const CliDevice& target, const DeviceWork& work) {
    return OnConnection(call, target, [&](DeviceSession& session) {
        const DeviceSession::Login login = OpenLogin(session, target.user, target.password);
        if (!IsSuccess(login.ret))
            return LoginRefused(call, login.ret);
        return work(session, login);
    });
}

// StartSession fills device with the sections it reads. loggedIn false means the login itself
// failed, and its return code is then in id.login.ret.
int WithSession(const CliCall& call, const CliDevice& target, const SessionWork& work) {
    return OnConnection(call, target, [&](DeviceSession& session) {
        TableString device;
        const DeviceIdentity id = StartSession(session, target.user, target.password, device);
        if (!id.loggedIn)
            return LoginRefused(call, id.login.ret);
        return work(session, id, device);
    });
}

// Example: "607" gives RetText(607) followed by " (Ret 607)"; a non-numeric ret such as "abc"
// gives "no return code" followed by ret as TerminalText renders it.
QString Refusal(const QString& ret) {
    bool numeric = false;
    const int code = ret.toInt(&numeric);
    return (numeric ? RetText(code) : QStringLiteral("no return code")) + QStringLiteral(" (Ret ") +
           TerminalText(ret) + u')';
}
