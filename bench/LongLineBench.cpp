// SPDX-License-Identifier: MIT
#include "ProcessMemory.h"
#include "ViewFixture.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTest>

#include <cstdio>
#include <functional>

#include <sys/resource.h> // getrusage(): the peak memory of --print, a child process

// tarnwell_bench_longline [MIB]: one line of MIB MiB (1024 by default)
// holding one non-ASCII character, printed by the program, then loaded,
// searched and double-clicked in a view: the time and the peak memory
// growth of each step. The log is a sparse file in the temporary folder,
// kept for later runs: its hole reads as NUL characters.

namespace {

// Measures the printing program as a child process and the view's operations inside this one, each
// through Step. The steps share one fixture and must keep their order: the load fills the view
// that the search and the double-click work on, and each may start from the state the step before
// has left.
constexpr double kMiB = 1 << 20;

QString WriteLongLineLog(qint64 nMiB)
{
    const QString strPath = QDir::tempPath() + QStringLiteral("/tarnwell-longline-%1MiB.log").arg(nMiB);
    if (QFileInfo(strPath).isFile())
        return strPath;
    QFile file(strPath);
    if (!file.open(QIODevice::WriteOnly))
        return {};
    file.write("2021-01-01 first\n2021-01-02 \xC3\xA9 ");
    // Seeking past the end and writing there is what makes the hole, so the file takes little disk
    // space where sparse files are supported. 12 is the length in bytes of the closing text, line
    // feed included; a short write counts as failure.
    if (!file.seek(file.pos() + nMiB * (1 << 20)) || file.write(" needle end\n") != 12)
        return {};
    return strPath;
}

void Step(const char* name, const std::function<void()>& run)
{
    // The peak is reset first, so that an earlier, larger step does not hide this one's. Growth is
    // then the new peak less what was resident before the run.
    ResetPeakResident();
    const qint64 nBefore = ResidentBytes();
    QElapsedTimer timer;
    timer.start();
    run();
    const double dSeconds = double(timer.nsecsElapsed()) * 1e-9;
    std::printf("%s: %.2f s, peak memory growth %.0f MiB\n", name, dSeconds,
                double(PeakResidentBytes() - nBefore) / kMiB);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const qint64 nMiB = QApplication::arguments().value(1, QStringLiteral("1024")).toLongLong();
    const QString strPath = WriteLongLineLog(nMiB);
    if (strPath.isEmpty()) {
        std::fprintf(stderr, "%s: cannot write the log\n", argv[0]);
        return 1;
    }
    std::printf("log: %s, a line of %lld MiB\n", qPrintable(strPath), nMiB);

    QProcess print;
    print.setStandardOutputFile(QProcess::nullDevice());
    QElapsedTimer timer;
    timer.start();
    print.start(QStringLiteral(TARNWELL_BINARY), {QStringLiteral("--print"), strPath});
    // -1 waits without a limit; the default of 30 seconds could be too short for a line of this
    // size.
    if (!print.waitForFinished(-1) || print.exitCode() != 0) {
        std::fprintf(stderr, "%s: tarnwell --print failed\n", argv[0]);
        return 1;
    }
    rusage usage{};
    // Covers children that have ended and been waited for, so it must follow waitForFinished().
    // The print is the only child so far.
    getrusage(RUSAGE_CHILDREN, &usage);
    std::printf("tarnwell --print: %.2f s, peak memory %.0f MiB\n", double(timer.nsecsElapsed()) * 1e-9,
                double(usage.ru_maxrss) * 1024 / kMiB);

    SViewFixture fixture(20, 800);
    CLogView& view = fixture.view;
    Step("view load", [&] { LoadAndWait(view, strPath); });
    Step("search for the word at the line's end", [&] {
        // The search starts with row 0 selected, while the word stands in row 1, the long line.
        view.m_nSelRow = 0;
        fixture.host.m_strSearch = QStringLiteral("needle");
        view.SearchForward(true);
    });
    std::printf("found at row %d, columns %d-%d\n", view.m_nSelRow, view.m_sel.m_nSelStartCol, view.m_sel.m_nSelEndCol);
    Step("double-click on the word at the line's end", [&] {
        view.ClearTextSelection();
        // The line ends in "needle end", ten characters, so eight back from the end falls inside
        // the word and not on a space.
        const int nCol = view.Store().LineTextLength(1) - 8;
        // Scrolling comes before the point is worked out, which depends on m_nLeftCol. It asks for
        // a left column five before the target, to bring the word into view.
        view.OnHScroll(CLogView::SB_THUMBTRACK, nCol - 5);
        // Half a character and half a line are added to aim at the middle of the cell and not its
        // edge.
        const QPoint pt(view.m_gutter.m_nxText + (nCol - view.m_nLeftCol) * view.m_nCharWidth + view.m_nCharWidth / 2,
                        (1 - view.m_nTopRow) * view.m_nLineHeight + view.m_nLineHeight / 2);
        QTest::mouseDClick(view.viewport(), Qt::LeftButton, Qt::NoModifier, pt);
    });
    std::printf("selected: \"%s\"\n", qPrintable(fixture.host.m_strSearch));
    return 0;
}
