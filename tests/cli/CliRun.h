#pragma once

// Runs quillmoor-cli from a test, without a terminal on either side.

#include <QCoreApplication>
#include <QProcess>
#include <QString>
#include <QStringList>

namespace qm {

inline QString cliPath()
{
    const QByteArray fromEnv = qgetenv("QUILLMOOR_CLI");
    if (!fromEnv.isEmpty())
        return QString::fromLocal8Bit(fromEnv);
    return QCoreApplication::applicationDirPath() + QStringLiteral("/../src/cli/quillmoor-cli");
}

struct CliResult {
    int status = -1;
    QString out, err;
};

// Runs a program to its end, without a terminal on either side.
inline CliResult runProgram(const QString &program, const QStringList &args)
{
    QProcess p;
    p.setStandardInputFile(QProcess::nullDevice());
    p.start(program, args);
    CliResult r;
    if (!p.waitForStarted() || !p.waitForFinished(240000)) {
        p.kill();
        p.waitForFinished();
        return r;
    }
    r.status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

inline CliResult runCli(const QStringList &args) { return runProgram(cliPath(), args); }

} // namespace qm
