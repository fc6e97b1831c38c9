// SPDX-License-Identifier: MIT
#include "BenchLog.h"
#include "logstore/LineScanner.h"
#include "res/DefaultEntryRule.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <thread>

// tarnwell_bench_scan [PATH] [SIZE_MB]: times the line scanner alone, on one
// thread, over the first SIZE_MB MiB (256 by default) of the load
// benchmark's log held in memory, against counting its line feeds with
// memchr: the share of a load's work that is cutting lines, without the
// reads and the threads that make a load's figures vary. Then both again
// on two threads at once, each over the same bytes: how much the
// machine's processors slow each other when a load's two threads keep
// busy, which the one-thread floor never pays.

namespace {

constexpr qint64 kFeed = 128 << 10;  // as the store is fed while reading ahead
constexpr int kRounds = 5;

template <typename Work>
double LeastSeconds(const Work& work)
{
    double nLeast = 1e9;
    for (int i = 0; i < kRounds; ++i) {
        QElapsedTimer clock;
        clock.start();
        work();
        nLeast = std::min(nLeast, double(clock.nsecsElapsed()) / 1e9);
    }
    return nLeast;
}

// The least over the rounds of the time two threads take to do work at once.
template <typename Work>
double LeastSecondsTwoAtOnce(const Work& work)
{
    return LeastSeconds([&work] {
        std::thread other(work);
        work();
        other.join();
    });
}

qint64 CountLineFeeds(const QByteArray& bytes)
{
    qint64 nLineFeeds = 0;
    for (const char* p = bytes.constData(), *end = p + bytes.size();
         (p = static_cast<const char*>(std::memchr(p, '\n', std::size_t(end - p)))); ++p)
        ++nLineFeeds;
    return nLineFeeds;
}

struct SScanCount
{
    qint64 nLines = 0;
    qint64 nEntries = 0;
};

// Cuts the bytes into lines with a scanner of its own, fed as the store's is.
SScanCount CutLines(const QByteArray& bytes, const SEntryRule& rule)
{
    CLineScanner scanner;
    scanner.SetPatterns(rule.strEntryTemplate, {rule.strSessionOpen, rule.strSessionClose});
    SScanCount count;
    scanner.SetLineHandler([&count](const SScannedLine& line) {
        ++count.nLines;
        count.nEntries += line.bStartsEntry;
    });
    scanner.SetCutsHandler([&count](const SLineCuts& cuts) {
        count.nLines += qint64(cuts.cuts.size());
        for (const SLineCuts::SCut& cut : cuts.cuts)
            count.nEntries += cut.bStartsEntry;
    });
    for (qint64 nDone = 0; nDone < bytes.size(); nDone += kFeed)
        scanner.Feed(bytes.constData() + nDone, std::min(kFeed, bytes.size() - nDone));
    return count;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const qint64 nMegabytes = args.size() > 2 ? args[2].toLongLong() : 256;
    const QString strPath = PrepareBenchLog(args.size() > 1 ? args[1] : QString(), std::max<qint64>(nMegabytes, 1024));
    QFile file(strPath);
    if (strPath.isEmpty() || !file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read the log\n");
        return 1;
    }
    const QByteArray bytes = file.read(nMegabytes << 20);
    std::printf("log: %s, first %.1f MiB\n", qPrintable(strPath), double(bytes.size()) / (1 << 20));

    qint64 nLineFeeds = 0;
    const double nFloor = LeastSeconds([&] { nLineFeeds = CountLineFeeds(bytes); });
    const SEntryRule rule = DefaultEntryRule();
    SScanCount count;
    const double nScan = LeastSeconds([&] { count = CutLines(bytes, rule); });
    // Each thread's count is kept, so that no work can be left out.
    std::atomic<qint64> nKept = 0;
    const double nFloorTwice = LeastSecondsTwoAtOnce([&] { nKept += CountLineFeeds(bytes); });
    const double nScanTwice = LeastSecondsTwoAtOnce([&] { nKept += CutLines(bytes, rule).nLines; });

    std::printf("lines: %lld (memchr %lld), entries: %lld\n", count.nLines, nLineFeeds, count.nEntries);
    std::printf("memchr: %.3f s least of %d, %.2f ns a line\n", nFloor, kRounds, nFloor * 1e9 / double(nLineFeeds));
    std::printf("scanner: %.3f s least of %d, %.2f ns a line\n", nScan, kRounds, nScan * 1e9 / double(count.nLines));
    std::printf("scanner/memchr time ratio: %.2f\n", nScan / nFloor);
    std::printf("two threads at once: memchr %.3f s (%.2fx alone), scanner %.3f s (%.2fx alone)\n", nFloorTwice,
                nFloorTwice / nFloor, nScanTwice, nScanTwice / nScan);
    return 0;
}
