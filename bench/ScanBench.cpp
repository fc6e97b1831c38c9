// SPDX-License-Identifier: MIT
#include "BenchLog.h"
#include "logstore/LineScanner.h"
#include "res/DefaultEntryRule.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>

#include <algorithm>
#include <cstdio>
#include <cstring>

// tarnwell_bench_scan [PATH] [SIZE_MB]: times the line scanner alone, on one
// thread, over the first SIZE_MB MiB (256 by default) of the load
// benchmark's log held in memory, against counting its line feeds with
// memchr: the share of a load's work that is cutting lines, without the
// reads and the threads that make a load's figures vary.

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
    const double nFloor = LeastSeconds([&] {
        nLineFeeds = 0;
        for (const char* p = bytes.constData(), *end = p + bytes.size();
             (p = static_cast<const char*>(std::memchr(p, '\n', std::size_t(end - p)))); ++p)
            ++nLineFeeds;
    });

    const SEntryRule rule = DefaultEntryRule();
    CLineScanner scanner;
    scanner.SetPatterns(rule.strEntryTemplate, {rule.strSessionOpen, rule.strSessionClose});
    qint64 nLines = 0;
    qint64 nEntries = 0;
    scanner.SetLineHandler([&](const SScannedLine& line) {
        ++nLines;
        nEntries += line.bStartsEntry;
    });
    scanner.SetCutsHandler([&](const SLineCuts& cuts) {
        nLines += qint64(cuts.cuts.size());
        for (const SLineCuts::SCut& cut : cuts.cuts)
            nEntries += cut.bStartsEntry;
    });
    const double nScan = LeastSeconds([&] {
        nLines = nEntries = 0;
        scanner.Reset();
        for (qint64 nDone = 0; nDone < bytes.size(); nDone += kFeed)
            scanner.Feed(bytes.constData() + nDone, std::min(kFeed, bytes.size() - nDone));
    });

    std::printf("lines: %lld (memchr %lld), entries: %lld\n", nLines, nLineFeeds, nEntries);
    std::printf("memchr: %.3f s least of %d, %.2f ns a line\n", nFloor, kRounds, nFloor * 1e9 / double(nLineFeeds));
    std::printf("scanner: %.3f s least of %d, %.2f ns a line\n", nScan, kRounds, nScan * 1e9 / double(nLines));
    std::printf("scanner/memchr time ratio: %.2f\n", nScan / nFloor);
    return 0;
}
