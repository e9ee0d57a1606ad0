#pragma once

// What the commands that log in to one device share: the address argument, the login
// and time-out options, connecting and logging in, and the text of a refusal.

#include "cli/Command.h"
#include "discovery/ListFile.h"
#include "session/DeviceSession.h"
#include "session/SessionStart.h"

struct CliDevice {
    QString host;
    quint16 port = 34567;
    QString user;
    QString password;
    int connectTimeout = 3000;
    int readTimeout = 3000;
};

// --user, --password, --password-file, --connect-timeout and --read-timeout.
QList<QCommandLineOption> DeviceOptions();

// Where a password comes from, first found first: the option (visible to every local user
// in the process list, and kept in the shell's history), the first line of the file option,
// the environment variable, and, when standard input is a terminal, a prompt that does not
// echo. `confirm` asks a typed one twice.
struct PasswordSource {
    const char* option;      // "password"
    const char* fileOption;  // "password-file"
    const char* environment; // "TORVIN_LQ_PASSWORD"
    const char* prompt;      // "Password: "
    bool confirm = false;
};
extern const PasswordSource LoginPassword;
extern const PasswordSource NewPassword;
// The options of a source, with the help that says which to prefer.
QList<QCommandLineOption> PasswordOptions(const PasswordSource& source, const QString& what);
// The password from the first source that has one; *given says whether one had (empty
// otherwise). False after printing why (two options at once, a file that cannot be read,
// typed twice differently).
bool ReadPassword(const CliCall& call, const PasswordSource& source, QString* password,
                  bool* given = nullptr);

// --user and the login password, as every command that logs in reads them.
bool ReadLogin(const CliCall& call, QString* user, QString* password, bool* given = nullptr);

// Takes ADDR[:PORT] from the front of the call's arguments and reads the device options.
// False after printing why (the command then returns ExitUsage).
bool ReadDeviceTarget(CliCall& call, CliDevice& target);

// --yes: nothing that changes a device runs without it.
QCommandLineOption YesOption();
// Whether --yes was given; false after printing that it is needed.
bool Confirmed(const CliCall& call);

// The rows of the file of --list; false after printing why it cannot be read.
bool ReadListOption(const CliCall& call, QList<DeviceRow>& rows);

// Connects, logs in and runs `work` on the open session, then disconnects. A refused
// connection or login, or a failed exchange, is printed and gives ExitRefused; otherwise
// the status `work` returns.
using DeviceWork = std::function<int(DeviceSession&, const DeviceSession::Login&)>;
int WithDevice(const CliCall& call, const CliDevice& target, const DeviceWork& work);

// The same with the window's whole session start (login, abilities, identity, the LAN and
// RTSP sections): `work` gets who the device is and its entry with the sections read.
using SessionWork =
    std::function<int(DeviceSession&, const DeviceIdentity&, const TableString& device)>;
int WithSession(const CliCall& call, const CliDevice& target, const SessionWork& work);

// A device's refusal: its message and the code, "Конфигурация не существует (Ret 607)".
QString Refusal(const QString& ret);
