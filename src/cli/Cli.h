#pragma once

#include "TableString.h"

#include <QStringList>
#include <QTextStream>

// The sub-commands of torvin-lq-cli. Each returns the process exit status.
int RunSearch(const QStringList& args, QTextStream& out, QTextStream& err);
int RunInfo(const QStringList& args, QTextStream& out, QTextStream& err);
int RunGet(const QStringList& args, QTextStream& out, QTextStream& err);

// Changing devices: the password, a reboot, the clock, a factory reset and the addresses
// of many devices at once. Nothing is changed without --yes.
int RunPasswd(const QStringList& args, QTextStream& out, QTextStream& err);
int RunReboot(const QStringList& args, QTextStream& out, QTextStream& err);
int RunTimeSync(const QStringList& args, QTextStream& out, QTextStream& err);
int RunReset(const QStringList& args, QTextStream& out, QTextStream& err);
int RunRenumber(const QStringList& args, QTextStream& out, QTextStream& err);

// A whole UDP search from `local` (empty: any address): `count` requests, the first reply
// awaited `timeout` ms, the end 3 s after the last reply. False with the network layer's
// message when the sockets cannot be set up.
bool SearchLan(const QString& local, int count, int timeout, QList<TableString>& found,
               QString* error);

// Writes bytes to standard output unchanged (the csv format is not UTF-8).
void WriteRawStdout(const QByteArray& bytes);
