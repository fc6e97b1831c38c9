// Follow ingest: a second process appends a realistic log as fast as it can
// while the view ticks every 100 ms, reads and repaints. Prints the
// sustained lines/s and how far the view lagged behind the writer.

#include "FakeHost.h"
#include "LogGenerator.h"
#include "ScriptedPrompter.h"
#include "view/LogView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QThread>

#include <algorithm>
#include <cstdio>

namespace {

constexpr int kTickMs = CLogView::kFollowPeriodMs;

// The writer side: appends whole entries in blocks until the time is up,
// then prints how many lines it wrote.
int RunWriter(const QString& strPath, double dSeconds)
{
    QFile file(strPath);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered))
        return 2;
    CLogGenerator generator(7);
    std::string block;
    qint64 nLines = 0;
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < qint64(dSeconds * 1000)) {
        block.clear();
        while (block.size() < (64 << 10))
            generator.AppendEntry(block);
        nLines += std::count(block.begin(), block.end(), '\n');
        file.write(block.data(), qint64(block.size()));
    }
    std::printf("%lld\n", static_cast<long long>(nLines));
    return 0;
}

} // namespace

int main(int argc, char* argv[])
{
    if (argc == 4 && qstrcmp(argv[1], "--write") == 0)
        return RunWriter(QString::fromLocal8Bit(argv[2]), std::atof(argv[3]));
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const double dSeconds = argc > 1 ? std::atof(argv[1]) : 5.0;
    const QString strPath = QStringLiteral("/tmp/tarnwell-bench-follow.log");
    {
        QFile file(strPath);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 2;
        file.write("2021-03-14 10:00:00.000 INFO  [main] start\n");
    }

    CFakeHost host;
    CScriptedPrompter prompter;
    CLogView view(host, prompter);
    view.resize(1100, 500);
    view.show();
    if (!view.LoadLog(strPath))
        return 2;

    QProcess writer;
    writer.start(QCoreApplication::applicationFilePath(),
                 {QStringLiteral("--write"), strPath, QString::number(dSeconds)});
    if (!writer.waitForStarted())
        return 2;

    QElapsedTimer clock;
    clock.start();
    qint64 nTicks = 0;
    qint64 nWorstTickNs = 0;
    qint64 nTotalTickNs = 0;
    qint64 nWorstUnread = 0;
    for (bool bWriting = true; bWriting || view.LineBufLen() > 0 || CLogFile::SizeAtPath(strPath) > view.m_lineScanner.Offset();) {
        bWriting = writer.state() != QProcess::NotRunning && !writer.waitForFinished(0);
        QThread::msleep(ulong(std::max<qint64>(0, (nTicks + 1) * kTickMs - clock.elapsed())));
        QElapsedTimer tick;
        tick.start();
        view.OnTimer();
        view.viewport()->repaint();
        const qint64 nTickNs = tick.nsecsElapsed();
        nWorstTickNs = std::max(nWorstTickNs, nTickNs);
        nTotalTickNs += nTickNs;
        ++nTicks;
        if (bWriting)
            nWorstUnread = std::max(nWorstUnread, CLogFile::SizeAtPath(strPath) - view.m_lineScanner.Offset());
        if (!view.m_pFile)
            return 2;
    }
    writer.waitForFinished();
    const qint64 nWritten = writer.readAllStandardOutput().trimmed().toLongLong() + 1;
    const qint64 nStored = view.m_arrLines.size();
    const double dBytesPerTick = double(view.m_lineScanner.Offset()) / (dSeconds * 1000 / kTickMs);

    std::printf("writer time: %.1f s\n", dSeconds);
    std::printf("lines written: %lld\n", static_cast<long long>(nWritten));
    std::printf("lines stored: %lld%s\n", static_cast<long long>(nStored), nStored == nWritten ? "" : "  MISMATCH");
    std::printf("sustained ingest: %.2f M lines/s\n", double(nStored) / dSeconds / 1e6);
    std::printf("ticks: %lld\n", static_cast<long long>(nTicks));
    std::printf("mean tick (read + paint): %.2f ms\n", double(nTotalTickNs) / double(nTicks) / 1e6);
    std::printf("worst tick (read + paint): %.2f ms\n", double(nWorstTickNs) / 1e6);
    std::printf("worst backlog after a tick: %.2f ticks of writing\n", double(nWorstUnread) / dBytesPerTick);
    return nStored == nWritten ? 0 : 1;
}
