// SPDX-License-Identifier: MIT
#include "ProgramRun.h"

#include <QProcess>

namespace {

constexpr int kRunMs = 60000;

} // namespace

QProcessEnvironment NoDisplay()
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        env.remove(QString::fromLatin1(name));
    return env;
}

SRun RunProgram(const QString& strProgram, const QStringList& arguments, const QByteArray& input,
                qint64 nPieceBytes)
{
    QProcess process;
    process.setProcessEnvironment(NoDisplay());
    process.start(strProgram, arguments);
    SRun run;
    if (!process.waitForStarted(kRunMs))
        return run;
    // Piece by piece, so that what is read arrives in many reads.
    for (qint64 nAt = 0; nAt < input.size() && process.state() == QProcess::Running; nAt += nPieceBytes) {
        process.write(input.constData() + nAt, std::min(nPieceBytes, input.size() - nAt));
        process.waitForBytesWritten(kRunMs);
    }
    process.closeWriteChannel();
    // One that ended before it read all its input is no longer waited for.
    const bool bEnded = process.state() == QProcess::NotRunning || process.waitForFinished(kRunMs);
    if (!bEnded || process.exitStatus() != QProcess::NormalExit) {
        process.kill();
        process.waitForFinished();
        return run;
    }
    run.nStatus = process.exitCode();
    run.out = process.readAllStandardOutput();
    run.err = process.readAllStandardError();
    return run;
}
