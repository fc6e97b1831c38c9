#include "BenchLog.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>

#include <cstdio>

// tarnwell_bench_print [PATH]: times the program printing the entries that
// pass a filter to /dev/null against grep -c of the same word, warm cache:
// reading, indexing, filtering and writing included, process starts too.

namespace {

// Wall time of the program with its output to /dev/null; -1 when it fails.
// With pOut, its output is kept there instead.
double TimeRun(const QString& strProgram, const QStringList& args, QByteArray* pOut = nullptr)
{
    QProcess process;
    if (!pOut)
        process.setStandardOutputFile(QProcess::nullDevice());
    QElapsedTimer timer;
    timer.start();
    process.start(strProgram, args);
    if (!process.waitForFinished(-1) || process.exitStatus() != QProcess::NormalExit || process.exitCode() > 1)
        return -1;
    const double dSeconds = double(timer.nsecsElapsed()) * 1e-9;
    if (pOut)
        *pOut = process.readAllStandardOutput().trimmed();
    return dSeconds;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QString strPath = PrepareBenchLog(QCoreApplication::arguments().value(1), 1024);
    if (strPath.isEmpty() || !WarmFileCache(strPath)) {
        std::fprintf(stderr, "%s: no log to print\n", argv[0]);
        return 1;
    }
    std::printf("log: %s\n", qPrintable(strPath));
    std::printf("log size: %.1f MiB\n", double(QFileInfo(strPath).size()) / (1 << 20));

    const QString strTarnwell = QStringLiteral(TARNWELL_BINARY);
    for (const char* word : {"zebrafish", "request"}) {
        const QString strWord = QString::fromLatin1(word);
        QByteArray count;
        const double dGrep = TimeRun(QStringLiteral("grep"), {QStringLiteral("-c"), strWord, strPath}, &count);
        const QStringList args = {QStringLiteral("--print"), QStringLiteral("--filter"), strWord, strPath};
        const double dPrint = TimeRun(strTarnwell, args);
        if (dGrep < 0 || dPrint < 0) {
            std::fprintf(stderr, "%s: grep or tarnwell failed\n", argv[0]);
            return 1;
        }
        std::printf("grep -c %s lines: %s\n", word, count.constData());
        std::printf("grep -c %s: %.3f s\n", word, dGrep);
        std::printf("tarnwell --print --filter %s: %.3f s\n", word, dPrint);
        std::printf("tarnwell --print --filter %s/grep -c: %.2f x\n", word, dPrint / dGrep);
    }
    const double dAll = TimeRun(strTarnwell, {QStringLiteral("--print"), strPath});
    if (dAll < 0)
        return 1;
    std::printf("tarnwell --print: %.3f s\n", dAll);
    std::printf("tarnwell --print throughput: %.0f MB/s\n", double(QFileInfo(strPath).size()) / 1e6 / dAll);
    return 0;
}
