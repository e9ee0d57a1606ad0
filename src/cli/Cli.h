#pragma once

#include <QStringList>
#include <QTextStream>

// The sub-commands of torvin-lq-cli. Each returns the process exit status.
int RunSearch(const QStringList& args, QTextStream& out, QTextStream& err);
int RunInfo(const QStringList& args, QTextStream& out, QTextStream& err);
int RunGet(const QStringList& args, QTextStream& out, QTextStream& err);
int RunSnapshot(const QStringList& args, QTextStream& out, QTextStream& err);
int RunFocus(const QStringList& args, QTextStream& out, QTextStream& err);

// A device's refusal: its message and the code, "Конфигурация не существует (Ret 607)".
QString Refusal(const QString& ret);

// Writes bytes to standard output unchanged (the csv format is not UTF-8).
void WriteRawStdout(const QByteArray& bytes);
