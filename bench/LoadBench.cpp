// SPDX-License-Identifier: MIT
#include "BenchLog.h"
#include "logstore/LogStore.h"
#include "res/DefaultEntryRule.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

// tarnwell_bench_load [PATH] [SIZE_MB] [cold]: times reading a log into a
// CLogStore against the least any reader must do, in turns, three rounds,
// and reports the memory it takes. Both read from the page cache, or with
// "cold" from the disk: the file's pages are dropped before each.

namespace {

constexpr qint64 kBlock = 1 << 20;
constexpr double kMiB = 1 << 20;
constexpr int kRounds = 3;

// Reads the file in blocks into one buffer and counts its line feeds.
// -1 when it cannot be opened.
qint64 CountLineFeeds(const QString& strPath)
{
    QFile file(strPath);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return -1;
    QByteArray buffer(kBlock, Qt::Uninitialized);
    qint64 nLineFeeds = 0;
    qint64 nRead;
    while ((nRead = file.read(buffer.data(), kBlock)) > 0) {
        const char* end = buffer.constData() + nRead;
        const char* p = buffer.constData();
        while ((p = static_cast<const char*>(std::memchr(p, '\n', std::size_t(end - p))))) {
            ++nLineFeeds;
            ++p;
        }
    }
    return nLineFeeds;
}

// Peak resident memory of this process, in bytes.
qint64 PeakMemoryBytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray& line : status.readAll().split('\n')) {
            if (line.startsWith("VmHWM:"))
                return line.mid(6).trimmed().split(' ').constFirst().toLongLong() * 1024;
        }
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
#ifdef Q_OS_MACOS
    return usage.ru_maxrss;  // bytes there, kilobytes elsewhere
#else
    return qint64(usage.ru_maxrss) * 1024;
#endif
}

// The file's pages leave the page cache (those written back: the file is
// old), so that its next read comes from the disk; no root needed.
void DropFromCache(const QString& strPath)
{
    const int nHandle = ::open(QFile::encodeName(strPath).constData(), O_RDONLY | O_CLOEXEC);
    if (nHandle < 0)
        return;
    ::posix_fadvise(nHandle, 0, 0, POSIX_FADV_DONTNEED);
    ::close(nHandle);
}

double Seconds(const QElapsedTimer& timer)
{
    return double(timer.nsecsElapsed()) * 1e-9;
}

// Processor time of all threads of this process so far, user and system.
double ProcessorSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) * 1e-6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

double Least(const std::vector<double>& times)
{
    return *std::min_element(times.begin(), times.end());
}

double Median(std::vector<double> times)
{
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    bool bSizeOk = true;
    const qint64 nMegabytes = args.size() > 2 ? args[2].toLongLong(&bSizeOk) : 1024;
    const bool bCold = args.size() > 3 && args[3] == QStringLiteral("cold");
    if (args.size() > 4 || (args.size() > 3 && !bCold) || !bSizeOk || nMegabytes <= 0) {
        std::fprintf(stderr, "usage: %s [PATH] [SIZE_MB] [cold]\n", argv[0]);
        return 2;
    }
    const QString strPath = PrepareBenchLog(args.value(1), nMegabytes);
    if (strPath.isEmpty()) {
        std::fprintf(stderr, "%s: cannot generate the log\n", argv[0]);
        return 1;
    }
    const qint64 nFileBytes = QFileInfo(strPath).size();
    std::printf("log: %s\n", qPrintable(strPath));
    std::printf("log size: %.1f MiB\n", double(nFileBytes) / kMiB);

    // Warms the page cache, so that both timings read from memory; or
    // empties it of the file.
    if (bCold) {
        DropFromCache(strPath);
        std::printf("page cache: cold\n");
    } else if (CountLineFeeds(strPath) < 0) {
        std::fprintf(stderr, "%s: cannot read %s\n", argv[0], qPrintable(strPath));
        return 1;
    }

    // Rounds take turns, and the least of each counts: a neighbour's load
    // on the machine falls on both and passes.
    std::vector<double> floors;
    std::vector<double> stores;
    std::vector<double> storeProcessor;  // for each store time, how long its threads ran
    qint64 nLineFeeds = 0;
    std::unique_ptr<CLogStore> pStore;
    for (int nRound = 0; nRound < kRounds; ++nRound) {
        QElapsedTimer timer;
        timer.start();
        nLineFeeds = CountLineFeeds(strPath);
        floors.push_back(Seconds(timer));
        if (nRound == 0)
            std::printf("peak memory before store: %.1f MiB\n", double(PeakMemoryBytes()) / kMiB);
        if (bCold)
            DropFromCache(strPath);
        pStore.reset();
        pStore = std::make_unique<CLogStore>(DefaultEntryRule());
        const double dProcessorBefore = ProcessorSeconds();
        timer.restart();
        if (!pStore->OpenFile(strPath)) {
            std::fprintf(stderr, "%s: the store cannot open %s\n", argv[0], qPrintable(strPath));
            return 1;
        }
        pStore->ReadWhole();
        stores.push_back(Seconds(timer));
        storeProcessor.push_back(ProcessorSeconds() - dProcessorBefore);
        if (bCold)
            DropFromCache(strPath);
    }
    const CLogStore& store = *pStore;
    const double dFloor = Least(floors);
    const double dStore = Least(stores);
    std::printf("floor time: %.3f s least of %d, %.3f median\n", dFloor, kRounds, Median(floors));
    std::printf("floor lines: %lld\n", nLineFeeds);
    std::printf("floor speed: %.0f MiB/s\n", double(nFileBytes) / kMiB / dFloor);
    const int nLines = store.LineCount();
    const std::size_t nIndexBytes = store.Lines().MemoryBytes();
    const qint64 nPeakBytes = PeakMemoryBytes();
    std::printf("store time: %.3f s least of %d, %.3f median\n", dStore, kRounds, Median(stores));
    // How much of the store's time its two threads ran: 2.0 would be both
    // busy throughout.
    const auto nLeast = std::size_t(std::min_element(stores.begin(), stores.end()) - stores.begin());
    const double dStoreProcessor = storeProcessor[nLeast];
    std::printf("store processor time: %.3f s, %.2f per second of its time\n", dStoreProcessor,
                dStoreProcessor / dStore);
    std::printf("store lines: %d\n", nLines);
    if (nLines != nLineFeeds)
        std::printf("MISMATCH: the store has %d lines, the file %lld line feeds\n", nLines, nLineFeeds);
    std::printf("store speed: %.2f M lines/s\n", nLines / dStore * 1e-6);
    std::printf("store throughput: %.0f MiB/s\n", double(nFileBytes) / kMiB / dStore);
    std::printf("store/floor time ratio: %.2f least, %.2f median\n", dStore / dFloor, Median(stores) / Median(floors));
    std::printf("longest line: %d characters\n", store.MaxLineLen());
    std::printf("index memory: %.1f MiB\n", double(nIndexBytes) / kMiB);
    std::printf("index memory per line: %.2f bytes\n", double(nIndexBytes) / qMax(nLines, 1));
    std::printf("peak memory: %.1f MiB\n", double(nPeakBytes) / kMiB);
    std::printf("peak memory per log byte: %.4f bytes\n", double(nPeakBytes) / double(qMax<qint64>(nFileBytes, 1)));
    return nLines == nLineFeeds ? 0 : 1;
}
