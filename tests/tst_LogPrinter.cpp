#include "FilterFixtures.h"
#include "TestFiles.h"
#include "ViewFixture.h"
#include "cli/LogPrinter.h"
#include "cli/PrintOutput.h"
#include "logstore/TextCodec.h"
#include "logstore/TextPieces.h"

#include <QProcess>
#include <QTest>

#include <atomic>
#include <cstdio>
#include <memory>

#include <signal.h> // kill(): the follow test ends the program as a terminal would

namespace {

QByteArray Utf16Le(const QString& strText)
{
    return QByteArray("\xFF\xFE") + QByteArray(reinterpret_cast<const char*>(strText.utf16()), strText.size() * 2);
}

QByteArray GutterNumber(int nLine)
{
    return QString::number(nLine + 1).rightJustified(7).toUtf8() + '\t';
}

// The rows of the view, as the printer is to write them.
QByteArray ViewRows(const CLogView& view, bool bNumbers)
{
    QByteArray rows;
    for (int nRow = 0; nRow < view.GetRowCount(); ++nRow) {
        const int nLine = view.RowToLine(nRow);
        rows += (bNumbers ? GutterNumber(nLine) : QByteArray()) + view.LineText(nLine).toUtf8() + '\n';
    }
    return rows;
}

// A printer writing to a temporary file, read back whole.
struct SPrinter
{
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> pStream{std::tmpfile(), std::fclose};
    CPrintOutput output{pStream.get()};
    std::atomic_bool bStop = false;
    CLogPrinter printer;

    SPrinter(const QString& strFilter, int nPos, bool bNumbers)
        : printer(output, strFilter, nPos, bNumbers, bStop)
    {
    }

    QByteArray Printed()
    {
        output.Flush();
        const long nEnd = std::ftell(pStream.get());
        QByteArray bytes(nEnd, Qt::Uninitialized);
        std::rewind(pStream.get());
        bytes.truncate(qsizetype(std::fread(bytes.data(), 1, std::size_t(nEnd), pStream.get())));
        std::fseek(pStream.get(), 0, SEEK_END);
        return bytes;
    }
};

struct SRun
{
    int nStatus = -1;
    QByteArray out;
    QByteArray err;
};

// The program as a user runs it, without a display.
QProcessEnvironment NoDisplay()
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        env.remove(QString::fromLatin1(name));
    return env;
}

SRun RunProgram(const QStringList& args)
{
    QProcess process;
    process.setProcessEnvironment(NoDisplay());
    process.start(QStringLiteral(TARNWELL_BINARY), args);
    SRun run;
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit)
        return run;
    run.nStatus = process.exitCode();
    run.out = process.readAllStandardOutput();
    run.err = process.readAllStandardError();
    return run;
}

} // namespace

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
    void followWithWriter_data();
    void followWithWriter();
    void closedPipeEndsQuietly();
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
    const QByteArray noEntries = "hello\n  target\n2021-01-01 x\n target\n";
    const QByteArray mixed = "2021-01-01 a\tb target\r\n"
                             "\tcont \xC3\xA9\r\n"
                             "2021-01-02 \xFF bad target\n"
                             "  \t tab\n"
                             "2021-01-03 none\n";
    const QByteArray longLine = "2021-01-01 " + QByteArray(3 << 20, 'a') + " target\n  cont\n2021-01-02 no\n";
    QTest::newRow("no filter") << kThreeEntriesLog << QString() << -1 << false;
    QTest::newRow("continuation line brings its entry") << kThreeEntriesLog << "target" << -1 << false;
    QTest::newRow("line numbers") << kThreeEntriesLog << "target" << -1 << true;
    QTest::newRow("position on a first line") << kThreeEntriesLog << "target" << 11 << true;
    QTest::newRow("another position") << kThreeEntriesLog << "target" << 15 << false;
    QTest::newRow("a continuation line's column does not count") << kThreeEntriesLog << "target" << 2 << false;
    QTest::newRow("nothing passes") << kThreeEntriesLog << "absent" << -1 << false;
    QTest::newRow("without entry format") << noEntries << "target" << -1 << false;
    QTest::newRow("without entry format, position") << noEntries << "target" << 1 << true;
    QTest::newRow("CR LF, TABs, invalid bytes") << mixed << "target" << -1 << false;
    QTest::newRow("text across an expanded TAB") << mixed << "a    b" << -1 << false;
    QTest::newRow("non-ASCII text") << mixed << QString::fromUtf8("cont \xC3\xA9") << -1 << true;
    QTest::newRow("byte-order mark") << QByteArray("\xEF\xBB\xBF" "2021-01-01 bom target\n  more\n") << "bom"
                                     << 11 << false;
    QTest::newRow("UTF-16") << Utf16Le(QStringLiteral("2021-01-01 x\n  y\n2021-01-02 z target\n  \tw\n")) << "target"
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
    QVERIFY(fixture.view.LoadLog(strPath));
    if (!text.isEmpty()) {
        fixture.host.m_strFilter = text;
        fixture.host.m_nFilterPos = pos;
        fixture.view.ApplyFilter(pos);
    }
    SPrinter printer(text, pos, numbers);
    QCOMPARE(printer.printer.PrintFile(strPath), CLogPrinter::EResult::Printed);
    const QByteArray expected = ViewRows(fixture.view, numbers);
    QCOMPARE(printer.Printed(), expected);
    QCOMPARE(printer.printer.HasPrinted(), !expected.isEmpty());
}

void TestLogPrinter::appendedLikeTheView_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("pos");
    QTest::addColumn<QByteArrayList>("appends");
    const QByteArray bringsEntry = "2021-01-05 other\n  cont\n  has target\n  after\n2021-01-06 no\n";
    QTest::newRow("continuation line brings its entry") << "target" << -1 << QByteArrayList{bringsEntry};
    QTest::newRow("at a position it does not") << "target" << 11 << QByteArrayList{bringsEntry};
    QTest::newRow("kept last entry goes on") << "target" << -1 << QByteArrayList{"  more of it\n", "  and more\n"};
    QTest::newRow("half lines across polls")
        << "target" << -1 << QByteArrayList{"2021-01-05 tar", "get\n  co", "nt\n2021-01-06 x\n  tar", "get\n"};
    QTest::newRow("text at the position") << "target" << 11 << QByteArrayList{"2021-01-05 target\n  c\n"};
    QTest::newRow("no filter") << QString() << -1 << QByteArrayList{bringsEntry, "2021-01-07 z\n"};
}

void TestLogPrinter::appendedLikeTheView()
{
    QFETCH(QString, text);
    QFETCH(int, pos);
    QFETCH(QByteArrayList, appends);
    const QString strPath = m_files.Write(QStringLiteral("append.log"), kThreeEntriesLog);
    SViewFixture fixture;
    CLogView& view = fixture.view;
    QVERIFY(view.LoadLog(strPath));
    if (!text.isEmpty()) {
        fixture.host.m_strFilter = text;
        fixture.host.m_nFilterPos = pos;
        view.ApplyFilter(pos);
    }
    SPrinter printer(text, pos, true);
    QCOMPARE(printer.printer.PrintFile(strPath), CLogPrinter::EResult::Printed);
    for (const QByteArray& bytes : appends) {
        m_files.Append(strPath, bytes);
        view.OnTimer();
        printer.printer.PrintAppended();
        QCOMPARE(printer.Printed(), ViewRows(view, true));
    }
}

void TestLogPrinter::commandLine_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("out");
    QTest::addColumn<QByteArray>("err");
    const QString strLog = m_files.Write(QStringLiteral("cmd.log"), kThreeEntriesLog);
    const QString strMissing = m_files.Path(QStringLiteral("missing.log"));
    const QString strHalf = m_files.Write(QStringLiteral("half.log"), "2021-01-01 no line end");
    const QString strEmpty = m_files.Write(QStringLiteral("empty.log"), "");
    const QString print = QStringLiteral("--print");
    const QString filter = QStringLiteral("--filter");
    const QString position = QStringLiteral("--position");
    const QByteArray usage = "Usage: tarnwell --print";
    QTest::newRow("lines printed") << QStringList{print, filter, "two", strLog} << 0
                                   << QByteArray("2021-01-02 two target\n") << QByteArray();
    QTest::newRow("numbered as the gutter")
        << QStringList{print, "--line-numbers", filter, "first", strLog} << 0
        << QByteArray("      7\t2021-01-04 target first\n") << QByteArray();
    QTest::newRow("position") << QStringList{print, filter, "target", position, "16", strLog} << 0
                              << QByteArray("2021-01-02 two target\n") << QByteArray();
    QTest::newRow("nothing printed") << QStringList{print, filter, "absent", strLog} << 1 << QByteArray()
                                     << QByteArray();
    QTest::newRow("file cannot be opened")
        << QStringList{print, strMissing} << 2 << QByteArray()
        << ("Impossible d'ouvrir le fichier : " + strMissing.toUtf8() + '\n');
    QTest::newRow("no complete line") << QStringList{print, strHalf} << 2 << QByteArray()
                                      << ("Fichier au mauvais format : " + strHalf.toUtf8() + '\n');
    QTest::newRow("empty file") << QStringList{print, strEmpty} << 2 << QByteArray()
                                << ("Fichier au mauvais format : " + strEmpty.toUtf8() + '\n');
    QTest::newRow("unknown option") << QStringList{print, "--bogus", strLog} << 2 << QByteArray() << usage;
    QTest::newRow("no file") << QStringList{print} << 2 << QByteArray() << usage;
    QTest::newRow("position without filter") << QStringList{print, position, "3", strLog} << 2 << QByteArray()
                                             << usage;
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
    if (err.startsWith("Usage"))
        QVERIFY2(run.err.contains(err), run.err.constData());
    else
        QCOMPARE(run.err, err);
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
    QProcess process;
    process.setProcessEnvironment(NoDisplay());
    process.start(QStringLiteral(TARNWELL_BINARY),
                  {QStringLiteral("--print"), QStringLiteral("--follow"), QStringLiteral("--filter"),
                   QStringLiteral("target"), strPath});
    QVERIFY(process.waitForStarted());
    // QTRY's waits let the process object read both pipes.
    QByteArray out;
    QByteArray err;
    const auto readOut = [&] { return out += process.readAllStandardOutput(); };
    const auto readErr = [&] { return err += process.readAllStandardError(); };
    const QByteArray first = "2021-01-01 one\n  x\n  target here\n2021-01-02 two target\n2021-01-04 target first\n";
    QTRY_COMPARE(readOut(), first);

    m_files.Append(strPath, "  kept with its entry\n2021-01-05 other\n  cont\n");
    const QByteArray kept = first + "  kept with its entry\n";
    QTRY_COMPARE(readOut(), kept);
    m_files.Append(strPath, "  has target\n");
    const QByteArray brought = kept + "2021-01-05 other\n  cont\n  has target\n";
    QTRY_COMPARE(readOut(), brought);

    m_files.Write(QStringLiteral("follow.log"), "2021-02-01 target again\n");
    const QByteArray reread = brought + "2021-02-01 target again\n";
    QTRY_COMPARE(readOut(), reread);
    QTRY_COMPARE(readErr(), QByteArray("Fichier réinitialisé.\n"));

    ::kill(pid_t(process.processId()), signal);
    QVERIFY(process.waitForFinished(5000));
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), 0);
    QCOMPARE(readOut(), reread);
    QCOMPARE(readErr(), QByteArray("Fichier réinitialisé.\n"));
}

// The pipe closes long before the log is written whole.
void TestLogPrinter::closedPipeEndsQuietly()
{
    QByteArray bytes;
    for (int i = 0; i < 200000; ++i)
        bytes += "2021-03-14 10:00:00 line " + QByteArray::number(i) + '\n';
    const QString strPath = m_files.Write(QStringLiteral("big.log"), bytes);
    QProcess shell;
    shell.setProcessEnvironment(NoDisplay());
    const QString strScript = QStringLiteral("set -o pipefail; \"$0\" --print \"$1\" | head -1");
    shell.start(QStringLiteral("bash"), {QStringLiteral("-c"), strScript, QStringLiteral(TARNWELL_BINARY), strPath});
    QVERIFY(shell.waitForFinished(60000));
    QCOMPARE(shell.readAllStandardError(), QByteArray());
    QCOMPARE(shell.readAllStandardOutput(), QByteArray("2021-03-14 10:00:00 line 0\n"));
    QCOMPARE(shell.exitCode(), 0);
}

void TestLogPrinter::longLinePrintedInPieces_data()
{
    QTest::addColumn<QString>("unit");  // repeated to past 4 MiB
    QTest::addColumn<bool>("utf16");
    QTest::addColumn<QByteArray>("lineEnd");
    QTest::newRow("one non-ASCII character") << "words and more words " << false << QByteArray("\n");
    QTest::newRow("two-byte characters, CR LF") << "\u00e9" << false << QByteArray("\r\n");
    QTest::newRow("three bytes and a tab") << "\u2192\tx" << false << QByteArray("\n");
    QTest::newRow("surrogate pairs") << "\U0001F600ab" << false << QByteArray("\n");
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
    while (strLine.size() < (4 << 20) + 7)
        strLine += unit;
    const QString strLog = "2021-01-01 short\n" + strLine + " end" + QString::fromLatin1(lineEnd) + "  next\n";
    const QByteArray bytes = utf16 ? Utf16Le(strLog) : strLog.toUtf8();
    SPrinter printer(QString(), -1, false);
    QCOMPARE(printer.printer.PrintFile(m_files.Write(QStringLiteral("long.log"), bytes)),
             CLogPrinter::EResult::Printed);
    QVERIFY(printer.printer.m_pFile->LargestRead() <= CTextPieces::kPieceBytes + 4);
    const QByteArray lineBytes = utf16 ? Utf16Le(strLine + " end").sliced(2) : (strLine + " end").toUtf8();
    const EEncoding encoding = utf16 ? EEncoding::Utf16LE : EEncoding::Utf8;
    const QByteArray whole = TextCodec::Decode(encoding, lineBytes).toUtf8();
    QCOMPARE(printer.Printed(), "2021-01-01 short\n" + whole + "\n  next\n");
}

void TestLogPrinter::loneSurrogatesPrintAsReplacement_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("printed");
    const QChar high(0xD83D);
    const QChar low(0xDE00);
    QTest::newRow("high alone") << QString("a") + high + "b" << QByteArray("a\xEF\xBF\xBD" "b");
    QTest::newRow("low alone") << QString("a") + low + "b" << QByteArray("a\xEF\xBF\xBD" "b");
    QTest::newRow("high at the line's end") << QString("a") + high << QByteArray("a\xEF\xBF\xBD");
    QTest::newRow("low before high") << QString("a") + low + high + "b" << QByteArray("a\xEF\xBF\xBD\xEF\xBF\xBD" "b");
    QTest::newRow("a pair stays") << QString("a") + high + low << QByteArray("a\xF0\x9F\x98\x80");
}

// What is printed for a UTF-16 line is what the filter finds, as in the view.
void TestLogPrinter::loneSurrogatesPrintAsReplacement()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, printed);
    const QString strPath = m_files.Write(QStringLiteral("utf16.log"), Utf16Le("2021-01-01 " + text + "\n"));
    SViewFixture fixture;
    QVERIFY(fixture.view.LoadLog(strPath));
    QCOMPARE(fixture.view.LineText(0), "2021-01-01 " + QString::fromUtf8(printed));
    for (const QString& strFilter : {QString(), QString::fromUtf8(printed)}) {
        SPrinter printer(strFilter, -1, false);
        QCOMPARE(printer.printer.PrintFile(strPath), CLogPrinter::EResult::Printed);
        QCOMPARE(printer.Printed(), "2021-01-01 " + printed + "\n");
    }
}

QTEST_MAIN(TestLogPrinter)
#include "tst_LogPrinter.moc"
