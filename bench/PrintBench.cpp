// SPDX-License-Identifier: MIT
#include "BenchLog.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cstdio>
#include <vector>

#include <fcntl.h>
#include <spawn.h>        // posix_spawn(), wait4(): the time and peak memory of one child
#include <sys/resource.h>
#include <sys/wait.h>

extern char** environ;

// tarnwell_bench_print [PATH [PROGRAM]]: times the program (PROGRAM, another
// build of it, or the one built beside this) printing the entries that pass
// a filter, against grep printing the lines that hold the word, warm cache,
// each writing to a file: reading, filtering and writing included, process
// starts too. The best of three runs, with the peak resident memory of each
// program. grep does not write to /dev/null: it sees it and stops at the
// first match.

namespace {

constexpr int kRuns = 3;

struct SRun
{
    double dSeconds = -1;
    double dPeakMiB = 0;
};

// One run of the program, its standard output to strOut; failed when it
// exits with more than 1 (grep's and tarnwell's "nothing found").
SRun RunOnce(const QString& strProgram, const QStringList& args, const QString& strOut)
{
    std::vector<QByteArray> words{strProgram.toLocal8Bit()};
    for (const QString& arg : args)
        words.push_back(arg.toLocal8Bit());
    std::vector<char*> argv;
    for (QByteArray& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, strOut.toLocal8Bit().constData(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    QElapsedTimer timer;
    timer.start();
    pid_t pid = 0;
    const int nError = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    int nStatus = 0;
    rusage usage{};
    if (nError != 0 || wait4(pid, &nStatus, 0, &usage) != pid || !WIFEXITED(nStatus) || WEXITSTATUS(nStatus) > 1)
        return {};
    // ru_maxrss is in KiB on Linux.
    return {double(timer.nsecsElapsed()) * 1e-9, double(usage.ru_maxrss) / 1024};
}

SRun BestRun(const QString& strProgram, const QStringList& args, const QString& strOut)
{
    SRun best;
    for (int i = 0; i < kRuns; ++i) {
        const SRun run = RunOnce(strProgram, args, strOut);
        if (run.dSeconds < 0)
            return {};
        if (best.dSeconds < 0 || run.dSeconds < best.dSeconds)
            best.dSeconds = run.dSeconds;
        best.dPeakMiB = std::max(best.dPeakMiB, run.dPeakMiB);
    }
    return best;
}

void Report(const char* name, const SRun& run)
{
    std::printf("%s: %.3f s, peak memory %.1f MiB\n", name, run.dSeconds, run.dPeakMiB);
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

    const QString strTarnwell = QCoreApplication::arguments().value(2, QStringLiteral(TARNWELL_BINARY));
    std::printf("program: %s\n", qPrintable(strTarnwell));
    const QString strOut = QDir::tempPath() + QStringLiteral("/tarnwell-bench-print.out");
    const QString strOneLine = QDir::tempPath() + QStringLiteral("/tarnwell-bench-one-line.log");
    QFile oneLine(strOneLine);
    if (!oneLine.open(QIODevice::WriteOnly) || oneLine.write("2021-03-14 10:00:00 one line\n") < 0) {
        std::fprintf(stderr, "%s: cannot write %s\n", argv[0], qPrintable(strOneLine));
        return 1;
    }
    oneLine.close();
    // A child's peak counts its parent's pages until it runs its program:
    // below this, a figure says "at most".
    rusage self{};
    getrusage(RUSAGE_SELF, &self);
    std::printf("this benchmark's own peak memory: %.1f MiB\n", double(self.ru_maxrss) / 1024);
    const SRun base = BestRun(strTarnwell, {QStringLiteral("--print"), strOneLine}, strOut);
    Report("tarnwell --print of one line (the libraries' share)", base);
    int nStatus = 0;
    for (const char* word : {"zebrafish", "request"}) {
        const QString strWord = QString::fromLatin1(word);
        const SRun grep = BestRun(QStringLiteral("grep"), {strWord, strPath}, strOut);
        const qint64 nGrepBytes = QFileInfo(strOut).size();
        const QStringList args = {QStringLiteral("--print"), QStringLiteral("--filter"), strWord, strPath};
        const SRun print = BestRun(strTarnwell, args, strOut);
        if (grep.dSeconds < 0 || print.dSeconds < 0) {
            std::fprintf(stderr, "%s: grep or tarnwell failed\n", argv[0]);
            nStatus = 1;
            break;
        }
        std::printf("grep %s > file: %.1f MiB written\n", word, double(nGrepBytes) / (1 << 20));
        Report(qPrintable(QStringLiteral("grep %1 > file").arg(strWord)), grep);
        std::printf("tarnwell --print --filter %s > file: %.1f MiB written\n", word,
                    double(QFileInfo(strOut).size()) / (1 << 20));
        Report(qPrintable(QStringLiteral("tarnwell --print --filter %1 > file").arg(strWord)), print);
        std::printf("tarnwell --print --filter %s/grep %s: %.2f x\n", word, word, print.dSeconds / grep.dSeconds);
    }
    // Every line, to /dev/null: the reading and the decoding alone.
    const SRun all = nStatus == 0 ? BestRun(strTarnwell, {QStringLiteral("--print"), strPath}, QStringLiteral("/dev/null"))
                                  : SRun();
    if (all.dSeconds >= 0) {
        Report("tarnwell --print > /dev/null", all);
        std::printf("tarnwell --print throughput: %.0f MB/s\n", double(QFileInfo(strPath).size()) / 1e6 / all.dSeconds);
    } else {
        nStatus = 1;
    }
    QFile::remove(strOut);
    QFile::remove(strOneLine);
    return nStatus;
}
