#pragma once

#include <QStringList>
#include <QTextStream>

// The sub-commands of torvin-lq-cli. Each returns the process exit status.
int RunSearch(const QStringList& args, QTextStream& out, QTextStream& err);
int RunInfo(const QStringList& args, QTextStream& out, QTextStream& err);
int RunGet(const QStringList& args, QTextStream& out, QTextStream& err);
// Files to and from one device: firmware, settings, the operation log (Transfer.cpp).
int RunUpgrade(const QStringList& args, QTextStream& out, QTextStream& err);
int RunBackup(const QStringList& args, QTextStream& out, QTextStream& err);
int RunRestore(const QStringList& args, QTextStream& out, QTextStream& err);
int RunLog(const QStringList& args, QTextStream& out, QTextStream& err);

// Writes bytes to standard output unchanged (the csv format is not UTF-8).
void WriteRawStdout(const QByteArray& bytes);
