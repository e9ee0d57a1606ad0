#pragma once

// The texts written from the command descriptions: the tool's help, each command's help,
// the manual page and the version line.

#include "cli/Command.h"

QString ToolHelp(const QList<CliCommand>& commands);
QString CommandHelp(const CliCommand& command);
QString ManPage(const QList<CliCommand>& commands);
QString VersionText();

// The option every command has.
QCommandLineOption HelpOption();
