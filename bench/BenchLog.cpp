// SPDX-License-Identifier: MIT
#include "BenchLog.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <cstdio>

// Hands back an existing file at strPath, or else a log in the temporary folder whose name carries
// its size, so that different sizes do not share a file. WarmFileCache reads a file through and
// discards the bytes.
QString PrepareBenchLog(const QString& strPath, qint64 nMegabytes)
{
    if (!strPath.isEmpty() && QFileInfo(strPath).isFile())
        return strPath;
    const QString strLog = QDir::tempPath() + QStringLiteral("/tarnwell-bench-%1MB.log").arg(nMegabytes);
    if (QFileInfo(strLog).isFile())
        return strLog;
    std::printf("generating: %s\n", qPrintable(strLog));
    std::fflush(stdout);
    const QString strGenerator = QCoreApplication::applicationDirPath() + QStringLiteral("/tarnwell_genlog");
    // execute() waits for the generator and returns a negative number if it crashes or cannot
    // start.
    if (QProcess::execute(strGenerator, {strLog, QString::number(nMegabytes)}) != 0)
        return {};
    return strLog;
}

bool WarmFileCache(const QString& strPath)
{
    QFile file(strPath);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return false;
    QByteArray buffer(1 << 20, Qt::Uninitialized);
    while (file.read(buffer.data(), buffer.size()) > 0) {}
    return true;
}
