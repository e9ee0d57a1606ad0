#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

// One run of torvin-lq-cli: its exit status and what it printed.
struct CliRun {
    int status = -1;
    QString out;
    QString err;
};

inline CliRun Cli(const QStringList& args, int timeoutMs = 15000) {
    QProcess p;
    p.start(CLI_PROGRAM, args);
    CliRun r;
    if (!p.waitForFinished(timeoutMs))
        return r;
    r.status = p.exitCode();
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}
