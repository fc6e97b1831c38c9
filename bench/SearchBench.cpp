// SPDX-License-Identifier: MIT
#include "BenchLog.h"
#include "logstore/LogStore.h"
#include "res/DefaultEntryRule.h"
#include "search/LineMatcher.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>

#include <cstdio>

// tarnwell_bench_search [PATH]: times whole-log searches on a loaded store
// against grep -c on the same file, warm cache, and the cost of matching
// one appended line.

namespace {

// Loads one log into a CLogStore and sets the time of CLineMatcher searches beside that of grep on
// the same file. main warms the file cache first, so that neither side pays for the disk, and
// reads the store whole before any search. The grep time of the first, rare word is kept as the
// yardstick for the later searches that find nothing. Last, the log's tail stands in for appended
// lines and is matched line by line and then as a block, and the two counts are compared.
constexpr int kAppendedLines = 100000;

double Seconds(const QElapsedTimer& timer)
{
    return double(timer.nsecsElapsed()) * 1e-9;
}

// Wall time of grep -c, the process start included; -1 when grep fails.
double TimeGrep(const QString& strWord, const QString& strPath, QByteArray& count)
{
    // The exit code isn't looked at, because grep exits with 1 when no line matches and that run
    // is still timed. Only a grep that doesn't start or crashes gives -1.
    QProcess grep;
    QElapsedTimer timer;
    timer.start();
    grep.start(QStringLiteral("grep"), {QStringLiteral("-c"), strWord, strPath});
    if (!grep.waitForFinished(-1) || grep.exitStatus() != QProcess::NormalExit)
        return -1;
    const double dSeconds = Seconds(timer);
    count = grep.readAllStandardOutput().trimmed();
    return dSeconds;
}

void PrintFigure(const char* name, const QString& strWord, double dValue, const char* unit)
{
    std::printf("%s %s: %.3f %s\n", name, qPrintable(strWord), dValue, unit);
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QString strPath = PrepareBenchLog(QCoreApplication::arguments().value(1), 1024);
    if (strPath.isEmpty() || !WarmFileCache(strPath)) {
        std::fprintf(stderr, "%s: no log to search\n", argv[0]);
        return 1;
    }
    std::printf("log: %s\n", qPrintable(strPath));
    std::printf("log size: %.1f MiB\n", double(QFileInfo(strPath).size()) / (1 << 20));

    CLogStore store(DefaultEntryRule());
    QElapsedTimer timer;
    timer.start();
    if (!store.OpenFile(strPath))
        return 1;
    // Inside the timed span, so the load figure covers opening and reading; the line count is
    // taken only afterwards.
    store.ReadWhole();
    std::printf("store load: %.3f s\n", Seconds(timer));
    const int nLines = store.LineCount();
    std::printf("store lines: %d\n", nLines);

    double dRareGrep = 0;
    for (const QString& strWord : {QStringLiteral("zebrafish"), QStringLiteral("request")}) {
        QByteArray grepCount;
        const double dGrep = TimeGrep(strWord, strPath, grepCount);
        if (dGrep < 0) {
            std::fprintf(stderr, "%s: grep failed\n", argv[0]);
            return 1;
        }
        // Keeps the time of the first word only, since the FindLine ratios below are labelled with
        // it.
        dRareGrep = dRareGrep > 0 ? dRareGrep : dGrep;
        PrintFigure("grep -c", strWord, dGrep, "s");
        std::printf("grep -c %s lines: %s\n", qPrintable(strWord), grepCount.constData());

        // Built before the timer restarts, so setting up the matcher isn't part of the figure.
        const CLineMatcher matcher(store, strWord);
        timer.restart();
        const QList<int> arrLines = matcher.MatchingLines();
        const double dMatching = Seconds(timer);
        PrintFigure("MatchingLines", strWord, dMatching, "s");
        std::printf("MatchingLines %s lines: %lld\n", qPrintable(strWord), qlonglong(arrLines.size()));
        PrintFigure("MatchingLines/grep", strWord, dMatching / dGrep, "x");
    }

    // A search that finds nothing reads the whole log, either way.
    const QString strNowhere = QStringLiteral("zzqqxx");
    const CLineMatcher nowhere(store, strNowhere);
    for (const bool bDown : {true, false}) {
        timer.restart();
        // Start and end are swapped to search upwards. The callback accepts any line, so only the
        // text decides; -1 means nothing was found, and any other result is printed because the
        // search then may not have covered the whole log.
        const int nFound = nowhere.FindLine(bDown ? 0 : nLines - 1, bDown ? nLines - 1 : 0, [](int) { return true; });
        const double dFind = Seconds(timer);
        const char* name = bDown ? "FindLine down" : "FindLine up";
        PrintFigure(name, strNowhere, dFind, "s");
        std::printf("%s %s/grep -c zebrafish: %.3f x\n", name, qPrintable(strNowhere), dFind / dRareGrep);
        if (nFound != -1)
            std::printf("%s %s found line: %d\n", name, qPrintable(strNowhere), nFound);
    }

    const QString strCommon = QStringLiteral("request");
    const CLineMatcher appended(store, strCommon);
    // The last 100,000 lines, or all of a shorter log: 250,000 lines start at 150,000, and 60,000
    // start at 0.
    const int nFirst = qMax(0, nLines - kAppendedLines);
    int nMatched = 0;
    timer.restart();
    // The matches are summed and printed, so the calls can't be dropped as unused, and the sum
    // checks the block scan below.
    for (int i = nFirst; i < nLines; ++i)
        nMatched += appended.LineMatches(i) ? 1 : 0;
    // The divisor is at least 1, so an empty log doesn't divide by zero.
    PrintFigure("LineMatches per line", strCommon, double(timer.nsecsElapsed()) / qMax(1, nLines - nFirst), "ns");
    std::printf("LineMatches %s lines: %d of %d\n", qPrintable(strCommon), nMatched, nLines - nFirst);
    // The same lines in one block scan, as the filter takes appended lines.
    timer.restart();
    const QList<int> arrAppended = appended.MatchingLinesIn(nFirst, nLines);
    PrintFigure("MatchingLinesIn per line", strCommon, double(timer.nsecsElapsed()) / qMax(1, nLines - nFirst), "ns");
    // Both ways must find the same number of lines. A difference is only printed; the exit status
    // stays 0.
    if (arrAppended.size() != nMatched)
        std::printf("MatchingLinesIn %s lines: %lld  MISMATCH\n", qPrintable(strCommon), static_cast<long long>(arrAppended.size()));
    return 0;
}
