// SPDX-License-Identifier: MIT
// Rotation loss: a writer process appends numbered lines at a fixed rate
// and rotates the log, while the program (--print --follow) and tail -F
// follow the same path side by side. Prints, for each reader, the lines it
// received whole of those written and the loss.
//
//   tarnwell_bench_rotation [copytruncate|rename] [--tarnwell PROGRAM]
//
// copytruncate: copied to app.log.1 and emptied every 0.5 s, 10,000 lines/s.
// rename: renamed to app.log.1 and a new app.log made every 50 ms (as
// logrotate does), 40,000 lines/s. Without a scenario, both run. PROGRAM is
// another build of the program, the one built beside this by default.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

// Measures how many lines a follower loses when its log is rotated under it, with one executable
// in two roles. Run normally, main picks scenarios and RunScenario seeds a log, starts both
// readers on it, then starts this same program again with --write, which leads to RunWriter. The
// readers must have shown the seed line before the writer starts, or a slow start would count as
// loss. Line() builds the text on both sides, so CountReceived can compare each received line byte
// for byte with what was written.
struct SScenario
{
    const char* name;
    bool bRename;
    int nLinesPerSecond;
    int nPeriodMs;
    qint64 nLines;
};

constexpr SScenario kScenarios[] = {
    {"copytruncate", false, 10000, 500, 100000},
    {"rename", true, 40000, 50, 100000},
};

// Time the readers get after the writer has ended. A reader that lost the last line uses all of
// it, which is no failure.
constexpr int kCatchUpMs = 5000;
const QByteArray kStartLine = "2021-03-14 10:00:00.000 INFO  [bench] start\n";

// The number is padded to eight digits because CountReceived reads exactly eight characters after
// " line ": 42 is written as 00000042.
QByteArray Line(qint64 n)
{
    return "2021-03-14 10:00:00.000 INFO  [bench] line " + QByteArray::number(n).rightJustified(8, '0')
        + " some text to give the line a usual length\n";
}

// The writer side: nLines lines at the scenario's rate, in small batches,
// rotating the log every period between two batches.
int RunWriter(const QString& strPath, const SScenario& scenario)
{
    const QString strOld = strPath + QStringLiteral(".1");
    QFile file(strPath);
    // Append keeps the seed line on the first open, and after resize(0) makes the next write land
    // at the new end, offset 0. Unbuffered hands each batch to the system at once, so none is held
    // back across a rotation.
    const auto open = [&file] { return file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered); };
    if (!open())
        return 2;
    QElapsedTimer clock;
    clock.start();
    qint64 nNextRotationMs = scenario.nPeriodMs;
    for (qint64 nNext = 0; nNext < scenario.nLines;) {
        if (clock.elapsed() >= nNextRotationMs) {
            // Steps from the planned time, not from now, so one late rotation doesn't delay those
            // after it.
            nNextRotationMs += scenario.nPeriodMs;
            if (scenario.bRename) {
                // The rename replaces an earlier app.log.1 by itself. Reopening the path then
                // creates a new file, while a reader that holds the old one still has the renamed
                // file open.
                file.close();
                if (std::rename(QFile::encodeName(strPath).constData(), QFile::encodeName(strOld).constData()) != 0
                    || !open())
                    return 2;
            } else {
                // QFile::copy refuses to overwrite, so the previous copy has to go first. Copying
                // and emptying both happen between two batches, so no line is written in between.
                QFile::remove(strOld);
                if (!QFile::copy(strPath, strOld) || !file.resize(0))
                    return 2;
            }
        }
        const qint64 nDue = std::min(scenario.nLines, clock.nsecsElapsed() * scenario.nLinesPerSecond / 1000000000 + 1);
        QByteArray batch;
        for (; nNext < nDue; ++nNext)
            batch += Line(nNext);
        file.write(batch);
        QThread::usleep(500);
    }
    return 0;
}

// Held by unique_ptr because a QProcess can't be copied or moved. Destroying it kills a process
// still running, so an early return from RunScenario leaves no follower behind.
struct SReader
{
    QString strName;
    QString strOut;
    QProcess process;
};

QByteArray ReadAll(const QString& strPath)
{
    // A file that can't be opened reads as empty, so WaitForLine just tries again while an output
    // doesn't exist yet.
    QFile file(strPath);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Waits until every reader's output holds line, at most nMs.
bool WaitForLine(const std::vector<std::unique_ptr<SReader>>& readers, const QByteArray& line, int nMs)
{
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        bool bAll = true;
        for (const auto& pReader : readers)
            bAll = bAll && ReadAll(pReader->strOut).contains(line);
        // Tested after the outputs are read, so they are looked at at least once whatever nMs is.
        if (bAll || clock.elapsed() > nMs)
            return bAll;
        QThread::msleep(50);
    }
}

// The numbers of the lines received whole; other lines are counted apart.
void CountReceived(const QByteArray& out, qint64 nLines, qint64& nReceived, qint64& nOther)
{
    // A set, so a line that a reader prints twice counts once as received and not among the
    // others.
    QSet<qint64> received;
    nOther = 0;
    for (const QByteArray& text : out.split('\n')) {
        const qsizetype nAt = text.indexOf(" line ");
        const qint64 n = nAt < 0 ? -1 : text.mid(nAt + 6, 8).toLongLong();
        if (n >= 0 && n < nLines && text + '\n' == Line(n))
            received.insert(n);
        else if (!text.isEmpty() && text + '\n' != kStartLine)
            ++nOther;
    }
    nReceived = received.size();
}

bool RunScenario(const SScenario& scenario, const QString& strProgram)
{
    // Declared before the readers, so it is destroyed after them: the folder goes only once their
    // processes have ended.
    QTemporaryDir dir;
    const QString strPath = dir.filePath(QStringLiteral("app.log"));
    {
        // The inner scope closes the file, and so flushes the seed line, before a reader opens it.
        QFile file(strPath);
        if (!file.open(QIODevice::WriteOnly) || file.write(kStartLine) != kStartLine.size())
            return false;
    }
    std::vector<std::unique_ptr<SReader>> readers;
    const auto start = [&](const QString& strName, const QString& strCommand, const QStringList& args) {
        auto pReader = std::make_unique<SReader>();
        pReader->strName = strName;
        // The first word of the name makes the file name, "tail -F" giving tail.out, so it must
        // differ between readers.
        pReader->strOut = dir.filePath(strName.section(u' ', 0, 0) + QStringLiteral(".out"));
        pReader->process.setStandardOutputFile(pReader->strOut);
        pReader->process.setStandardErrorFile(QProcess::nullDevice());
        pReader->process.start(strCommand, args);
        readers.push_back(std::move(pReader));
    };
    start(QStringLiteral("tarnwell --print --follow"), strProgram,
          {QStringLiteral("--print"), QStringLiteral("--follow"), strPath});
    // With -n +1 tail prints from the first line on, so it shows the seed line that was written
    // before it started.
    start(QStringLiteral("tail -F"), QStringLiteral("tail"), {QStringLiteral("-n"), QStringLiteral("+1"),
                                                               QStringLiteral("-F"), strPath});
    if (!WaitForLine(readers, kStartLine, 10000)) {
        std::fprintf(stderr, "a reader did not start\n");
        return false;
    }

    QProcess writer;
    writer.start(QCoreApplication::applicationFilePath(),
                 {QStringLiteral("--write"), strPath, QString::fromLatin1(scenario.name)});
    if (!writer.waitForFinished(600000) || writer.exitCode() != 0) {
        std::fprintf(stderr, "the writer failed\n");
        return false;
    }
    // The result is ignored on purpose: a missing last line is part of the loss to be measured.
    WaitForLine(readers, Line(scenario.nLines - 1), kCatchUpMs);
    std::printf("%s: %d lines/s, rotated every %d ms, %lld lines written\n", scenario.name,
                scenario.nLinesPerSecond, scenario.nPeriodMs, static_cast<long long>(scenario.nLines));
    for (const auto& pReader : readers) {
        // Followers don't end by themselves. Waiting for the exit lets them finish their output
        // before it is counted.
        pReader->process.terminate();
        pReader->process.waitForFinished(5000);
        qint64 nReceived = 0;
        qint64 nOther = 0;
        CountReceived(ReadAll(pReader->strOut), scenario.nLines, nReceived, nOther);
        const double dLoss = 100.0 * double(scenario.nLines - nReceived) / double(scenario.nLines);
        std::printf("  %-26s %7lld / %lld received, loss %6.2f %%, %lld other lines\n",
                    qPrintable(pReader->strName), static_cast<long long>(nReceived),
                    static_cast<long long>(scenario.nLines), dLoss, static_cast<long long>(nOther));
    }
    std::fflush(stdout);
    return true;
}

// The pointer is into the static table and stays valid; nullptr tells main that the word is no
// scenario.
const SScenario* FindScenario(const QString& strName)
{
    for (const SScenario& scenario : kScenarios)
        if (strName == QLatin1String(scenario.name))
            return &scenario;
    return nullptr;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    // The writer role, as started by RunScenario: the log's path, then the scenario's name. It
    // must be tested before the normal options, which would reject --write.
    if (args.size() == 4 && args[1] == QLatin1String("--write")) {
        const SScenario* pScenario = FindScenario(args[3]);
        return pScenario ? RunWriter(args[2], *pScenario) : 2;
    }
    QString strProgram = QStringLiteral(TARNWELL_BINARY);
    std::vector<const SScenario*> scenarios;
    for (int i = 1; i < args.size(); ++i) {
        // A --tarnwell with nothing after it fails this test, is no scenario either, and so ends
        // in the usage message.
        if (args[i] == QLatin1String("--tarnwell") && i + 1 < args.size())
            strProgram = args[++i];
        else if (const SScenario* pScenario = FindScenario(args[i]))
            scenarios.push_back(pScenario);
        else {
            std::fprintf(stderr, "usage: %s [copytruncate|rename] [--tarnwell PROGRAM]\n", argv[0]);
            return 2;
        }
    }
    if (scenarios.empty())
        for (const SScenario& scenario : kScenarios)
            scenarios.push_back(&scenario);
    std::printf("program: %s\n", qPrintable(strProgram));
    for (const SScenario* pScenario : scenarios)
        if (!RunScenario(*pScenario, strProgram))
            return 2;
    return 0;
}
