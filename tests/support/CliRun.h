#pragma once

// Runs torvin-lq-cli (CLI_PROGRAM, set by the test's build) and keeps what it printed.

#include <QProcess>
#include <QStringList>

struct CliRun {
    int status = -1;
    QString out;
    QString err;
};

inline CliRun Cli(const QStringList& args, int timeoutMs = 30000) {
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
