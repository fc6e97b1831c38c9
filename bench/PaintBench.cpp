// SPDX-License-Identifier: MIT
#include "FakeHost.h"
#include "LogGenerator.h"
#include "ScriptedPrompter.h"
#include "ViewFixture.h"
#include "view/LogView.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>
#include <cstdio>
#include <string>
#include <utility>

// tarnwell_bench_paint: times whole repaints of a log view, scrolled to the
// middle of logs of 10^3, 10^6 and 10^7 lines and into a 50 MB line. Paint
// visits only what shows, so the time per frame should not grow with the
// log. The logs are generated once in the temporary directory and reused.

namespace {

constexpr int kFrames = 200;
constexpr double kMiB = 1 << 20;

// Counts the paints, through the status line that every paint sets.
class CBenchHost : public CFakeHost
{
public:
    void SetStatusText(const QString&) override { ++m_nPaints; }

    int m_nPaints = 0;
};

QString TempPath(const QString& strName)
{
    return QDir::tempPath() + QStringLiteral("/tarnwell-paint-") + strName + QStringLiteral(".log");
}

// Writes at least nLines lines of generated log, entries of several lines
// included, unless the file is there from an earlier run.
bool WriteGeneratedLog(const QString& strPath, qint64 nLines)
{
    if (QFileInfo(strPath).isFile())
        return true;
    constexpr std::size_t kBlock = 8 << 20;
    QSaveFile file(strPath);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    CLogGenerator generator;
    std::string block;
    for (qint64 nWritten = 0; nWritten < nLines;) {
        const std::size_t nBefore = block.size();
        generator.AppendEntry(block);
        nWritten += std::count(block.begin() + qsizetype(nBefore), block.end(), '\n');
        if (block.size() >= kBlock || nWritten >= nLines) {
            if (file.write(block.data(), qint64(block.size())) != qint64(block.size()))
                return false;
            block.clear();
        }
    }
    return file.commit();
}

// A few short lines around one line of nBytes, pure ASCII or with a
// non-ASCII letter in every 64 bytes.
bool WriteLongLineLog(const QString& strPath, qint64 nBytes, bool bAscii)
{
    if (QFileInfo(strPath).isFile())
        return true;
    QSaveFile file(strPath);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const QByteArray unit = bAscii ? QByteArray("0123456789abcdefghijklmnopqrstuvwxyz ABCDEFGHIJKLMNOPQRSTUVWXYZ-")
                                   : QByteArray("0123456789abcdefghijklmnopqrstuvwxyz \xc3\xa9" "BCDEFGHIJKLMNOPQRSTUVWXYZ-");
    const QByteArray shortLines = "2021-03-14 10:00:00.000 INFO  [main] core.Config - a short line\n";
    file.write(shortLines.repeated(20));
    file.write("2021-03-14 10:00:01.000 INFO  [main] core.Config - ");
    const QByteArray chunk = unit.repeated(int((1 << 20) / unit.size()));
    for (qint64 nWritten = 0; nWritten < nBytes; nWritten += chunk.size())
        file.write(chunk);
    file.write("\n");
    file.write(shortLines.repeated(20));
    return file.commit();
}

struct SCase
{
    QString strName;
    QString strPath;
    int nFrames;
    bool bLongLine;  // scroll into the longest line rather than to the middle
};

// Loads the log into a shown view and prints the time of one repaint.
bool RunCase(const SCase& c)
{
    CBenchHost host;
    CScriptedPrompter prompter;
    CLogView view(host, prompter);
    view.resize(1100, 500);
    view.show();
    QApplication::processEvents();

    QElapsedTimer timer;
    timer.start();
    if (!LoadAndWait(view, c.strPath))
        return false;
    const double dLoad = double(timer.nsecsElapsed()) * 1e-9;
    const int nRows = view.GetRowCount();
    const int nMiddle = c.bLongLine ? 20 : nRows / 2;
    view.ScrollToRow(nMiddle - view.Page() / 2);
    view.m_nLeftCol = c.bLongLine ? view.Store().MaxLineLen() / 2 : 0;
    view.m_nSelRow = nMiddle;
    view.m_sel.m_nSelStartCol = view.m_nLeftCol + 3;
    view.m_sel.m_nSelEndCol = view.m_nLeftCol + 40;
    view.m_sel.m_bHasSel = true;
    view.Store().SetMarked(view.Store().EntryStart(view.RowToLine(nMiddle)), true);
    view.m_nStartMarker = view.RowToLine(nMiddle - 5);
    view.m_bMouseTracked = true;
    view.m_ptMouse = QPoint(300, 200);
    view.m_nMouseRow = 200 / view.m_nLineHeight;

    const int nTop = view.m_nTopRow;
    for (int i = 0; i < 5; ++i)
        view.viewport()->repaint();
    host.m_nPaints = 0;
    timer.restart();
    for (int i = 0; i < c.nFrames; ++i) {
        view.m_nTopRow = nTop + (i & 1);  // a different picture each frame
        view.viewport()->repaint();
    }
    const double dMs = double(timer.nsecsElapsed()) * 1e-6;
    if (host.m_nPaints != c.nFrames) {
        std::fprintf(stderr, "%s: %d paints for %d repaints\n", qPrintable(c.strName), host.m_nPaints, c.nFrames);
        return false;
    }
    std::printf("%s rows: %d rows\n", qPrintable(c.strName), nRows);
    std::printf("%s size: %.1f MiB\n", qPrintable(c.strName), double(QFileInfo(c.strPath).size()) / kMiB);
    std::printf("%s load: %.3f s\n", qPrintable(c.strName), dLoad);
    std::printf("%s paint: %.3f ms/frame\n", qPrintable(c.strName), dMs / c.nFrames);
    std::fflush(stdout);
    return true;
}

} // namespace

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    QList<SCase> cases;
    for (const auto& [strName, nLines] : {std::pair{QStringLiteral("1e3 lines"), qint64(1'000)},
                                          std::pair{QStringLiteral("1e6 lines"), qint64(1'000'000)},
                                          std::pair{QStringLiteral("1e7 lines"), qint64(10'000'000)}}) {
        const QString strPath = TempPath(QString::number(nLines));
        std::printf("preparing: %s\n", qPrintable(strPath));
        std::fflush(stdout);
        if (!WriteGeneratedLog(strPath, nLines))
            return 1;
        cases.append({strName, strPath, kFrames, false});
    }
    constexpr qint64 kLongLine = 50 << 20;
    for (const bool bAscii : {true, false}) {
        const QString strName = bAscii ? QStringLiteral("50 MB ascii line") : QStringLiteral("50 MB non-ascii line");
        const QString strPath = TempPath(bAscii ? QStringLiteral("long-ascii") : QStringLiteral("long-utf8"));
        if (!WriteLongLineLog(strPath, kLongLine, bAscii))
            return 1;
        // Every paint decodes a non-ASCII line whole: fewer frames.
        cases.append({strName, strPath, bAscii ? kFrames : kFrames / 10, true});
    }

    for (const SCase& c : cases) {
        if (!RunCase(c)) {
            std::fprintf(stderr, "%s: failed on %s\n", argv[0], qPrintable(c.strPath));
            return 1;
        }
    }
    return 0;
}
