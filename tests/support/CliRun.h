#pragma once

// Runs torvin-lq-cli (CLI_PROGRAM, set by the test's build) and keeps what it printed.

#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>

struct CliRun {
    int status = -1;
    QString out;
    QString err;
};

// With `env` ("NAME=value") added to the tool's environment and `input` on its standard
// input (a pipe, never a terminal).
inline CliRun CliWith(const QStringList& args, const QStringList& env, const QByteArray& input = {},
                      int timeoutMs = 30000) {
    QProcess p;
    QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
    for (const QString& v : env)
        e.insert(v.section(u'=', 0, 0), v.section(u'=', 1));
    p.setProcessEnvironment(e);
    p.start(CLI_PROGRAM, args);
    p.write(input);
    p.closeWriteChannel();
    CliRun r;
    if (!p.waitForFinished(timeoutMs))
        return r;
    r.status = p.exitCode();
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

inline CliRun Cli(const QStringList& args, int timeoutMs = 30000) {
    return CliWith(args, {}, {}, timeoutMs);
}
