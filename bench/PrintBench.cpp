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
#include <unistd.h>

extern char** environ;

// tarnwell_bench_print [LOG | SIZE_MB]... [--program PROGRAM]: times the
// program (PROGRAM, another build of it, or the one built beside this)
// printing the entries that pass a filter, against grep printing the lines
// that hold the word and against the read floor (cat to /dev/null), warm
// cache, grep and the program each writing to a file: reading, filtering
// and writing included, process starts too. A SIZE_MB is a log generated
// once in the temporary folder; by default 100, 1024 and 4096 MiB. Each
// figure is the least and the median of three runs, in seconds per GB, the
// programs taking turns so that a change of load on the machine falls on
// all of them; the CPU time (user and system, every thread) is a median
// too. grep does not write to /dev/null: it sees it and stops at the first
// match.

namespace {

constexpr int kRuns = 3;
constexpr double kGB = 1e9;

struct SRun
{
    double dSeconds = -1;
    double dCpuSeconds = 0;  // user and system, every thread
    double dPeakMiB = 0;
};

double Seconds(const timeval& time)
{
    return double(time.tv_sec) + double(time.tv_usec) * 1e-6;
}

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
    return {double(timer.nsecsElapsed()) * 1e-9, Seconds(usage.ru_utime) + Seconds(usage.ru_stime),
            double(usage.ru_maxrss) / 1024};
}

// A command and its runs.
struct SCommand
{
    QString strProgram;
    QStringList args;
    QString strOut;
    std::vector<SRun> runs;

    double Least() const { return std::min_element(runs.begin(), runs.end(), Faster)->dSeconds; }
    double Median() const
    {
        std::vector<SRun> sorted = runs;
        std::sort(sorted.begin(), sorted.end(), Faster);
        return sorted[sorted.size() / 2].dSeconds;
    }
    // Less changed than the time by other work on the machine.
    double MedianCpu() const
    {
        std::vector<double> cpu;
        for (const SRun& run : runs)
            cpu.push_back(run.dCpuSeconds);
        std::sort(cpu.begin(), cpu.end());
        return cpu[cpu.size() / 2];
    }
    double PeakMiB() const
    {
        double dPeak = 0;
        for (const SRun& run : runs)
            dPeak = std::max(dPeak, run.dPeakMiB);
        return dPeak;
    }
    static bool Faster(const SRun& a, const SRun& b) { return a.dSeconds < b.dSeconds; }
};

// Runs the commands in turn, kRuns rounds; false when one failed. Each
// starts with no output of the one before waiting to be written back: a
// gigabyte of it would slow the next run's writes, whichever program it is.
bool RunInTurn(std::vector<SCommand*> commands)
{
    for (int i = 0; i < kRuns; ++i) {
        for (SCommand* pCommand : commands) {
            ::sync();
            const SRun run = RunOnce(pCommand->strProgram, pCommand->args, pCommand->strOut);
            if (run.dSeconds < 0) {
                std::fprintf(stderr, "failed: %s %s\n", qPrintable(pCommand->strProgram),
                             qPrintable(pCommand->args.join(u' ')));
                return false;
            }
            pCommand->runs.push_back(run);
        }
    }
    return true;
}

struct SOptions
{
    QStringList logs;
    QString strProgram = QStringLiteral(TARNWELL_BINARY);
};

bool ParseOptions(const QStringList& args, SOptions& options)
{
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--program") && i + 1 < args.size())
            options.strProgram = args[++i];
        else if (args[i].startsWith(u'-'))
            return false;
        else
            options.logs << args[i];
    }
    if (options.logs.isEmpty())
        options.logs = {QStringLiteral("100"), QStringLiteral("1024"), QStringLiteral("4096")};
    return true;
}

// A path, or the size in MiB of a generated log.
QString LogOf(const QString& strArg)
{
    bool bSize = false;
    const qint64 nMegabytes = strArg.toLongLong(&bSize);
    if (bSize && nMegabytes > 0)
        return PrepareBenchLog(QString(), nMegabytes);
    return QFileInfo(strArg).isFile() ? strArg : QString();
}

// Floor, grep and the program on one log, a rare and a common word; false
// when a run failed.
bool BenchLog(const QString& strLog, const QString& strProgram, const QString& strOut)
{
    if (strLog.isEmpty() || !WarmFileCache(strLog)) {
        std::fprintf(stderr, "no log to print\n");
        return false;
    }
    const double dGB = double(QFileInfo(strLog).size()) / kGB;
    std::printf("\nlog %s, %.2f GB\n", qPrintable(strLog), dGB);
    SCommand floor{QStringLiteral("cat"), {strLog}, QStringLiteral("/dev/null"), {}};
    if (!RunInTurn({&floor}))
        return false;
    std::printf("  read floor (cat > /dev/null): %.3f s/GB least, %.3f median\n", floor.Least() / dGB,
                floor.Median() / dGB);
    for (const char* word : {"zebrafish", "request"}) {
        const QString strWord = QString::fromLatin1(word);
        SCommand grep{QStringLiteral("grep"), {strWord, strLog}, strOut, {}};
        SCommand print{strProgram, {QStringLiteral("--print"), QStringLiteral("--filter"), strWord, strLog}, strOut, {}};
        if (!RunInTurn({&grep, &print}))
            return false;
        const double dWrittenMiB = double(QFileInfo(strOut).size()) / (1 << 20);
        std::printf("  %-9s grep: %.3f s/GB least, %.3f median, CPU %.3f s/GB, peak %.1f MiB\n", word,
                    grep.Least() / dGB, grep.Median() / dGB, grep.MedianCpu() / dGB, grep.PeakMiB());
        std::printf("  %-9s tarnwell: %.3f s/GB least, %.3f median, CPU %.3f s/GB, peak %.1f MiB, %.1f MiB written\n",
                    word, print.Least() / dGB, print.Median() / dGB, print.MedianCpu() / dGB, print.PeakMiB(),
                    dWrittenMiB);
        std::printf("  %-9s tarnwell/grep: %.2f x least, %.2f x median; tarnwell/floor: %.2f x least\n", word,
                    print.Least() / grep.Least(), print.Median() / grep.Median(), print.Least() / floor.Least());
    }
    return true;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    SOptions options;
    if (!ParseOptions(QCoreApplication::arguments(), options)) {
        std::fprintf(stderr, "usage: %s [LOG | SIZE_MB]... [--program PROGRAM]\n", argv[0]);
        return 2;
    }
    std::printf("program: %s\n", qPrintable(options.strProgram));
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
    SCommand base{options.strProgram, {QStringLiteral("--print"), strOneLine}, strOut, {}};
    int nStatus = RunInTurn({&base}) ? 0 : 1;
    if (nStatus == 0)
        std::printf("tarnwell --print of one line (the libraries' share): %.3f s, peak memory %.1f MiB\n",
                    base.Least(), base.PeakMiB());
    for (const QString& strArg : options.logs) {
        if (nStatus == 0 && !BenchLog(LogOf(strArg), options.strProgram, strOut))
            nStatus = 1;
    }
    QFile::remove(strOut);
    QFile::remove(strOneLine);
    return nStatus;
}
