// SPDX-License-Identifier: MIT
// Follow ingest: a second process appends a realistic log, at full speed or
// paced at a target rate, while the view ticks every 100 ms, reads and
// repaints, with or without a filter on a word of the log. Prints the
// sustained ingest, how far the view lagged behind the writer and the
// longest gap between two repaints.
//
//   tarnwell_bench_follow [SECONDS] [--rate MB_PER_S] [--filter WORD]
//
// A rate of 0 (the default) writes as fast as the writer can.

#include "FakeHost.h"
#include "LogGenerator.h"
#include "ScriptedPrompter.h"
#include "ViewFixture.h"
#include "view/LogView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// Plays both parts in one program: main() starts its own executable again with --write, and that
// child runs RunWriter. The two meet only through the log file and the child's standard output,
// which carries "ready" and then a closing line of counts. The parent ticks the view by hand,
// without an event loop, until the writer has ended and the store has read everything. It then
// checks the stored lines against the writer's count and the followed rows against a fresh filter,
// and the exit code tells whether both agree.
constexpr int kTickMs = CLogView::kFollowPeriodMs;
constexpr double kMB = 1e6;

// Blocks of whole entries, made before the clock starts and written over
// and over, so that the writer's speed is the file's and not the
// generator's.
struct SBlock
{
    std::string bytes;
    qint64 nLines = 0;
};

std::vector<SBlock> GenerateBlocks()
{
    // 512 blocks of at least 64 KiB come to 32 MiB or a little more before the writer starts to
    // repeat them.
    constexpr int kBlocks = 512;
    CLogGenerator generator(7);
    std::vector<SBlock> blocks(kBlocks);
    for (SBlock& block : blocks) {
        while (block.bytes.size() < (64 << 10))
            generator.AppendEntry(block.bytes);
        // Counted once here, so that the writing loop only has to add a number per block.
        block.nLines = std::count(block.bytes.begin(), block.bytes.end(), '\n');
    }
    return blocks;
}

// The writer side: appends whole entries in blocks until the time is up,
// no faster than dRate MB/s when dRate > 0. Prints "ready" when it starts
// writing, and at the end how many lines it wrote and for how many seconds.
int RunWriter(const QString& strPath, double dSeconds, double dRate)
{
    QFile file(strPath);
    // Append mode keeps the first line that the parent has already written and loaded.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered))
        return 2;
    const std::vector<SBlock> blocks = GenerateBlocks();
    // Sent only after the blocks exist, since the parent starts its clock on this word. The flush
    // is needed because standard output is a pipe here and would hold the text back.
    std::printf("ready\n");
    std::fflush(stdout);
    qint64 nLines = 0;
    qint64 nBytes = 0;
    QElapsedTimer clock;
    clock.start();
    // The time is checked between blocks, so the last block may end a little after dSeconds.
    for (std::size_t n = 0; clock.elapsed() < qint64(dSeconds * 1000); ++n) {
        const SBlock& block = blocks[n % blocks.size()];
        if (dRate > 0) {
            // When the bytes written so far should have taken this long: at 50 MB/s, 1,000,000
            // bytes are due at 20 ms, so a writer that is there after 15 ms sleeps for 5. Working
            // from the total and not from the last block lets a sleep that ran too long be made up
            // by the next ones.
            const qint64 nDueNs = qint64(double(nBytes) / (dRate * kMB) * 1e9);
            const qint64 nAheadNs = nDueNs - clock.nsecsElapsed();
            if (nAheadNs > 0)
                QThread::usleep(ulong(nAheadNs / 1000));
        }
        nLines += block.nLines;
        nBytes += qint64(block.bytes.size());
        file.write(block.bytes.data(), qint64(block.bytes.size()));
    }
    // main() splits this line at the space and expects exactly two fields.
    std::printf("%lld %.3f\n", static_cast<long long>(nLines), double(clock.nsecsElapsed()) / 1e9);
    return 0;
}

// Notes when the viewport is painted.
class CPaintClock : public QObject
{
public:
    explicit CPaintClock(const QElapsedTimer& clock)
        : m_clock(clock)
    {
    }

    qint64 m_nPaints = 0;
    // Negative until the first paint, which therefore starts a gap but does not end one.
    qint64 m_nLastNs = -1;
    qint64 m_nLongestGapNs = 0;

protected:
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override
    {
        if (pEvent->type() == QEvent::Paint) {
            const qint64 nNow = m_clock.nsecsElapsed();
            if (m_nLastNs >= 0)
                m_nLongestGapNs = std::max(m_nLongestGapNs, nNow - m_nLastNs);
            m_nLastNs = nNow;
            ++m_nPaints;
        }
        // The base class returns false, so the viewport still receives the event and paints.
        return QObject::eventFilter(pWatched, pEvent);
    }

private:
    // Not owned: the clock must outlive this object, and main() declares it first for that.
    const QElapsedTimer& m_clock;
};

struct SOptions
{
    double dSeconds = 5.0;
    double dRate = 0;
    QString strFilter;
};

bool ParseOptions(const QStringList& args, SOptions& options)
{
    // Whatever is not an option with a value after it is read as SECONDS. A trailing "--rate" thus
    // fails to parse as a number and is refused.
    for (int i = 1; i < args.size(); ++i) {
        bool bOk = true;
        if (args[i] == QLatin1String("--rate") && i + 1 < args.size())
            options.dRate = args[++i].toDouble(&bOk);
        else if (args[i] == QLatin1String("--filter") && i + 1 < args.size())
            options.strFilter = args[++i];
        else
            options.dSeconds = args[i].toDouble(&bOk);
        if (!bOk)
            return false;
    }
    return options.dSeconds > 0 && options.dRate >= 0;
}

} // namespace

int main(int argc, char* argv[])
{
    // Handled before QApplication is created, so that the writer process needs no GUI. The five
    // arguments are the program, --write, the path, the seconds and the rate.
    if (argc == 5 && qstrcmp(argv[1], "--write") == 0)
        return RunWriter(QString::fromLocal8Bit(argv[2]), std::atof(argv[3]), std::atof(argv[4]));
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    SOptions options;
    if (!ParseOptions(app.arguments(), options)) {
        std::fprintf(stderr, "usage: %s [SECONDS] [--rate MB_PER_S] [--filter WORD]\n", argv[0]);
        return 2;
    }
    const QString strPath = QStringLiteral("/tmp/tarnwell-bench-follow.log");
    const QByteArray firstLine = "2021-03-14 10:00:00.000 INFO  [main] start\n";
    {
        // The inner scope closes the file, and so flushes the line, before the view loads it.
        QFile file(strPath);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 2;
        file.write(firstLine);
    }

    CFakeHost host;
    CScriptedPrompter prompter;
    CLogView view(host, prompter);
    view.resize(1100, 500);
    view.show();
    // Until the window is exposed, repaint() paints nothing.
    QApplication::processEvents();
    if (!LoadAndWait(view, strPath))
        return 2;
    if (!options.strFilter.isEmpty()) {
        // The filter is set while the log holds a single line, so nearly all rows it keeps are
        // found while following.
        host.m_strFilter = options.strFilter;
        view.ApplyFilter(-1);
    }
    QElapsedTimer clock;
    CPaintClock paints(clock);
    view.viewport()->installEventFilter(&paints);

    QProcess writer;
    writer.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--write"), strPath,
                                                           QString::number(options.dSeconds),
                                                           QString::number(options.dRate)});
    // The long limit leaves the writer time to generate its blocks. Reading the line here also
    // removes "ready" from the output, so that only the report is left for the end.
    if (!writer.waitForStarted() || !writer.waitForReadyRead(60000) || writer.readLine().trimmed() != "ready")
        return 2;

    clock.start();
    qint64 nTicks = 0;
    qint64 nWorstTickNs = 0;
    qint64 nTotalTickNs = 0;
    qint64 nWorstUnread = 0;
    const CLogStore& store = view.Store();
    // The end of the writer is not enough: ticks go on until the store's line buffer is empty and
    // its read offset has reached the file's size.
    for (bool bWriting = true; bWriting || store.LineBufLen() > 0 || CLogFile::SizeAtPath(strPath) > store.ReadOffset();) {
        // No event loop runs here, so waitForFinished(0) is what lets QProcess notice the exit,
        // without blocking. A tick follows this check, so the file is read at least once after the
        // writer is gone.
        bWriting = writer.state() != QProcess::NotRunning && !writer.waitForFinished(0);
        // Ticks are due at fixed multiples of the period from the start. With 100 ms, a tick from
        // 100 to 130 is followed by a sleep of 70; one that ends at 230 is late for 200, so the
        // next starts at once.
        QThread::msleep(ulong(std::max<qint64>(0, (nTicks + 1) * kTickMs - clock.elapsed())));
        QElapsedTimer tick;
        tick.start();
        view.OnTimer();
        // repaint() paints before it returns, where update() would only post a request, so the
        // paint falls inside the measured tick.
        view.viewport()->repaint();
        const qint64 nTickNs = tick.nsecsElapsed();
        nWorstTickNs = std::max(nWorstTickNs, nTickNs);
        nTotalTickNs += nTickNs;
        ++nTicks;
        // What is left unread after the tick counts as lag only while the writer runs; later the
        // view is just catching up.
        if (bWriting)
            nWorstUnread = std::max(nWorstUnread, CLogFile::SizeAtPath(strPath) - store.ReadOffset());
        if (!store.IsOpen())
            return 2;
    }
    // Runs until the view has caught up, so it includes the time after the writer's own seconds.
    const double dTotal = double(clock.nsecsElapsed()) / 1e9;
    writer.waitForFinished();
    const QList<QByteArray> writerReport = writer.readAllStandardOutput().trimmed().split(' ');
    if (writerReport.size() != 2)
        return 2;
    // The writer does not know of the first line written above, hence the one added; its bytes are
    // taken off below for the same reason.
    const qint64 nWritten = writerReport[0].toLongLong() + 1;
    const double dWriting = writerReport[1].toDouble();
    const qint64 nStored = store.LineCount();
    const double dBytes = double(store.ReadOffset() - firstLine.size());
    const double dWriteRate = dBytes / kMB / dWriting;

    std::printf("filter: %s\n", options.strFilter.isEmpty() ? "none" : qPrintable(options.strFilter));
    if (options.dRate > 0)
        std::printf("writer target: %.0f MB/s\n", options.dRate);
    else
        std::printf("writer target: full speed\n");
    std::printf("writer: %.1f MB in %.2f s, %.1f MB/s\n", dBytes / kMB, dWriting, dWriteRate);
    std::printf("lines written: %lld\n", static_cast<long long>(nWritten));
    std::printf("lines stored: %lld%s\n", static_cast<long long>(nStored), nStored == nWritten ? "" : "  MISMATCH");
    bool bSameRows = true;
    if (view.Rows().IsFiltered()) {
        // Kept before the filter is applied again, because that replaces the rows gathered while
        // following.
        const QList<int> arrFollowed = view.Rows().FilteredLines();
        view.ApplyFilter(-1);
        bSameRows = arrFollowed == view.Rows().FilteredLines();
        std::printf("rows kept while following: %lld%s\n", static_cast<long long>(arrFollowed.size()),
                    bSameRows ? " (as the whole-log filter)" : "  MISMATCH with the whole-log filter");
    }
    std::printf("sustained ingest: %.1f MB/s (%.2f M lines/s), caught up %.2f s after the writer stopped\n",
                dBytes / kMB / dTotal, double(nStored) / dTotal / 1e6, dTotal - dWriting);
    // Bytes turned into time at the writer's real speed: 12 MB behind a writer of 400 MB/s is 0.03
    // s.
    std::printf("worst lag after a tick: %.1f MB, %.2f s of writing\n", double(nWorstUnread) / kMB,
                double(nWorstUnread) / kMB / dWriteRate);
    std::printf("ticks: %lld, paints: %lld\n", static_cast<long long>(nTicks), static_cast<long long>(paints.m_nPaints));
    std::printf("mean tick (read + paint): %.2f ms\n", double(nTotalTickNs) / double(nTicks) / 1e6);
    std::printf("worst tick (read + paint): %.2f ms\n", double(nWorstTickNs) / 1e6);
    std::printf("longest gap between two repaints: %.0f ms\n", double(paints.m_nLongestGapNs) / 1e6);
    // 1 means that lines or rows disagree, while 2 is returned above when the run could not be
    // carried out.
    return nStored == nWritten && bSameRows ? 0 : 1;
}
