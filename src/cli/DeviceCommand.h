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

// --user, --password, --connect-timeout and --read-timeout.
QList<QCommandLineOption> DeviceOptions();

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
