// SPDX-License-Identifier: MIT
#include "FilterFixtures.h"
#include "PrinterToFile.h"
#include "ProgramRun.h"
#include "TestFiles.h"
#include "Utf16.h"
#include "ViewFixture.h"
#include "cli/LogPrinter.h"
#include "cli/PrintCommand.h"
#include "cli/PrintOutput.h"
#include "logstore/TextCodec.h"
#include "logstore/TextPieces.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QTest>
#include <QThread>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include <signal.h> // kill(): the follow test ends the program as a terminal would
#include <unistd.h> // dup2(): the command run in this process writes to files

namespace {

// The system's words for an errno, as the program prints them.
QByteArray Reason(int nError)
{
    // strerror answers in the encoding of the locale while the program's messages are compared as
    // UTF-8, hence the two conversions.
    return QString::fromLocal8Bit(std::strerror(nError)).toUtf8();
}

// Line indexes count from 0 and printed numbers from 1, right-aligned in seven columns with a TAB
// after them: index 6 gives six spaces, a 7 and the TAB. A wider number is not cut.
QByteArray GutterNumber(int nLine)
{
    return QString::number(nLine + 1).rightJustified(7).toUtf8() + '\t';
}

// The rows of the view, as the printer is to write them.
QByteArray ViewRows(const CLogView& view, bool bNumbers)
{
    QByteArray rows;
    // Rows are what the filter left, lines are places in the log. The number comes from the line,
    // so a filtered row keeps the number it has in the whole log.
    for (int nRow = 0; nRow < view.GetRowCount(); ++nRow) {
        const int nLine = view.RowToLine(nRow);
        rows += (bNumbers ? GutterNumber(nLine) : QByteArray()) + view.Store().LineText(nLine).toUtf8() + '\n';
    }
    return rows;
}

// Standard output or error of this process, sent to a file while it lives.
class CCapturedStream
{
public:
    // Points the descriptor at the temporary file and keeps a duplicate of the old target in
    // m_nSaved for Restore. Working on the descriptor catches what is written through the stream
    // and what is written straight to the descriptor.
    CCapturedStream(std::FILE* pStream, int nFd)
        : m_pStream(pStream)
        , m_nFd(nFd)
    {
        // Text buffered before the capture belongs to the old target; left in the buffer it would
        // turn up in the file.
        std::fflush(m_pStream);
        m_nSaved = ::dup(m_nFd);
        ::dup2(::fileno(m_pFile.get()), m_nFd);
    }
    // Puts the stream back when Take was not called. After Take it does nothing, as m_nSaved is -1
    // by then.
    ~CCapturedStream() { Restore(); }

    // Ends the capture and returns what was written during it. Restore comes first because its
    // flush moves the last buffered text into the file.
    QByteArray Take()
    {
        Restore();
        // The duplicated descriptor shares its file offset with m_pFile, so the writes left it at
        // the end; without the rewind nothing would be read.
        std::rewind(m_pFile.get());
        QByteArray bytes;
        char buffer[4096];
        for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, m_pFile.get())) > 0;)
            bytes.append(buffer, qsizetype(n));
        return bytes;
    }

private:
    void Restore()
    {
        // A negative value means that the stream is already back, which lets Take and the
        // destructor both call this.
        if (m_nSaved < 0)
            return;
        // Has to come before the descriptor is switched back, or captured text still in the buffer
        // would go to the real output.
        std::fflush(m_pStream);
        ::dup2(m_nSaved, m_nFd);
        ::close(m_nSaved);
        m_nSaved = -1;
    }

    // Initialised before the constructor's body runs, which needs its descriptor. The temporary
    // file disappears when fclose closes it.
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> m_pFile{std::tmpfile(), std::fclose};
    std::FILE* m_pStream;
    int m_nFd;
    // The duplicate of the original descriptor while the capture lasts, -1 otherwise. This object
    // owns it and closes it in Restore.
    int m_nSaved = -1;
};

// The real program printing and following a file, its output gathered as
// it comes: QTRY's waits let the process object read both pipes.
struct SFollowingPrinter
{
    QProcess process;
    // Everything read so far, since each read empties the buffer of the process object.
    QByteArray out;
    QByteArray err;

    // Starts the program at once. The arguments given here, options and the path, go after --print
    // and --follow; a test then waits for the start before it looks at the output.
    explicit SFollowingPrinter(const QStringList& arguments)
    {
        // The environment is taken over when the process starts, so it has to be set before.
        process.setProcessEnvironment(NoDisplay());
        process.start(QStringLiteral(TARNWELL_BINARY),
                      QStringList{QStringLiteral("--print"), QStringLiteral("--follow")} + arguments);
    }
    // Returns the whole output so far, not just the new part. QTRY_COMPARE evaluates its
    // expression again at each try, so a function giving the new bytes alone would lose those of
    // the failed tries.
    QByteArray Out() { return out += process.readAllStandardOutput(); }
    QByteArray Err() { return err += process.readAllStandardError(); }
};

SRun RunProgram(const QStringList& args)
{
    // Goes to the overload that takes a program, with the path the build defines for the binary
    // under test.
    return RunProgram(QStringLiteral(TARNWELL_BINARY), args);
}

} // namespace

// Checks the printing command in three ways. Row for row, CLogPrinter runs in this process through
// SPrinter and its bytes are compared with what ViewRows makes of a log view on the same text and
// filter. Options, messages, exit statuses, following and pipes are checked on the real program,
// started as a separate process. The line limit is checked by running CPrintCommand here with a
// limit of four while CCapturedStream collects both outputs.
class TestLogPrinter : public QObject
{
    Q_OBJECT

private slots:
    void sameRowsAsTheView_data();
    void sameRowsAsTheView();
    void appendedLikeTheView_data();
    void appendedLikeTheView();
    void commandLine_data();
    void commandLine();
    void otherCommandsGoToTheWindow_data();
    void otherCommandsGoToTheWindow();
    void lastLineWithoutLineFeed_data();
    void lastLineWithoutLineFeed();
    void tooManyLines_data();
    void tooManyLines();
    void followWithWriter_data();
    void followWithWriter();
    void followAcrossRotation();
    void followRenamesFasterThanThePoll();
    void followWaitsForTheFirstLine_data();
    void followWaitsForTheFirstLine();
    void reopenFailureSaidOnce();
    void generatedFilePrintsWhatItHolds();
    void rewrittenWhilePrinted_data();
    void rewrittenWhilePrinted();
    void closedPipeEndsQuietly();
    void namesThatAreNoUtf8_data();
    void namesThatAreNoUtf8();
    void longLinePrintedInPieces_data();
    void longLinePrintedInPieces();
    void loneSurrogatesPrintAsReplacement_data();
    void loneSurrogatesPrintAsReplacement();

private:
    CTestFiles m_files;
};

void TestLogPrinter::sameRowsAsTheView_data()
{
    QTest::addColumn<QByteArray>("log");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("pos");
    QTest::addColumn<bool>("numbers");
    // The first line has no date, though a later one has: the view and the printer must come to
    // the same decision about entries.
    const QByteArray noEntries = "hello\n  target\n2021-01-01 x\n target\n";
    // Mixes what decoding has to deal with: CR LF beside plain line feeds, TABs at the start and
    // inside, a valid two-byte character, and the byte FF, which no UTF-8 text contains.
    const QByteArray mixed = "2021-01-01 a\tb target\r\n"
                             "\tcont \xC3\xA9\r\n"
                             "2021-01-02 \xFF bad target\n"
                             "  \t tab\n"
                             "2021-01-03 none\n";
    // The text searched for comes after 3 MiB of filler, and a continuation line follows, so a
    // reader working by blocks has to carry the entry's state across many of them.
    const QByteArray longLine = "2021-01-01 " + QByteArray(3 << 20, 'a') + " target\n  cont\n2021-01-02 no\n";
    QTest::newRow("no filter") << kThreeEntriesLog << QString() << -1 << false;
    QTest::newRow("continuation line brings its entry") << kThreeEntriesLog << "target" << -1 << false;
    QTest::newRow("line numbers") << kThreeEntriesLog << "target" << -1 << true;
    // Columns count from 0 here. A date and its space take columns 0 to 10, so "target" is at 11
    // in "2021-01-04 target first" and at 15 in "2021-01-02 two target".
    QTest::newRow("position on a first line") << kThreeEntriesLog << "target" << 11 << true;
    QTest::newRow("another position") << kThreeEntriesLog << "target" << 15 << false;
    // "  target here" does have the text at column 2, but it continues an entry, and a position
    // applies to the first line of an entry.
    QTest::newRow("a continuation line's column does not count") << kThreeEntriesLog << "target" << 2 << false;
    QTest::newRow("nothing passes") << kThreeEntriesLog << "absent" << -1 << false;
    QTest::newRow("without entry format") << noEntries << "target" << -1 << false;
    QTest::newRow("without entry format, position") << noEntries << "target" << 1 << true;
    QTest::newRow("CR LF, TABs, invalid bytes") << mixed << "target" << -1 << false;
    // The filter has four spaces where the log has a TAB, so it can match in the expanded text but
    // not in the raw bytes.
    QTest::newRow("text across an expanded TAB") << mixed << "a    b" << -1 << false;
    QTest::newRow("non-ASCII text") << mixed << QString::fromUtf8("cont \xC3\xA9") << -1 << true;
    // The mark's three bytes must not count as a column, or the text would be at 12 instead of 11.
    // The literal is split so that the escape ends before the digit 2.
    QTest::newRow("byte-order mark") << QByteArray("\xEF\xBB\xBF" "2021-01-01 bom target\n  more\n") << "bom"
                                     << 11 << false;
    QTest::newRow("UTF-16") << ToUtf16(QStringLiteral("2021-01-01 x\n  y\n2021-01-02 z target\n  \tw\n")) << "target"
                            << -1 << true;
    QTest::newRow("unfinished last line") << QByteArray("2021-01-01 a target\n2021-01-02 b target") << "target"
                                          << -1 << false;
    QTest::newRow("line longer than a block") << longLine << "target" << -1 << false;
}

void TestLogPrinter::sameRowsAsTheView()
{
    QFETCH(QByteArray, log);
    QFETCH(QString, text);
    QFETCH(int, pos);
    QFETCH(bool, numbers);
    const QString strPath = m_files.Write(QStringLiteral("rows.log"), log);
    SViewFixture fixture;
    QVERIFY(LoadAndWait(fixture.view, strPath));
    // An empty text stands for no filter, and the view is then left as loaded. A position of -1
    // means that the text may be anywhere.
    if (!text.isEmpty()) {
        fixture.host.m_strFilter = text;
        fixture.view.ApplyFilter(pos);
    }
    SPrinter printer(text, pos, numbers);
    // The second argument is true for a log that may still grow, the way the view treats it; a
    // finished file is printed with false, as in lastLineWithoutLineFeed.
    QCOMPARE(printer.printer.PrintFile(strPath, true), CLogPrinter::EResult::Printed);
    const QByteArray expected = ViewRows(fixture.view, numbers);
    QCOMPARE(printer.Printed(), expected);
    // Has to agree with the output itself, since the command ends with status 1 when nothing was
    // printed.
    QCOMPARE(printer.printer.HasPrinted(), !expected.isEmpty());
}

void TestLogPrinter::appendedLikeTheView_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("pos");
    QTest::addColumn<QByteArrayList>("appends");
    // The match comes on the third line of the entry. The two lines before it, already read and
    // held back, have to come out first, and "  after" follows because its entry is now kept.
    const QByteArray bringsEntry = "2021-01-05 other\n  cont\n  has target\n  after\n2021-01-06 no\n";
    QTest::newRow("continuation line brings its entry") << "target" << -1 << QByteArrayList{bringsEntry};
    // At column 11 the first line has "other", so the entry stays out although a continuation line
    // holds the text.
    QTest::newRow("at a position it does not") << "target" << 11 << QByteArrayList{bringsEntry};
    // The log ends with a kept entry, "2021-01-04 target first". Continuation lines that arrive
    // later belong to it and are printed without holding the text themselves.
    QTest::newRow("kept last entry goes on") << "target" << -1 << QByteArrayList{"  more of it\n", "  and more\n"};
    // No append but the last ends at a line end. "tar" and "get" make one match only once joined,
    // and the last join brings "2021-01-06 x" with it.
    QTest::newRow("half lines across polls")
        << "target" << -1 << QByteArrayList{"2021-01-05 tar", "get\n  co", "nt\n2021-01-06 x\n  tar", "get\n"};
    QTest::newRow("text at the position") << "target" << 11 << QByteArrayList{"2021-01-05 target\n  c\n"};
    QTest::newRow("no filter") << QString() << -1 << QByteArrayList{bringsEntry, "2021-01-07 z\n"};
    // 60000 entries in two appends, with a line cut in half between them, so a reader that stops
    // partway through a batch has to resume without losing or repeating a row.
    QTest::newRow("many lines a poll")
        << "target" << -1 << QByteArrayList{ManyEntries(0, 30000) + "  tar", "get\n" + ManyEntries(30000, 30000)};
}

void TestLogPrinter::appendedLikeTheView()
{
    QFETCH(QString, text);
    QFETCH(int, pos);
    QFETCH(QByteArrayList, appends);
    const QString strPath = m_files.Write(QStringLiteral("append.log"), kThreeEntriesLog);
    SViewFixture fixture;
    CLogView& view = fixture.view;
    QVERIFY(LoadAndWait(view, strPath));
    if (!text.isEmpty()) {
        fixture.host.m_strFilter = text;
        view.ApplyFilter(pos);
    }
    // Made once and kept for all the appends: the printer has to remember its offset, the half
    // line and the state of the last entry from one poll to the next.
    SPrinter printer(text, pos, true);
    QCOMPARE(printer.printer.PrintFile(strPath, true), CLogPrinter::EResult::Printed);
    for (const QByteArray& bytes : appends) {
        m_files.Append(strPath, bytes);
        // A pass that ran out of time leaves the rest to the next tick.
        const qint64 nSize = QFileInfo(strPath).size();
        // The bound of 100 turns a reader that no longer advances into a failed comparison instead
        // of an endless loop.
        for (int nTicks = 0; nTicks < 100 && view.Store().ReadOffset() < nSize; ++nTicks)
            view.OnTimer();
        for (int nPolls = 0; nPolls < 100 && printer.printer.ReadOffset() < nSize; ++nPolls)
            printer.printer.PrintAppended();
        // Both sides are the whole output since the start, so a row repeated or put out of order
        // by an earlier poll shows too.
        QCOMPARE(printer.Printed(), ViewRows(view, true));
    }
}

void TestLogPrinter::lastLineWithoutLineFeed_data()
{
    QTest::addColumn<QByteArray>("log");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("pos");
    // What has to be added to the log to finish its last line, in the log's own encoding.
    QTest::addColumn<QByteArray>("lineFeed");
    const QByteArray lf = "\n";
    QTest::newRow("no filter") << kThreeEntriesLog + "  cont" << QString() << -1 << lf;
    QTest::newRow("continuation brings its entry") << kThreeEntriesLog + "  at the end" << "end" << -1 << lf;
    QTest::newRow("first line at a position") << kThreeEntriesLog + "2021-01-05 end" << "end" << 11 << lf;
    // The added line continues "2021-01-04 target first", which does not hold "two". Being the
    // last line gives it no right to be printed.
    QTest::newRow("not kept") << kThreeEntriesLog + "  other" << "two" << -1 << lf;
    // The reference file ends in CR LF. The printer sees the CR alone and still has to treat it as
    // part of the line end.
    QTest::newRow("CR before the end") << kThreeEntriesLog + "2021-01-05 end\r" << "end" << -1 << lf;
    // A line feed is two bytes in this encoding, the second of them zero, so the length has to be
    // given: without it the array would end after the first byte.
    QTest::newRow("UTF-16") << ToUtf16(QStringLiteral("2021-01-01 x\n  y\n2021-01-02 end")) << "end" << -1
                            << QByteArray("\n\0", 2);
}

// A finished file prints as the same file would with its last line feed:
// as the view shows that one.
void TestLogPrinter::lastLineWithoutLineFeed()
{
    QFETCH(QByteArray, log);
    QFETCH(QString, text);
    QFETCH(int, pos);
    QFETCH(QByteArray, lineFeed);
    SViewFixture fixture;
    // The reference is the view of the log with its line feed added; the printer gets the other
    // file, without it.
    QVERIFY(LoadAndWait(fixture.view, m_files.Write(QStringLiteral("ended.log"), log + lineFeed)));
    if (!text.isEmpty()) {
        fixture.host.m_strFilter = text;
        fixture.view.ApplyFilter(pos);
    }
    SPrinter printer(text, pos, true);
    const QString strPath = m_files.Write(QStringLiteral("unended.log"), log);
    // False says that the file is finished, so the text after the last line feed counts as a line
    // instead of being kept for a later poll.
    QCOMPARE(printer.printer.PrintFile(strPath, false), CLogPrinter::EResult::Printed);
    QCOMPARE(printer.Printed(), ViewRows(fixture.view, true));
}

void TestLogPrinter::tooManyLines_data()
{
    QTest::addColumn<bool>("follow");
    QTest::addColumn<QByteArray>("log");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("out");
    // The lines before the third date: a first line with two continuation lines, then a second
    // entry of one line.
    const QByteArray four = kThreeEntriesLog.first(kThreeEntriesLog.indexOf("2021-01-03"));
    QTest::newRow("at the limit") << false << four << 0 << four;
    QTest::newRow("past it") << false << kThreeEntriesLog << 2 << four;
    // One character after the fourth line feed is already a fifth line, and is refused like a
    // whole one.
    QTest::newRow("past it by a last line without line feed") << false << four + "x" << 2 << four;
    // The log is within the limit when it is first read, and the fifth line comes from the writer
    // while the command polls.
    QTest::newRow("reached while following") << true << four << 2 << four;
}

// Four lines at most: a file of more is printed as it is read up to the
// limit, then refused with a message that says why, never taken for a bad
// one.
void TestLogPrinter::tooManyLines()
{
    QFETCH(bool, follow);
    QFETCH(QByteArray, log);
    QFETCH(int, status);
    QFETCH(QByteArray, out);
    const QString strPath = m_files.Write(QStringLiteral("many.log"), log);
    QStringList args = {QStringLiteral("tarnwell"), QStringLiteral("--print"), strPath};
    // While following, a second process appends the fifth line; should the
    // limit be missed, it ends the command as Ctrl+C would.
    QProcess writer;
    if (follow) {
        args.insert(1, QStringLiteral("--follow"));
        // The pause lets the command print the four lines before the fifth arrives. In the script
        // $1 is the log and $2 is this process, as the command runs in it and not in a child.
        const QString script = QStringLiteral("sleep 0.3; printf '  fifth\\n' >> \"$1\"; sleep 10; kill -INT $2");
        writer.start(QStringLiteral("sh"), {QStringLiteral("-c"), script, QStringLiteral("sh"), strPath,
                                            QString::number(QCoreApplication::applicationPid())});
        QVERIFY(writer.waitForStarted());
    }
    CCapturedStream err(stderr, STDERR_FILENO);
    // From here to the two Take calls no check may run: QTest reports on standard output, and a
    // failure's message would land in the captured file.
    CCapturedStream printed(stdout, STDOUT_FILENO);
    // Four replaces the usual limit, so a handful of lines is enough to reach it. The argument
    // list starts with the program's name, as on a real command line.
    const int nStatus = CPrintCommand(4).Run(args);
    const QByteArray printedBytes = printed.Take();
    const QByteArray errBytes = err.Take();
    // Stops the script before its last step. Left alone, it would wake after ten seconds and
    // interrupt this process in the middle of some later test. For the rows that follow nothing it
    // was not started, and both calls do nothing.
    writer.kill();
    writer.waitForFinished();
    QCOMPARE(nStatus, status);
    QCOMPARE(printedBytes, out);
    // The figure is part of the message's text and stays the same with a limit of four.
    QCOMPARE(errBytes, status == 0 ? QByteArray()
                                   : "Fichier trop grand : plus de 2 147 483 647 lignes\n" + strPath.toUtf8() + '\n');
}

void TestLogPrinter::commandLine_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("out");
    QTest::addColumn<QByteArray>("err");
    // The logs are written here because their paths go into the argument lists of the rows. They
    // belong to m_files and so are still there when the rows run.
    const QString strLog = m_files.Write(QStringLiteral("cmd.log"), kThreeEntriesLog);
    const QString strMissing = m_files.Path(QStringLiteral("missing.log"));
    const QString strHalf = m_files.Write(QStringLiteral("half.log"), "2021-01-01 no line end");
    const QString strEmpty = m_files.Write(QStringLiteral("empty.log"), "");
    // The text "end" is in the unfinished last line, two lines below the date of its entry, and
    // the CR LF inside must come out as a plain line feed.
    const QString strUnfinished =
        m_files.Write(QStringLiteral("unfinished.log"), "2021-01-01 a\n2021-01-04 last\r\n  x\n  at the end");
    const QString strUnfinishedFirst =
        m_files.Write(QStringLiteral("unfinished-first.log"), "2021-01-02 x\n  y\n2021-01-05 z\n2021-01-06 x");
    const QString print = QStringLiteral("--print");
    const QString filter = QStringLiteral("--filter");
    const QString position = QStringLiteral("--position");
    const QByteArray usage = "Usage: tarnwell --print";
    // Three statuses run through the table: 0 when lines were printed, 1 when the filter let
    // nothing through, 2 for a usage error or a file that cannot be printed.
    QTest::newRow("lines printed") << QStringList{print, filter, "two", strLog} << 0
                                   << QByteArray("2021-01-02 two target\n") << QByteArray();
    // The printed line is the seventh of the log, not the first of the output: six spaces, then 7.
    QTest::newRow("numbered as the gutter")
        << QStringList{print, "--line-numbers", filter, "first", strLog} << 0
        << QByteArray("      7\t2021-01-04 target first\n") << QByteArray();
    // On the command line positions count from 1, while CLogPrinter is given them from 0. "two
    // target" has its match at column 15, so the option says 16.
    QTest::newRow("position") << QStringList{print, filter, "target", position, "16", strLog} << 0
                              << QByteArray("2021-01-02 two target\n") << QByteArray();
    QTest::newRow("nothing printed") << QStringList{print, filter, "absent", strLog} << 1 << QByteArray()
                                     << QByteArray();
    QTest::newRow("file cannot be opened")
        << QStringList{print, strMissing} << 2 << QByteArray()
        << ("Impossible d'ouvrir le fichier\n" + strMissing.toUtf8() + " : " + Reason(ENOENT) + '\n');
    QTest::newRow("last line without its line feed")
        << QStringList{print, strHalf} << 0 << QByteArray("2021-01-01 no line end\n") << QByteArray();
    QTest::newRow("filtered last line without its line feed brings its entry")
        << QStringList{print, filter, "end", strUnfinished} << 0
        << QByteArray("2021-01-04 last\n  x\n  at the end\n") << QByteArray();
    QTest::newRow("last line without its line feed, at a position")
        << QStringList{print, "--line-numbers", filter, "x", position, "12", strUnfinishedFirst} << 0
        << QByteArray("      1\t2021-01-02 x\n      2\t  y\n      4\t2021-01-06 x\n") << QByteArray();
    // An empty file is an error here, whereas followWaitsForTheFirstLine shows that the same file
    // is waited for with --follow.
    QTest::newRow("empty file") << QStringList{print, strEmpty} << 2 << QByteArray()
                                << ("Fichier au mauvais format\n" + strEmpty.toUtf8() + '\n');
    QTest::newRow("unknown option") << QStringList{print, "--bogus", strLog} << 2 << QByteArray() << usage;
    QTest::newRow("no file: standard input, empty")
        << QStringList{print} << 2 << QByteArray() << QByteArray("Fichier au mauvais format\nentrée standard\n");
    QTest::newRow("two files") << QStringList{print, strLog, strLog} << 2 << QByteArray() << usage;
    QTest::newRow("position without filter") << QStringList{print, position, "3", strLog} << 2 << QByteArray()
                                             << usage;
    // The first column is 1, so 0 is out of range and gets the usage message.
    QTest::newRow("position 0") << QStringList{print, filter, "x", position, "0", strLog} << 2 << QByteArray()
                                << usage;
    QTest::newRow("filter of spaces") << QStringList{print, filter, "  ", strLog} << 2 << QByteArray() << usage;
}

// Error texts are compared whole; a usage message by its start.
void TestLogPrinter::commandLine()
{
    QFETCH(QStringList, args);
    QFETCH(int, status);
    QFETCH(QByteArray, out);
    QFETCH(QByteArray, err);
    const SRun run = RunProgram(args);
    QCOMPARE(run.nStatus, status);
    QCOMPARE(run.out, out);
    // The usage text is long and may change, so it is enough that the message contains its
    // beginning. Other errors, and the empty text of a success, have to match to the byte.
    if (err.startsWith("Usage"))
        QVERIFY2(run.err.contains(err), run.err.constData());
    else
        QCOMPARE(run.err, err);
}

void TestLogPrinter::otherCommandsGoToTheWindow_data()
{
    QTest::addColumn<bool>("bWindowBeside");
    QTest::addColumn<QString>("option");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("out");
    QTest::addColumn<QByteArray>("err");
    QTest::newRow("version") << true << "--version" << 0 << QByteArray("tarnwell ") << QByteArray();
    QTest::newRow("the viewer's help") << true << "--help" << 0 << QByteArray("Viewer for log files") << QByteArray();
    // 127 is the status a shell gives for a command that was not found.
    QTest::newRow("window missing") << false << "--version" << 127 << QByteArray() << QByteArray("cannot start");
}

// The command hands what is not printing to the window's program, where it
// is installed beside it: its text options answer without a display.
void TestLogPrinter::otherCommandsGoToTheWindow()
{
    QFETCH(bool, bWindowBeside);
    QFETCH(QString, option);
    QFETCH(int, status);
    QFETCH(QByteArray, out);
    QFETCH(QByteArray, err);
    QString strProgram = QStringLiteral(TARNWELL_BINARY);
    if (!bWindowBeside) {
        // A copy in a folder of its own has no window program beside it, whatever is installed
        // next to the real binary. QFile::copy keeps the permissions, so the copy can be run.
        strProgram = m_files.Path(QStringLiteral("alone/tarnwell"));
        QVERIFY(QDir().mkpath(QFileInfo(strProgram).path()));
        QVERIFY(QFile::copy(QStringLiteral(TARNWELL_BINARY), strProgram));
    }
    const SRun run = RunProgram(strProgram, {option});
    QCOMPARE(run.nStatus, status);
    // An empty expectation means that there must be no output at all. It has to be a case of its
    // own, because every text contains the empty one.
    QVERIFY2(out.isEmpty() ? run.out.isEmpty() : run.out.contains(out), run.out.constData());
    QVERIFY2(err.isEmpty() ? run.err.isEmpty() : run.err.contains(err), run.err.constData());
}

void TestLogPrinter::followWithWriter_data()
{
    QTest::addColumn<int>("signal");
    QTest::newRow("Ctrl+C") << int(SIGINT);
    QTest::newRow("terminated") << int(SIGTERM);
}

void TestLogPrinter::followWithWriter()
{
    QFETCH(int, signal);
    const QString strPath = m_files.Write(QStringLiteral("follow.log"), kThreeEntriesLog);
    SFollowingPrinter printer({QStringLiteral("--filter"), QStringLiteral("target"), strPath});
    QProcess& process = printer.process;
    QVERIFY(process.waitForStarted());
    // The first and the last two entries hold "target"; the one of 2021-01-03 between them does
    // not and is left out.
    const QByteArray first = "2021-01-01 one\n  x\n  target here\n2021-01-02 two target\n2021-01-04 target first\n";
    QTRY_COMPARE(printer.Out(), first);

    // The first of these lines continues the last kept entry and is printed at once. The other two
    // start an entry without the text and have to be held back.
    m_files.Append(strPath, "  kept with its entry\n2021-01-05 other\n  cont\n");
    const QByteArray kept = first + "  kept with its entry\n";
    QTRY_COMPARE(printer.Out(), kept);
    m_files.Append(strPath, "  has target\n");
    // The match brings out the two lines held back since the previous append, in their order in
    // the log and ahead of the line that matched.
    const QByteArray brought = kept + "2021-01-05 other\n  cont\n  has target\n";
    QTRY_COMPARE(printer.Out(), brought);

    // The new text takes the place of the old log and is shorter than what was read. The printer
    // has to notice and start again from the top; what it printed before stays.
    m_files.Write(QStringLiteral("follow.log"), "2021-02-01 target again\n");
    const QByteArray reread = brought + "2021-02-01 target again\n";
    QTRY_COMPARE(printer.Out(), reread);
    QTRY_COMPARE(printer.Err(), QByteArray("Fichier réinitialisé.\n"));

    ::kill(pid_t(process.processId()), signal);
    QVERIFY(process.waitForFinished(5000));
    // A process killed by the signal itself would be reported as CrashExit. NormalExit with status
    // 0 shows that the program caught it and ended in order.
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), 0);
    // Read again after the end, in case stopping printed something more or repeated the message.
    QCOMPARE(printer.Out(), reread);
    QCOMPARE(printer.Err(), QByteArray("Fichier réinitialisé.\n"));
}

// Rotation by rename: the writer's last lines reach the renamed file, then
// a new file takes the path. Both are printed, in that order.
void TestLogPrinter::followAcrossRotation()
{
    const QString strPath = m_files.Write(QStringLiteral("rotated.log"), "2021-03-14 a\n");
    SFollowingPrinter printer({strPath});
    QProcess& process = printer.process;
    QVERIFY(process.waitForStarted());
    QTRY_COMPARE(printer.Out(), QByteArray("2021-03-14 a\n"));

    const QString strOld = m_files.Path(QStringLiteral("rotated.log.1"));
    QVERIFY(QFile::rename(strPath, strOld));
    // Written under the new name, after the path has gone. The printer can get this line from the
    // file it already has open, and has to read that one to its end before it moves on.
    m_files.Append(strOld, "2021-03-14 LAST before rotation\n");
    m_files.Write(QStringLiteral("rotated.log"), "2021-03-14 new file\n");
    const QByteArray expected = "2021-03-14 a\n2021-03-14 LAST before rotation\n2021-03-14 new file\n";
    QTRY_COMPARE(printer.Out(), expected);
    // The change of file is announced once, on standard error, so the lines on standard output
    // stay free of messages.
    QTRY_COMPARE(printer.Err(), QByteArray("Fichier réinitialisé.\n"));
    ::kill(pid_t(process.processId()), SIGINT);
    QVERIFY(process.waitForFinished(5000));
    QCOMPARE(process.exitCode(), 0);
    QCOMPARE(printer.Out(), expected);
}

// Rotations by rename about 30 ms apart: each file holds the path for a
// third of the 100 ms poll, so only a reader woken by the change itself
// opens every one before the next rename takes it away. Every line of every
// file is printed, in order.
void TestLogPrinter::followRenamesFasterThanThePoll()
{
    // Numbered across all the files, so a line lost, repeated or out of order shows in the
    // comparison.
    const auto line = [](int n) { return "2021-03-14 line " + QByteArray::number(n) + '\n'; };
    const QString strPath = m_files.Write(QStringLiteral("fast.log"), line(0));
    SFollowingPrinter printer({strPath});
    QProcess& process = printer.process;
    QVERIFY(process.waitForStarted());
    QTRY_COMPARE(printer.Out(), line(0));

    constexpr int kFiles = 10;
    constexpr int kLinesPerFile = 3;
    QByteArray expected = line(0);
    for (int nFile = 1, n = 1; nFile < kFiles; ++nFile) {
        QThread::msleep(30);  // the writer's pace, not a wait for the printer
        // Each rename uses a number of its own, so no file is overwritten and its lines stay
        // readable through a descriptor opened earlier.
        QVERIFY(QFile::rename(strPath, strPath + u'.' + QString::number(nFile)));
        QByteArray lines;
        for (int j = 0; j < kLinesPerFile; ++j)
            lines += line(n++);
        m_files.Write(QStringLiteral("fast.log"), lines);
        expected += lines;
    }
    // The output is awaited here and not inside the loop, where waiting would slow the writer down
    // to the printer's pace.
    QTRY_COMPARE(printer.Out(), expected);
    ::kill(pid_t(process.processId()), SIGINT);
    QVERIFY(process.waitForFinished(5000));
    QCOMPARE(process.exitCode(), 0);
}

void TestLogPrinter::followWaitsForTheFirstLine_data()
{
    QTest::addColumn<QByteArray>("log");
    QTest::addColumn<QByteArray>("appended");
    QTest::newRow("empty") << QByteArray() << QByteArray("2021-03-14 first\n");
    // The half line must not be printed early: the expected output has "first" whole, and once.
    QTest::newRow("a line without its line feed") << QByteArray("2021-03-14 fir") << QByteArray("st\n");
}

// Followed, a log without a whole line yet is waited for, as tail -f does.
void TestLogPrinter::followWaitsForTheFirstLine()
{
    QFETCH(QByteArray, log);
    QFETCH(QByteArray, appended);
    const QString strPath = m_files.Write(QStringLiteral("waited.log"), log);
    SFollowingPrinter printer({strPath});
    QProcess& process = printer.process;
    QVERIFY(process.waitForStarted());
    QTest::qWait(5 * 100);  // the first read and several polls
    // Silence is the point: without --follow the empty log would be refused as badly formed.
    QCOMPARE(printer.Err(), QByteArray());
    QCOMPARE(process.state(), QProcess::Running);
    m_files.Append(strPath, appended);
    QTRY_COMPARE(printer.Out(), QByteArray("2021-03-14 first\n"));
    ::kill(pid_t(process.processId()), SIGINT);
    QVERIFY(process.waitForFinished(5000));
    QCOMPARE(process.exitCode(), 0);
    QCOMPARE(printer.Err(), QByteArray());
}

// A reset file replaced by something that cannot be opened is said once,
// not at every poll; a file back at the path is printed.
void TestLogPrinter::reopenFailureSaidOnce()
{
    const QString strPath = m_files.Write(QStringLiteral("reopen.log"), "2021-03-14 a\n");
    SFollowingPrinter printer({strPath});
    QProcess& process = printer.process;
    QVERIFY(process.waitForStarted());
    QTRY_COMPARE(printer.Out(), QByteArray("2021-03-14 a\n"));

    QVERIFY(QFile::rename(strPath, m_files.Path(QStringLiteral("aside.log"))));
    // A directory can stand at the path but cannot be read as a log, which gives a lasting failure
    // with a known reason, EISDIR.
    QVERIFY(QDir().mkdir(strPath));
    // The reset is told first and the failure to open after it, each once.
    const QByteArray said =
        "Fichier réinitialisé.\nImpossible d'ouvrir le fichier\n" + strPath.toUtf8() + " : " + Reason(EISDIR) + '\n';
    QTRY_COMPARE(printer.Err(), said);
    QTest::qWait(5 * 100);  // several polls that fail again
    QCOMPARE(printer.Err(), said);

    QVERIFY(QDir().rmdir(strPath));
    m_files.Write(QStringLiteral("reopen.log"), "2021-03-14 back\n");
    // The text printed before the failure is still at the front: the printer went on in the same
    // run and neither started over nor gave up.
    QTRY_COMPARE(printer.Out(), QByteArray("2021-03-14 a\n2021-03-14 back\n"));
    ::kill(pid_t(process.processId()), SIGINT);
    QVERIFY(process.waitForFinished(5000));
    QCOMPARE(process.exitCode(), 0);
    // The return of the file adds no message, not even a second notice of a reset.
    QCOMPARE(printer.Err(), said);
}

// procfs files say they are empty and make their text anew at each read.
void TestLogPrinter::generatedFilePrintsWhatItHolds()
{
    const QString path = QStringLiteral("/proc/meminfo");
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        QSKIP("no procfs");
    const QByteArray held = file.readAll();
    // Makes sure of the case under test: the size says 0 although text was read, so a printer that
    // trusted the size would print nothing.
    QCOMPARE(QFileInfo(file).size(), qint64(0));
    const SRun run = RunProgram({QStringLiteral("--print"), path});
    QCOMPARE(run.err, QByteArray());
    QCOMPARE(run.nStatus, 0);
    // The same lines, whatever their figures.
    QCOMPARE(run.out.count('\n'), held.count('\n'));
    QVERIFY(run.out.startsWith("MemTotal:"));
}

void TestLogPrinter::rewrittenWhilePrinted_data()
{
    QTest::addColumn<QString>("writer");  // a shell command on $1, the log, and $2, the new text
    QTest::addColumn<bool>("written");    // whether the new text is there once the printer goes on
    QTest::newRow("truncated and written") << QStringLiteral(R"(cat "$2" > "$1")") << true;
    QTest::newRow("truncated, written later") << QStringLiteral(R"(: > "$1")") << false;
}

// A writer rewrites the log while the printer, held up by a full pipe, is
// amid its first read: the printer says so and prints the new text, or fails;
// it never ends well with part of the old text alone.
void TestLogPrinter::rewrittenWhilePrinted()
{
    QFETCH(QString, writer);
    QFETCH(bool, written);
    QByteArray old;
    // 300000 lines of 104 bytes are about 31 MB, far more than a pipe holds, so the printer has to
    // stop in the middle of its output.
    for (int i = 0; i < 300000; ++i)
        old += "2021-01-01 old " + QByteArray::number(i).rightJustified(8, '0') + QByteArray(80, '.') + '\n';
    const QString strPath = m_files.Write(QStringLiteral("rewritten.log"), old);
    const QByteArray fresh = "2021-02-02 new a\n2021-02-02 new b\n";
    const QString strFresh = m_files.Write(QStringLiteral("fresh.txt"), fresh);
    QProcess printer;
    printer.setProcessEnvironment(NoDisplay());
    printer.start(QStringLiteral(TARNWELL_BINARY), {QStringLiteral("--print"), strPath});
    // Its first lines came; the rest, unread, soon fills the pipe.
    QVERIFY(printer.waitForReadyRead(10000));
    QProcess shell;
    // sh takes the argument after the script as $0, which makes the log $1 and the new text $2.
    shell.start(QStringLiteral("sh"), {QStringLiteral("-c"), writer, QStringLiteral("sh"), strPath, strFresh});
    // Waiting on the shell does not read the printer's pipe, so the printer stays held up while
    // the log is rewritten. The wait on the printer below empties the pipe and lets it go on.
    QVERIFY(shell.waitForFinished(10000));
    QVERIFY(printer.waitForFinished(60000));
    const QByteArray out = printer.readAllStandardOutput();
    const QByteArray err = printer.readAllStandardError();
    // Had the old text come out whole, the rewrite would have come too late and the rest would
    // prove nothing.
    QVERIFY(!out.startsWith(old));  // held up amid the old text
    if (written) {
        QCOMPARE(err, QByteArray("Fichier réinitialisé.\n"));
        QCOMPARE(printer.exitCode(), 0);
        // The line feed in front shows that the old text stops at the end of a line and that the
        // new one starts on a line of its own.
        QVERIFY(out.endsWith('\n' + fresh));
        // What is left once the new text is cut off has to be an unbroken start of the old text,
        // with no hole and nothing of the new one mixed in.
        QVERIFY(old.startsWith(out.chopped(fresh.size())));
    } else {
        // The log is empty when the printer starts again, so the notice of the reset is followed
        // by the refusal an empty file gets, and status 2.
        QCOMPARE(err, "Fichier réinitialisé.\nFichier au mauvais format\n" + strPath.toUtf8() + '\n');
        QCOMPARE(printer.exitCode(), 2);
        QVERIFY(old.startsWith(out));
    }
}

// The pipe closes long before the log is written whole.
void TestLogPrinter::closedPipeEndsQuietly()
{
    QByteArray bytes;
    // Over 6 MB in all, so the program is still writing when head has taken its line and closed
    // the pipe.
    for (int i = 0; i < 200000; ++i)
        bytes += "2021-03-14 10:00:00 line " + QByteArray::number(i) + '\n';
    const QString strPath = m_files.Write(QStringLiteral("big.log"), bytes);
    QProcess shell;
    shell.setProcessEnvironment(NoDisplay());
    // With pipefail the shell's status shows a failure of the printer; otherwise it would be
    // head's, which succeeds in any case. The binary is passed as $0 and the log as $1.
    const QString strScript = QStringLiteral("set -o pipefail; \"$0\" --print \"$1\" | head -1");
    shell.start(QStringLiteral("bash"), {QStringLiteral("-c"), strScript, QStringLiteral(TARNWELL_BINARY), strPath});
    QVERIFY(shell.waitForFinished(60000));
    QCOMPARE(shell.readAllStandardError(), QByteArray());
    QCOMPARE(shell.readAllStandardOutput(), QByteArray("2021-03-14 10:00:00 line 0\n"));
    // A program ended by SIGPIPE would give 141 here, so 0 shows that the closed pipe was taken as
    // a normal end.
    QCOMPARE(shell.exitCode(), 0);
}

void TestLogPrinter::namesThatAreNoUtf8_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<bool>("bExists");
    QTest::newRow("byte FF") << QByteArray("bad\xFFname.log") << true;
    // The literal is in two parts because b is a hexadecimal digit and would be read as part of
    // the escape.
    QTest::newRow("Latin-1 accent") << QByteArray("d\xE9" "but.log") << true;
    // These three bytes would encode U+DC80, half of a surrogate pair, which UTF-8 does not allow.
    QTest::newRow("encoded surrogate") << QByteArray("s\xED\xB2\x80.log") << true;
    QTest::newRow("missing, named by its bytes") << QByteArray("gone\xFF.log") << false;
}

// QProcess would pass the name as the UTF-8 of a QString: the shell's
// printf gives the program the bytes themselves.
void TestLogPrinter::namesThatAreNoUtf8()
{
    QFETCH(QByteArray, name);
    QFETCH(bool, bExists);
    const QByteArray log = "2021-03-14 one\n2021-03-14 two\n";
    const QByteArray path = m_files.NativePath(name);
    // QTemporaryDir removes files by their names as Qt decodes them.
    const auto removeFile = qScopeGuard([&path] { std::remove(path.constData()); });
    if (bExists)
        CTestFiles::WriteNative(path, log);
    QString strEscaped;
    // Letters, digits and slashes go through as they are and other bytes as three octal digits: FF
    // becomes \377 and a dot \056. So printf finds no percent sign or stray backslash in its
    // format.
    for (const char c : path)
        strEscaped += (uchar(c) < 0x80 && QChar::isLetterOrNumber(uchar(c))) || c == '/'
            ? QString(QLatin1Char(c))
            : QStringLiteral("\\%1").arg(uchar(c), 3, 8, QLatin1Char('0'));
    QProcess shell;
    shell.setProcessEnvironment(NoDisplay());
    // exec puts the program in the place of the shell, so the status and the messages read below
    // are its own. The quotes keep the name in one piece.
    shell.start(QStringLiteral("bash"), {QStringLiteral("-c"), QStringLiteral("exec \"$0\" --print \"$(printf \"$1\")\""),
                                         QStringLiteral(TARNWELL_BINARY), strEscaped});
    QVERIFY(shell.waitForFinished(60000));
    if (bExists) {
        QCOMPARE(shell.readAllStandardError(), QByteArray());
        QCOMPARE(shell.readAllStandardOutput(), log);
        QCOMPARE(shell.exitCode(), 0);
    } else {
        // The message has to repeat the name byte for byte, not in a form with replacement
        // characters.
        QCOMPARE(shell.readAllStandardError(), "Impossible d'ouvrir le fichier\n" + path + " : " + Reason(ENOENT) + '\n');
        QCOMPARE(shell.exitCode(), 2);
    }
}

void TestLogPrinter::longLinePrintedInPieces_data()
{
    // Units of different lengths make the ends of the pieces fall inside characters, pairs and CR
    // LF in different ways.
    QTest::addColumn<QString>("unit");  // repeated to past 4 MiB
    QTest::addColumn<bool>("utf16");
    QTest::addColumn<QByteArray>("lineEnd");
    QTest::newRow("one non-ASCII character") << "words and more words " << false << QByteArray("\n");
    QTest::newRow("two-byte characters, CR LF") << "\u00e9" << false << QByteArray("\r\n");
    QTest::newRow("three bytes and a tab") << "\u2192\tx" << false << QByteArray("\n");
    QTest::newRow("surrogate pairs") << "\U0001F600ab" << false << QByteArray("\n");
    // U+FEFF is a mark at the start of a file and nowhere else, so a piece that happens to begin
    // with it must not drop it.
    QTest::newRow("byte-order marks inside") << "ab\uFEFF" << false << QByteArray("\n");
    QTest::newRow("UTF-16, pairs and tabs") << "\U0001F600 \u00e9\t" << true << QByteArray("\r\n");
}

// A line of a few MiB comes out as the whole line decoded would, while no
// read asks for more than a piece.
void TestLogPrinter::longLinePrintedInPieces()
{
    QFETCH(QString, unit);
    QFETCH(bool, utf16);
    QFETCH(QByteArray, lineEnd);
    QString strLine = QStringLiteral("2021-01-01 \u00e9 ");
    // Counted in UTF-16 units, so the line is past 4 MiB in UTF-8 and past 8 MiB in UTF-16.
    while (strLine.size() < (4 << 20) + 7)
        strLine += unit;
    // A short line before and a continuation after show that the long line starts and ends in the
    // right places.
    const QString strLog = "2021-01-01 short\n" + strLine + " end" + QString::fromLatin1(lineEnd) + "  next\n";
    const QByteArray bytes = utf16 ? ToUtf16(strLog) : strLog.toUtf8();
    SPrinter printer(QString(), -1, false);
    QCOMPARE(printer.printer.PrintFile(m_files.Write(QStringLiteral("long.log"), bytes), false),
             CLogPrinter::EResult::Printed);
    // Shows that the line was really read in pieces; the output alone would be the same had it
    // been loaded whole.
    QVERIFY(printer.printer.File()->LargestRead() <= CTextPieces::kPieceBytes + 4);
    // ToUtf16 puts a two-byte mark in front, which the line has not got in the middle of the file,
    // so it is cut off.
    const QByteArray lineBytes = utf16 ? ToUtf16(strLine + " end").sliced(2) : (strLine + " end").toUtf8();
    const EEncoding encoding = utf16 ? EEncoding::Utf16LE : EEncoding::Utf8;
    // The reference is the decoder's result for the line in one go, not strLine, so whatever
    // decoding changes in the text is expected in the printed one too.
    const QByteArray whole = TextCodec::Decode(encoding, lineBytes).toUtf8();
    QCOMPARE(printer.Printed(), "2021-01-01 short\n" + whole + "\n  next\n");
}

void TestLogPrinter::loneSurrogatesPrintAsReplacement_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("printed");
    // Together these two make U+1F600, which is F0 9F 98 80 in UTF-8; apart, neither has a valid
    // UTF-8 form.
    const QChar high(0xD83D);
    const QChar low(0xDE00);
    // EF BF BD is U+FFFD, the replacement character. The literal is split because b would
    // otherwise continue the last escape.
    QTest::newRow("high alone") << QString("a") + high + "b" << QByteArray("a\xEF\xBF\xBD" "b");
    QTest::newRow("low alone") << QString("a") + low + "b" << QByteArray("a\xEF\xBF\xBD" "b");
    QTest::newRow("high at the line's end") << QString("a") + high << QByteArray("a\xEF\xBF\xBD");
    // In the wrong order the halves make no pair, so each is replaced by itself.
    QTest::newRow("low before high") << QString("a") + low + high + "b" << QByteArray("a\xEF\xBF\xBD\xEF\xBF\xBD" "b");
    QTest::newRow("a pair stays") << QString("a") + high + low << QByteArray("a\xF0\x9F\x98\x80");
}

// What is printed for a UTF-16 line is what the filter finds, as in the view.
void TestLogPrinter::loneSurrogatesPrintAsReplacement()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, printed);
    const QString strPath = m_files.Write(QStringLiteral("utf16.log"), ToUtf16("2021-01-01 " + text + "\n"));
    SViewFixture fixture;
    QVERIFY(LoadAndWait(fixture.view, strPath));
    QCOMPARE(fixture.view.Store().LineText(0), "2021-01-01 " + QString::fromUtf8(printed));
    // The second pass searches for the line as printed. Where a half was replaced, a filter run on
    // the undecoded text would not find it and nothing would come out.
    for (const QString& strFilter : {QString(), QString::fromUtf8(printed)}) {
        SPrinter printer(strFilter, -1, false);
        QCOMPARE(printer.printer.PrintFile(strPath, false), CLogPrinter::EResult::Printed);
        QCOMPARE(printer.Printed(), "2021-01-01 " + printed + "\n");
    }
}

QTEST_MAIN(TestLogPrinter)
#include "tst_LogPrinter.moc"
