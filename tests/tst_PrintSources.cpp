// SPDX-License-Identifier: MIT
#include "FilterFixtures.h"
#include "Gzip.h"
#include "ProgramRun.h"
#include "TestFiles.h"
#include "Utf16.h"

#include <QProcess>
#include <QTest>
#include <QThread>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Runs the built program with --print as a child process and checks its output, error text and
// exit status. The table-driven comparison prints a plain file first and takes that run as the
// expectation for the same bytes sent through standard input, a FIFO or a gzip file. The other
// tests set up what a plain run cannot show: a writer that pauses, a reader that leaves early,
// damaged archives and a file size limit. Inputs that need a path are written through m_files
// under fixed names, so each row replaces the previous row's file.
const QString kPrint = QStringLiteral("--print");
const QString kFollow = QStringLiteral("--follow");
const QString kFilter = QStringLiteral("--filter");

// Writes bytes into the FIFO at strPath a piece at a time, once a reader
// opened it, then closes it: the writer of a named pipe.
class CFifoWriter : public QThread
{
public:
    CFifoWriter(const QString& strPath, const QByteArray& bytes)
        : m_strPath(strPath)
        , m_bytes(bytes)
    {
    }

protected:
    void run() override
    {
        // Opening a FIFO for writing blocks until a reader opens it, which is why this runs on its
        // own thread: the caller has to go on and start the program.
        const int nHandle = ::open(QFile::encodeName(m_strPath).constData(), O_WRONLY | O_CLOEXEC);
        if (nHandle < 0)
            return;
        constexpr qint64 kPiece = 5000;
        // Advances by what write() took, which may be less than asked: 12000 bytes go as 5000,
        // 5000 and 2000 when each write is complete. With no bytes the loop is skipped and the
        // reader meets the end of input at once.
        for (qint64 nAt = 0; nAt < m_bytes.size();) {
            const ssize_t n = ::write(nHandle, m_bytes.constData() + nAt, std::min(kPiece, m_bytes.size() - nAt));
            // An error returns -1, which added to nAt would move it backwards.
            if (n <= 0)
                break;
            nAt += n;
        }
        ::close(nHandle);
    }

private:
    QString m_strPath;
    QByteArray m_bytes;
};

SRun RunTarnwell(const QStringList& arguments, const QByteArray& input = {})
{
    return RunProgram(QStringLiteral(TARNWELL_BINARY), arguments, input, 7777);
}

} // namespace

class TestPrintSources : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls the slot ending in _data first, then runs the slot of the same name once for
    // each row it added.
    void printedAsTheSameBytesInAFile_data();
    void printedAsTheSameBytesInAFile();
    void linesPrintedAsTheyCome();
    void readerThatLeavesEndsTheRun();
    void brokenArchives_data();
    void brokenArchives();
    void fullSpoolIsSaid();

private:
    CTestFiles m_files;
};

// Standard input fed by a writer, a FIFO and a gzip file each give what
// the same bytes in a file give, output and status, --follow or not: a
// stream ends where its input does.
void TestPrintSources::printedAsTheSameBytesInAFile_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("source");
    QTest::addColumn<bool>("follow");
    // The filter text stands behind 3 MiB of filler, so the line passes only if it is searched to
    // its end.
    const QByteArray longLine = "2021-01-01 " + QByteArray(3 << 20, 'w') + " target\n";
    struct SFixture
    {
        const char* name;
        QByteArray bytes;
        QStringList options;
    };
    const QList<SFixture> fixtures{
        {"entries under a filter", kThreeEntriesLog, {kFilter, "target"}},
        {"last line without line feed", kThreeEntriesLog + "2021-01-05 end", {}},
        {"invalid UTF-8, NUL bytes, CR LF", QByteArray("2021-01-01 a\xFF\xFE b\r\n  \0 target\r\n2021-01-02 c\n", 41),
         {kFilter, "target"}},
        {"UTF-16 behind its mark", ToUtf16(QStringLiteral("2021-01-01 é\n  target\n2021-01-02 x\n")),
         {kFilter, "target"}},
        {"a line of megabytes among others", kThreeEntriesLog + longLine + ManyEntries(0, 50), {kFilter, "target"}},
        {"many entries, numbered, at a position", ManyEntries(0, 20000),
         {"--line-numbers", kFilter, "target", "--position", "12"}},
        {"nothing passes", ManyEntries(0, 100), {kFilter, "absent"}},
        {"journalctl -o short-iso, a message of two lines",
         "2026-12-15T23:01:02+0000 web1 app[42]: started\n"
         "2026-12-15T23:01:03+0000 web1 app[42]: Exception in worker\n"
         "                                        at Worker.run\n"
         "2026-12-15T23:01:04+0000 web1 app[42]: served\n",
         {kFilter, "Worker"}},
        {"kubectl logs, no dates", "{\"level\":\"info\",\"msg\":\"up\"}\nException: boom\n  at main\n", {kFilter, "Exception"}},
        {"empty", QByteArray(), {}},
    };
    // Crosses each content with the three sources, then adds a followed run on standard input:
    // four rows for each fixture.
    for (const SFixture& fixture : fixtures) {
        for (const char* source : {"standard input", "FIFO", "gzip"}) {
            QTest::addRow("%s, %s", fixture.name, source) << fixture.bytes << fixture.options << source << false;
        }
        QTest::addRow("%s, standard input, followed", fixture.name)
            << fixture.bytes << fixture.options << "standard input" << true;
    }
}

void TestPrintSources::printedAsTheSameBytesInAFile()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, options);
    QFETCH(QString, source);
    QFETCH(bool, follow);
    const QString strFile = m_files.Write(QStringLiteral("plain.log"), bytes);
    // The reference run never gets --follow, even in followed rows, so a followed stream must
    // print what the unfollowed file does.
    const SRun fromFile = RunTarnwell(QStringList{kPrint} + options + QStringList{strFile});
    // Any status from 0 up serves as the reference; the source only has to end with the same one.
    QVERIFY(fromFile.nStatus >= 0);

    const QStringList arguments = QStringList{kPrint} + options + (follow ? QStringList{kFollow} : QStringList());
    SRun run;
    if (source == QStringLiteral("standard input")) {
        run = RunTarnwell(arguments + QStringList{QStringLiteral("-")}, bytes);
    } else if (source == QStringLiteral("FIFO")) {
        const QString strFifo = m_files.Path(QStringLiteral("fifo"));
        // mkfifo() fails on a path that exists, and earlier rows leave their FIFO behind. The
        // first row has nothing to remove, so the result is ignored.
        QFile::remove(strFifo);
        QCOMPARE(::mkfifo(QFile::encodeName(strFifo).constData(), 0600), 0);
        CFifoWriter writer(strFifo, bytes);
        // Must start before the program does: the run below returns only when the program has
        // ended, and that needs a writer to send the bytes and close.
        writer.start();
        run = RunTarnwell(arguments + QStringList{strFifo});
        // Joins the thread before writer leaves scope, as destroying a running QThread aborts the
        // process.
        QVERIFY(writer.wait(60000));
    } else {
        run = RunTarnwell(arguments + QStringList{m_files.Write(QStringLiteral("log.gz"), Gzip(bytes))});
    }
    QCOMPARE(run.nStatus, fromFile.nStatus);
    QVERIFY(run.out == fromFile.out);
    // Errors name the source: only their text is the file's.
    QCOMPARE(run.err.split('\n').constFirst(), fromFile.err.split('\n').constFirst());
}

// A slow writer's lines are printed as they come, not at its end; its last
// line, without a line feed, once it closes.
void TestPrintSources::linesPrintedAsTheyCome()
{
    QProcess process;
    process.setProcessEnvironment(NoDisplay());
    process.start(QStringLiteral(TARNWELL_BINARY), {kPrint, kFollow, kFilter, QStringLiteral("x")});
    QVERIFY(process.waitForStarted());
    QByteArray out;
    // The third line starts a new entry, which shows that the first one is complete. It lacks the
    // filter text itself, so only the first two lines are due.
    process.write("2021-01-01 x first\n  more\n2021-01-02 y\n");
    // The macro evaluates its expression repeatedly, so += gathers output that arrives in several
    // pieces.
    QTRY_COMPARE_WITH_TIMEOUT(out += process.readAllStandardOutput(), QByteArray("2021-01-01 x first\n  more\n"),
                              20000);
    QCOMPARE(process.state(), QProcess::Running);
    process.write("2021-01-03 x last");
    // Ends the program's input; until then the line without a line feed could still grow.
    process.closeWriteChannel();
    QVERIFY(process.waitForFinished(20000));
    QCOMPARE(process.exitCode(), 0);
    QCOMPARE(out + process.readAllStandardOutput(), QByteArray("2021-01-01 x first\n  more\n2021-01-03 x last\n"));
}

// `yes | tarnwell --print | head`: the run ends once its reader left,
// however much input still comes.
void TestPrintSources::readerThatLeavesEndsTheRun()
{
    QProcess shell;
    shell.setProcessEnvironment(NoDisplay());
    // With sh -c, the argument after the script becomes $0, which passes the binary's path without
    // quoting it into the script.
    shell.start(QStringLiteral("sh"),
                {QStringLiteral("-c"), QStringLiteral("yes '2021-01-01 line' | \"$0\" --print | head -n 2"),
                 QStringLiteral(TARNWELL_BINARY)});
    QVERIFY(shell.waitForFinished(60000));
    QCOMPARE(shell.readAllStandardOutput(), QByteArray("2021-01-01 line\n2021-01-01 line\n"));
}

void TestPrintSources::brokenArchives_data()
{
    QTest::addColumn<QByteArray>("bytes");
    // For corrupt rows this is the full text, of which the output must be a beginning; for the
    // others it is the exact output.
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("corrupt");
    const QByteArray text = ManyEntries(0, 5000);
    const QByteArray archive = Gzip(text);
    QTest::newRow("cut short") << archive.first(archive.size() / 2) << text << true;
    QTest::newRow("garbage after a gzip header")
        << archive.first(10) + QByteArray(4000, '\xA7') << text << true;
    QTest::newRow("only the magic bytes") << QByteArray("\x1F\x8B") << text << true;
    // The gzip format allows members to be joined end to end, and they decompress to their texts
    // joined.
    QTest::newRow("two members read as one text")
        << Gzip(kThreeEntriesLog) + Gzip("2021-01-09 second\n") << kThreeEntriesLog + "2021-01-09 second\n" << false;
    // The content decides, not the name: the test writes each row to a path ending in .gz.
    QTest::newRow("plain text named .gz") << kThreeEntriesLog << kThreeEntriesLog << false;
    QTest::newRow("zeros after the last member") << Gzip(kThreeEntriesLog) + QByteArray(512, '\0')
                                                 << kThreeEntriesLog << false;
}

// A broken archive prints what decompressed cleanly, then says so: status 2.
void TestPrintSources::brokenArchives()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QByteArray, text);
    QFETCH(bool, corrupt);
    const QString strPath = m_files.Write(QStringLiteral("broken.log.gz"), bytes);
    const SRun run = RunTarnwell({kPrint, strPath});
    if (!corrupt) {
        QCOMPARE(run.nStatus, 0);
        QVERIFY(run.out == text);
        QCOMPARE(run.err, QByteArray());
        return;
    }
    QCOMPARE(run.nStatus, 2);
    QCOMPARE(run.err, "Archive compressée tronquée ou corrompue : la suite est perdue\n" + strPath.toUtf8() + '\n');
    // Its last line may be cut: the lines before it are the text's own.
    const QByteArray whole = run.out.first(run.out.lastIndexOf('\n', run.out.size() - 2) + 1);
    QVERIFY(text.startsWith(whole));
}

// A spool that cannot grow (here the file size limit, as a full disk
// would) ends the run with the system's reason, what it held printed.
void TestPrintSources::fullSpoolIsSaid()
{
    const QByteArray input = ManyEntries(0, 60000);
    // The unit of ulimit -f depends on the shell: 1024 blocks are 512 KiB at 512 bytes each, or 1
    // MiB at 1024. More than 2 MiB of input exceeds both.
    QVERIFY(input.size() > 2 << 20);
    // exec puts the program in the shell's place, so it keeps the limit and its own status is the
    // one returned.
    const SRun run = RunProgram(QStringLiteral("sh"),
                                {QStringLiteral("-c"), QStringLiteral("ulimit -f 1024 && exec \"$0\" --print"),
                                 QStringLiteral(TARNWELL_BINARY)},
                                input);
    // Passing the limit raises SIGXFSZ, which ends a process by default; status 2 with the EFBIG
    // text needs a program that survives the signal and sees the write fail.
    QCOMPARE(run.nStatus, 2);
    QCOMPARE(run.err, "Impossible de garder une copie de l'entrée\nentrée standard : "
                          + QByteArray(std::strerror(EFBIG)) + '\n');
    QVERIFY(!run.out.isEmpty());
    QVERIFY(run.out.size() < input.size());
    // Searching from size - 2 skips a final line feed: for "ab\ncd\n", of 6 bytes, it starts at 4,
    // finds 2 and keeps "ab\n". The last line is dropped because it may be cut.
    QVERIFY(input.startsWith(run.out.first(run.out.lastIndexOf('\n', run.out.size() - 2) + 1)));
}

QTEST_GUILESS_MAIN(TestPrintSources)
#include "tst_PrintSources.moc"
