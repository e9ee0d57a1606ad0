#pragma once

// Runs the command-line tool (CLI_PROGRAM, set by the test's target) and keeps what it said.

#include <QProcess>
#include <QString>
#include <QStringList>

struct Run {
    int status = -1; // -1: it did not end in time
    QString out;
    QString err;
};

inline Run Cli(const QStringList& args, int timeoutMs = 30000) {
    QProcess p;
    p.start(CLI_PROGRAM, args);
    Run r;
    if (!p.waitForFinished(timeoutMs))
        return r;
    r.status = p.exitCode();
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}
