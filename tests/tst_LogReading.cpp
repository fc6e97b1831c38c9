// SPDX-License-Identifier: MIT
#include "ReferenceLog.h"
#include "StoreCheck.h"
#include "TestFiles.h"
#include "Utf16.h"
#include "logstore/LogStore.h"
#include "logstore/ReadAhead.h"
#include "res/DefaultEntryRule.h"

#include <QFile>
#include <QRandomGenerator>
#include <QTest>

#include <functional>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Reads the file in as many passes as there are pieces, appending one piece
// before each pass, as a writing program would between two ticks.
void ReadInPieces(CLogStore& store, const CTestFiles& files, const QString& strPath, const QList<QByteArray>& pieces)
{
    // The file starts empty, so opening it finds no bytes and the content arrives through the
    // passes below, one pass for each piece.
    files.Write(QFileInfo(strPath).fileName(), QByteArray());
    QVERIFY(store.OpenFile(strPath));
    for (const QByteArray& piece : pieces) {
        files.Append(strPath, piece);
        store.ReadAvailable();
        // A pass that took the growing file for a reset would close the store. QVERIFY returns
        // from this helper alone, so the caller carries on after a failure unless it asks
        // QTest::currentTestFailed().
        QVERIFY(store.IsOpen());
    }
}

// Joined again, the pieces give back the input exactly. nMaxPiece must be at least 1, and empty
// input gives an empty list.
QList<QByteArray> CutRandomly(const QByteArray& bytes, QRandomGenerator& random, int nMaxPiece)
{
    QList<QByteArray> pieces;
    for (qsizetype i = 0; i < bytes.size();) {
        // bounded(n) yields 0 to n - 1, so a piece has 1 to nMaxPiece bytes and the loop moves on
        // each time. With nMaxPiece 1 each byte is its own piece. The last piece may come out
        // shorter, since mid() stops at the end of the data.
        const qsizetype n = 1 + random.bounded(nMaxPiece);
        pieces.append(bytes.mid(i, n));
        i += n;
    }
    return pieces;
}

// The log depends only on the state of the generator passed in, so the same seed and line count
// give the same bytes and a failing row can be run again.
QByteArray RandomLog(QRandomGenerator& random, int nLines)
{
    // The lines mix entry starts, near misses of the date, session markers, valid and broken
    // UTF-8, and carriage returns. Those ending in CR put one or more extra CRs before the line
    // end added below.
    static const QList<QByteArray> kLines = {
        "2021-03-14 10:00:00 start", "  at step 1", "\tat tabbed", "=== Log opened UTC 2021-03-14",
        "x === Log closed. y", "2021/03/14 slashes", "9999-99-99", "2021-03-1", "caf\xC3\xA9 cr\xC3\xA8me",
        "bad \xFF\xFE bytes", "nul\x00inside", "cut \xE2\x82", "", "emoji \xF0\x9F\x98\x80 here", "a\rb",
        "2021-03-14\t tab after date", "\xE6\x97\xA5\xE6\x9C\xAC-03-14 wide", "cr\r", "x\r\r",
    };
    QByteArray bytes;
    // About half of the logs open with a dated line. The others open with whatever is drawn, which
    // may be a plain line, and the first line decides whether dates start entries in that file.
    if (random.bounded(2))
        bytes += "2021-03-14 09:59:59 first\n";
    for (int i = 0; i < nLines; ++i) {
        bytes += kLines[random.bounded(int(kLines.size()))];
        // About one line in four ends in CR LF, so both line ends occur within the same log.
        bytes += random.bounded(4) == 0 ? "\r\n" : "\n";
    }
    // The tail has no line feed, so it must stay in the store's line buffer and not count as a
    // line.
    return bytes + "2021-03-14 unfinished";
}

// The generations differ in one digit of the time, so equal line counts give equal sizes as long
// as nGeneration is a single digit. Five lines of 27 bytes make 135 bytes in each generation. Zero
// lines give an empty file.
QByteArray Generation(int nGeneration, int nLines)
{
    QByteArray bytes;
    for (int i = 0; i < nLines; ++i)
        bytes += "2021-03-14 10:00:0" + QByteArray::number(nGeneration) + " line " + QByteArray::number(i) + '\n';
    return bytes;
}

} // namespace

// Qt Test runs the private slots in the order declared, and a slot named with _data fills the rows
// for the test of the same name, which then runs once per row. Most tests build a file, let a
// CLogStore read it, and compare the result with hand-written values, with the reference model, or
// with both.
class TestLogReading : public QObject
{
    Q_OBJECT

private slots:
    void entryRules_data();
    void entryRules();
    void decoding_data();
    void decoding();
    void anyCuttingGivesTheSameLines_data();
    void anyCuttingGivesTheSameLines();
    void oddBytesAtEveryPlaceInAWord_data();
    void oddBytesAtEveryPlaceInAWord();
    void readAheadGivesTheSameLines_data();
    void readAheadGivesTheSameLines();
    void markerAndTemplateCutBetweenPasses();
    void unfinishedLineWaitsForItsLineFeed();
    void veryLongLinesAreStoredWhole();
    void slicesOfLongLines_data();
    void slicesOfLongLines();
    void utf16Files_data();
    void utf16Files();
    void unopenablePaths_data();
    void unopenablePaths();
    void unreadableFile();
    void resetDetection_data();
    void resetDetection();
    void readsPastFourGiB();
    void changesDuringTheFirstRead_data();
    void changesDuringTheFirstRead();
    void generatedFileReadOnce_data();
    void generatedFileReadOnce();
    void deletedWhileRead();

private:
    // Shared by the tests and their rows: writing a name again replaces what an earlier row left
    // there.
    CTestFiles m_files;
};

// Each row: the file, then per stored line "entry start/position".
void TestLogReading::entryRules_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("shape");
    QTest::newRow("continuation joins its entry")
        << QByteArray("2021-03-14 10:00:00 start\n  at step 1\n2021-03-14 10:00:01 next\n") << "0/0 0/1 2/0";
    // The first line has no date, so dates mean nothing in this file: the dated and the indented
    // line each become an entry of their own.
    QTest::newRow("no entry format after a plain first line")
        << QByteArray("hello\n2021-03-14 x\n  indented\n") << "0/0 1/0 2/0";
    QTest::newRow("session markers start entries")
        << QByteArray("=== Log opened UTC 2021-03-14\nmore\nx === Log closed. y\nafter\n") << "0/0 0/1 2/0 2/1";
    // Wrong separators, a one-digit month and a date cut one digit short do not match. 9999-99-99
    // does, because the shape of the digits counts and not whether the day exists.
    QTest::newRow("near misses of the template continue")
        << QByteArray("2021-03-14 a\n2021/03/14 b\n2021-3-14 c\n2021-03-1\n9999-99-99\n") << "0/0 0/1 0/2 0/3 4/0";
    QTest::newRow("markers are case-sensitive")
        << QByteArray("2021-03-14 a\n=== log opened utc\n") << "0/0 0/1";
    QTest::newRow("tab inside the template breaks it")
        << QByteArray("2021-03-14 a\n2021\t-03-14\n") << "0/0 0/1";
    // The date must stand at the very start of the line, so a leading tab makes a continuation. A
    // line holding nothing but a tab continues the entry too.
    QTest::newRow("tab before the template continues")
        << QByteArray("2021-03-14 a\n\t2021-03-14 b\n\t\n2021-03-14 c\n") << "0/0 0/1 0/2 3/0";
}

void TestLogReading::entryRules()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, shape);
    CLogStore store(DefaultEntryRule());
    QVERIFY(store.OpenFile(m_files.Write(QStringLiteral("rules.log"), bytes)));
    // The status converts to true while a pass still finds something to read; the loop ends at the
    // first pass that does not.
    while (store.ReadAvailable()) {
    }
    QStringList actual;
    for (int i = 0; i < store.LineCount(); ++i) {
        const CLine line = store.Line(i);
        actual << QStringLiteral("%1/%2").arg(line.m_nEntryStart).arg(line.m_nPosInEntry);
    }
    // The shape is written by hand, so a mistake that the store and the reference model had in
    // common would still show here.
    QCOMPARE(actual.join(u' '), shape);
    VERIFY_AS_REFERENCE(store, BuildReferenceLog(bytes));
}

void TestLogReading::decoding_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("firstText");
    QTest::addColumn<int>("maxLineLen");
    // A tab becomes four spaces whatever its column, not a jump to the next tab stop: 1 + 4 + 1
    // gives a length of 6.
    QTest::newRow("tab is four spaces") << QByteArray("a\tb\n") << "a    b" << 6;
    QTest::newRow("500 tabs") << QByteArray(500, '\t') + '\n' << QString(2000, u' ') << 2000;
    QTest::newRow("CR LF ends a line") << QByteArray("abc\r\ndef\r\n") << "abc" << 3;
    // A CR belongs to the line end only directly before a line feed. Elsewhere it stays in the
    // text and counts as one unit.
    QTest::newRow("lone CR is kept") << QByteArray("a\rb\n") << "a\rb" << 3;
    QTest::newRow("UTF-8 BOM is not text") << QByteArray("\xEF\xBB\xBFhello\n") << "hello" << 5;
    // Each bad byte becomes one replacement character: 3 + 2 + 10 units make 15. The byte C3
    // announces a second byte, but the space after it must not be swallowed.
    QTest::newRow("invalid UTF-8 keeps what follows")
        << QByteArray("ok \xFF\xC3 then more\n") << QStringLiteral("ok \uFFFD\uFFFD then more") << 15;
    // The size is passed because the constructor would otherwise stop at the NUL: 6 + 1 + 5 + 1
    // bytes are 13, and without the line feed 12 units remain.
    QTest::newRow("NUL is kept with the rest")
        << QByteArray("before\0after\n", 13) << QStringLiteral("before") + QChar(0) + QStringLiteral("after") << 12;
    // Lengths are counted in UTF-16 units, so the four-byte character gives 2 and the exclamation
    // mark 1.
    QTest::newRow("surrogate pair counts two units")
        << QByteArray("\xF0\x9F\x98\x80!\n") << QStringLiteral("\U0001F600!") << 3;
}

void TestLogReading::decoding()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, firstText);
    QFETCH(int, maxLineLen);
    CLogStore store(DefaultEntryRule());
    QVERIFY(store.OpenFile(m_files.Write(QStringLiteral("decode.log"), bytes)));
    QVERIFY(store.ReadAvailable());
    QCOMPARE(store.LineText(0), firstText);
    QCOMPARE(store.MaxLineLen(), maxLineLen);
    VERIFY_AS_REFERENCE(store, BuildReferenceLog(bytes));
}

void TestLogReading::anyCuttingGivesTheSameLines_data()
{
    QTest::addColumn<int>("seed");
    QTest::addColumn<int>("maxPiece");  // 0: the whole file at once
    QTest::newRow("byte by byte") << 1 << 1;
    // Seeds 2 to 7 give largest pieces of 25 to 80 bytes, so that cuts fall both within lines and
    // some lines apart.
    for (int seed = 2; seed < 8; ++seed)
        QTest::newRow(qPrintable(QStringLiteral("random pieces, seed %1").arg(seed))) << seed << 3 + seed * 11;
    QTest::newRow("one piece") << 9 << 0;
}

// The store is compared with a plain model on generated logs cut into
// random passes: a line, a CR LF pair, a UTF-8 sequence or a marker cut by
// a pass must come out as if it had arrived whole.
void TestLogReading::anyCuttingGivesTheSameLines()
{
    QFETCH(int, seed);
    QFETCH(int, maxPiece);
    // One generator makes the log and then the cuts, so the seed in the row name fixes the whole
    // case.
    QRandomGenerator random{quint32(seed)};
    // Reading byte by byte costs one pass per byte, hence the shorter log for that row.
    const QByteArray bytes = RandomLog(random, maxPiece == 1 ? 60 : 400);
    const QList<QByteArray> pieces = maxPiece == 0 ? QList<QByteArray>{bytes} : CutRandomly(bytes, random, maxPiece);
    CLogStore store(DefaultEntryRule());
    const QString strPath = m_files.Path(QStringLiteral("cut.log"));
    ReadInPieces(store, m_files, strPath, pieces);
    VERIFY_AS_REFERENCE(store, BuildReferenceLog(bytes));
    // The 21 bytes after the last line feed must be waiting in the buffer, however many passes
    // they came in.
    QCOMPARE(store.LineBufLen(), qint64(QByteArray("2021-03-14 unfinished").size()));
}

void TestLogReading::oddBytesAtEveryPlaceInAWord_data()
{
    QTest::addColumn<QByteArray>("odd");
    QTest::addColumn<int>("nAfter");      // printable bytes between it and the line end
    QTest::addColumn<int>("nLineBytes");  // prime to 64: the odd byte moves by one a line
    // A line of 65 bytes is one more than a word, so the place moves forward by one per line; 191
    // is one less than three words, so it moves back by one.
    QTest::newRow("CR LF") << QByteArray("\r") << 0 << 65;
    QTest::newRow("CR LF, lines of three words") << QByteArray("\r") << 0 << 191;
    QTest::newRow("lone CR") << QByteArray("\r") << 3 << 65;
    QTest::newRow("tab") << QByteArray("\t") << 3 << 65;
    QTest::newRow("tab, lines of three words") << QByteArray("\t") << 70 << 191;
    QTest::newRow("DEL") << QByteArray("\x7F") << 3 << 65;
    QTest::newRow("DEL at the line end") << QByteArray("\x7F") << 0 << 65;
    QTest::newRow("NUL") << QByteArray(1, '\0') << 3 << 65;
    QTest::newRow("two-byte character") << QByteArray("\xC3\xA9") << 3 << 65;
    QTest::newRow("two-byte character at the line end") << QByteArray("\xC3\xA9") << 0 << 65;
    QTest::newRow("invalid byte, lines of three words") << QByteArray("\xFF") << 100 << 191;
}

// Each line holds one byte other than printable ASCII, at a place that
// moves through every byte of a 64-byte word from line to line: how a line
// is told plain, its length and its end must not hang on where words end.
void TestLogReading::oddBytesAtEveryPlaceInAWord()
{
    QFETCH(QByteArray, odd);
    QFETCH(int, nAfter);
    QFETCH(int, nLineBytes);
    // The filler makes the line exactly nLineBytes long, line feed included. For a two-byte
    // character with 3 bytes after it, that is 65 - 2 - 3 - 1 = 59.
    const QByteArray before(nLineBytes - odd.size() - nAfter - 1, 'x');
    const QByteArray line = before + odd + QByteArray(nAfter, 'y') + '\n';
    // This line has 26 bytes. In the first CR LF row the CR of line i of the loop is thus at byte
    // 26 + 65 * i + 63, which is place 25 in its word for i = 0, 26 for i = 1, and so on.
    QByteArray bytes = "2021-03-14 10:00:00 first\n";
    // At one step per line, 130 lines go through the 64 places twice. In every third line a
    // 20-byte time stamp replaces 20 filler bytes, so entries start among the continuations while
    // the lengths stay the same.
    for (int i = 0; i < 130; ++i)
        bytes += (i % 3 == 0 ? "2021-03-14 10:00:01 " + line.mid(20) : line);
    CLogStore store(DefaultEntryRule());
    ReadInPieces(store, m_files, m_files.Path(QStringLiteral("odd.log")), {bytes});
    VERIFY_AS_REFERENCE(store, BuildReferenceLog(bytes));
}

void TestLogReading::readAheadGivesTheSameLines_data()
{
    QTest::addColumn<qint64>("nBytes");   // when the read starts
    QTest::addColumn<qint64>("nGrowBy");  // appended after the first pass
    // Being qint64, it makes the sums below qint64 as well; Qt Test requires row values of exactly
    // the column's type.
    constexpr qint64 kMiB = 1 << 20;
    QTest::newRow("just past where reading ahead starts") << 4 * CReadAhead::kBlock + 77 << qint64(0);
    QTest::newRow("ends where a block does") << 12 * CReadAhead::kBlock << qint64(0);
    QTest::newRow("more than one pass") << 35 * kMiB + 5 << qint64(0);
    QTest::newRow("grows while read") << 5 * kMiB << 3 * kMiB + 11;
}

// A long stretch is read ahead on another thread in blocks: the lines must
// come out the same wherever blocks and passes end.
void TestLogReading::readAheadGivesTheSameLines()
{
    QFETCH(qint64, nBytes);
    QFETCH(qint64, nGrowBy);
    QRandomGenerator random{7};
    // The added line feed completes the unfinished tail, so repeated copies join at a line
    // boundary.
    const QByteArray sample = RandomLog(random, 400) + '\n';
    QByteArray bytes;
    while (bytes.size() < nBytes + nGrowBy)
        bytes += sample;
    // The cut comes wherever the byte count says, so the file may end inside a line or even a
    // character.
    bytes.truncate(nBytes + nGrowBy);
    const QString strPath = m_files.Write(QStringLiteral("ahead.log"), bytes.left(nBytes));
    CLogStore store(DefaultEntryRule());
    QVERIFY(store.OpenFile(strPath));
    int nPasses = 0;
    // ReadWhole calls this between passes. Counting the calls makes the file grow once; appending
    // at each call would store bytes that the reference does not have.
    const auto grow = [&] {
        if (++nPasses == 1 && nGrowBy > 0)
            m_files.Append(strPath, bytes.mid(nBytes));
    };
    QCOMPARE(store.ReadWhole(grow), CLogStore::EWholeRead::Read);
    // The offset covers the bytes taken from the file, those of an unfinished last line included.
    QCOMPARE(store.ReadOffset(), bytes.size());
    VERIFY_AS_REFERENCE(store, BuildReferenceLog(bytes));
}

void TestLogReading::markerAndTemplateCutBetweenPasses()
{
    const QByteArray bytes = "plain first? no: 2021-03-14 a\n"
                             "cont\n"
                             "xx === Log opened UTC yy\n"
                             "2021-03-14 b\n"
                             "caf\xC3\xA9 \xE2\x86\x92 === Log closed.\n";
    // Starting at 1 and ending before the size keeps both pieces non-empty. The cuts pass through
    // dates, markers, line ends and the inside of two- and three-byte characters.
    for (qsizetype cut = 1; cut < bytes.size(); ++cut) {
        CLogStore store(DefaultEntryRule());
        ReadInPieces(store, m_files, m_files.Path(QStringLiteral("marker.log")), {bytes.left(cut), bytes.mid(cut)});
        // A failed check inside ReadInPieces ends just that helper, so the failure is picked up
        // here and the cut that caused it is named.
        if (QTest::currentTestFailed())
            QFAIL(qPrintable(QStringLiteral("cut at byte %1").arg(cut)));
        const QString strDifference = CompareWithReference(store, BuildReferenceLog(bytes));
        QVERIFY2(strDifference.isEmpty(), qPrintable(QStringLiteral("cut at byte %1: %2").arg(cut).arg(strDifference)));
    }
}

void TestLogReading::unfinishedLineWaitsForItsLineFeed()
{
    CLogStore store(DefaultEntryRule());
    const QString strPath = m_files.Write(QStringLiteral("partial.log"), "2021-03-14 done\n2021-03-14 half");
    QVERIFY(store.OpenFile(strPath));
    QVERIFY(store.ReadAvailable());
    // Nothing was added since the last pass, so the half line alone does not count as something
    // read.
    QVERIFY(!store.ReadAvailable());
    QCOMPARE(store.LineCount(), 1);
    QCOMPARE(store.LineBufLen(), qint64(15));
    m_files.Append(strPath, " and the rest\r");
    // The pass reports success because it took in bytes, although no line was completed.
    QVERIFY(store.ReadAvailable());
    QCOMPARE(store.LineCount(), 1);
    // The CR came in an earlier pass than its line feed; the two must still be joined into one
    // line end, with no CR left in the text.
    m_files.Append(strPath, "\n");
    QVERIFY(store.ReadAvailable());
    QCOMPARE(store.LineCount(), 2);
    QCOMPARE(store.LineText(1), QStringLiteral("2021-03-14 half and the rest"));
    QCOMPARE(store.LineBufLen(), qint64(0));
}

void TestLogReading::veryLongLinesAreStoredWhole()
{
    QByteArray big(10 * 1024 * 1024, 'x');
    // The tab at index 0 makes the big line a continuation of the first. There are 2559 tabs, each
    // adding three units, and the broken byte becomes one unit, so 10485760 bytes decode to
    // 10493437 units.
    for (qsizetype i = 0; i < big.size(); i += 4099)
        big[i] = '\t';
    big[big.size() / 2] = '\xC3';  // a cut sequence far inside the line
    const QByteArray bytes = "2021-03-14 first\n" + big + "\n2021-03-14 last\n";
    CLogStore store(DefaultEntryRule());
    QVERIFY(store.OpenFile(m_files.Write(QStringLiteral("long.log"), bytes)));
    while (store.ReadAvailable()) {
    }
    QCOMPARE(store.LineCount(), 3);
    const QString expected = BuildReferenceLog(bytes).lines[1].strText;
    // Comparing sizes first reports a wrong length as two numbers, before the texts of some ten
    // million units are compared.
    QCOMPARE(store.LineText(1).size(), expected.size());
    QVERIFY(store.LineText(1) == expected);
    QCOMPARE(store.MaxLineLen(), int(expected.size()));
    QCOMPARE(store.Line(0).m_nContCount, 1);
    QCOMPARE(store.LineText(2), QStringLiteral("2021-03-14 last"));
}

void TestLogReading::slicesOfLongLines_data()
{
    QTest::addColumn<QByteArray>("unit");  // repeated to past 2 MiB
    QTest::newRow("two-byte characters") << QByteArray("\xC3\xA9");
    QTest::newRow("three bytes and a tab") << QByteArray("\xE2\x86\x92\tx");
    QTest::newRow("surrogate pairs and invalid bytes") << QByteArray("\xF0\x9F\x98\x80\xFF\xC3");
    QTest::newRow("byte-order marks inside") << QByteArray("ab\xEF\xBB\xBF");
    // An empty unit skips the repetition, leaving a line of 19 units; columns far past its end
    // must then give an empty slice.
    QTest::newRow("short line") << QByteArray();
}

// Long lines are decoded a piece at a time: any slice must be the slice of
// the whole decoded line.
void TestLogReading::slicesOfLongLines()
{
    QFETCH(QByteArray, unit);
    // The 11 bytes in front shift the repeated characters, so that those of two bytes start at odd
    // offsets within the line.
    QByteArray line = "2021-03-14 ";
    while (!unit.isEmpty() && line.size() < (2 << 20) + 100)
        line += unit;
    line += "caf\xC3\xA9 end";
    CLogStore store(DefaultEntryRule());
    QVERIFY(store.OpenFile(m_files.Write(QStringLiteral("slices.log"), "2021-03-14 a\n" + line + "\r\n")));
    while (store.ReadAvailable()) {
    }
    // Just the decoded text is taken from the model, so its other first line does not matter, and
    // its plain line feed must give the same text as the CR LF in the file.
    const QString whole = BuildReferenceLog("x\n" + line + "\n").lines[1].strText;
    QCOMPARE(store.LineTextLength(1), int(whole.size()));
    QCOMPARE(store.MaxLineLen(), int(whole.size()));
    // The columns lie near the start, in the middle, just below 2^20, across the end and past it.
    // In the surrogate row the middle column is 699088, the second half of a pair, and the slice
    // must begin there all the same.
    for (const qsizetype nCol : {qsizetype(0), qsizetype(5), whole.size() / 2 - 3, qsizetype(1 << 20) - 1,
                                 whole.size() - 10, whole.size() + 5}) {
        const CLogStore::STextSlice slice = store.LineTextSlice(1, int(nCol), 140);
        // The length is that of the whole line, not of the slice, even when the column lies past
        // the end.
        QCOMPARE(slice.nLength, qint64(whole.size()));
        QCOMPARE(slice.strText, whole.mid(nCol, 140));
    }
}

void TestLogReading::utf16Files_data()
{
    QTest::addColumn<bool>("bigEndian");
    QTest::newRow("little-endian") << false;
    QTest::newRow("big-endian") << true;
}

void TestLogReading::utf16Files()
{
    QFETCH(bool, bigEndian);
    const QString text = QStringLiteral("2021-03-14 d\u00e9but\r\n\tsuite \u65e5\n=== Log closed.\nfin");
    const QByteArray bytes = ToUtf16(text, bigEndian);
    CLogStore store(DefaultEntryRule());
    // Odd pieces cut units in half between passes.
    ReadInPieces(store, m_files, m_files.Path(QStringLiteral("utf16.log")), CutRandomly(bytes, *QRandomGenerator::global(), 5));
    // The last word has no line feed, so three lines are stored out of four.
    QCOMPARE(store.LineCount(), 3);
    QCOMPARE(store.LineText(0), QStringLiteral("2021-03-14 d\u00e9but"));
    QCOMPARE(store.LineText(1), QStringLiteral("    suite \u65e5"));
    QCOMPARE(store.Line(1).m_nPosInEntry, 1);
    QCOMPARE(store.Line(2).m_nPosInEntry, 0);
    // The dated line is longest with 16 units; the tab line has 4 + 7 = 11 and the marker 15.
    QCOMPARE(store.MaxLineLen(), 16);
}

void TestLogReading::unopenablePaths_data()
{
    QTest::addColumn<QString>("path");
    QTest::newRow("missing") << m_files.Path(QStringLiteral("missing.log"));
    // An empty name gives the directory that holds the test files.
    QTest::newRow("directory") << m_files.Path(QString());
    // A plain open of a FIFO for reading waits until a writer comes, so a store that did this
    // would hang the test instead of failing it.
    const QString fifo = m_files.Path(QStringLiteral("fifo.log"));
    ::mkfifo(QFile::encodeName(fifo).constData(), 0600);
    QTest::newRow("FIFO, that would block") << fifo;
    QTest::newRow("device") << QStringLiteral("/dev/zero");
    QTest::newRow("empty path") << QString();
}

void TestLogReading::unopenablePaths()
{
    QFETCH(QString, path);
    CLogStore store(DefaultEntryRule());
    // A file is opened and closed first, so that the checks below can tell that a failed open
    // leaves the earlier path in place and the store closed.
    const QString strPrevious = m_files.Write(QStringLiteral("previous.log"), "a\n");
    QVERIFY(store.OpenFile(strPrevious));
    store.Close();
    QVERIFY(!store.OpenFile(path));
    QVERIFY(!store.IsOpen());
    QCOMPARE(store.Path(), strPrevious);
    QVERIFY(!store.ReadAvailable());
}

void TestLogReading::unreadableFile()
{
    // The permissions set below do not hold root back, so the open would succeed and the test
    // would prove nothing.
    if (::geteuid() == 0)
        QSKIP("root reads files whatever their permissions");
    const QString strPath = m_files.Write(QStringLiteral("secret.log"), "2021-03-14 x\n");
    QFile::setPermissions(strPath, QFileDevice::WriteOwner);
    CLogStore store(DefaultEntryRule());
    QVERIFY(!store.OpenFile(strPath));
}

void TestLogReading::resetDetection_data()
{
    QTest::addColumn<QByteArray>("rewrite");
    QTest::addColumn<bool>("reset");
    QTest::newRow("shorter") << QByteArray("2021-03-14 a\n") << true;
    // Size alone cannot reveal this rewrite: both versions have 26 bytes, so the store has to
    // notice that the text differs.
    QTest::newRow("same size, other text") << QByteArray("2021-03-14 X\n2021-03-14 Y\n") << true;
    QTest::newRow("longer, other text") << QByteArray("2021-03-14 X\n2021-03-14 Y\n2021-03-14 Z\n") << true;
    // The first 26 of the 39 bytes are what was already read, so this is growth and one more line
    // is read.
    QTest::newRow("same text, appended") << QByteArray("2021-03-14 a\n2021-03-14 b\n2021-03-14 c\n") << false;
}

// The text is read back from the file when shown, so a file rewritten in
// place must count as reset even when it did not shrink.
void TestLogReading::resetDetection()
{
    QFETCH(QByteArray, rewrite);
    QFETCH(bool, reset);
    const QString strPath = m_files.Write(QStringLiteral("reset.log"), "2021-03-14 a\n2021-03-14 b\n");
    CLogStore store(DefaultEntryRule());
    QVERIFY(store.OpenFile(strPath));
    QVERIFY(store.ReadAvailable());
    m_files.Write(QStringLiteral("reset.log"), rewrite);
    const bool bRead = bool(store.ReadAvailable());
    // A reset closes the store and drops its lines and size but keeps the path, so the caller
    // still knows which file to open again.
    QCOMPARE(!store.IsOpen(), reset);
    if (reset) {
        QVERIFY(!bRead);
        QCOMPARE(store.LineCount(), 0);
        QCOMPARE(store.FileSize(), qint64(0));
        QCOMPARE(store.Path(), strPath);
    } else {
        QVERIFY(bRead);
        QCOMPARE(store.LineCount(), 3);
    }
}

void TestLogReading::readsPastFourGiB()
{
    const QString strPath = m_files.Path(QStringLiteral("sparse.log"));
    QFile file(strPath);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The shift is done in 64 bits because 4 << 30 does not fit an int. An offset cut to 32 bits
    // would be 12345, inside the hole, and would read zeros instead of the text.
    const qint64 nFar = (qint64(4) << 30) + 12345;
    // Seeking past the end and then writing leaves a hole, which on file systems with sparse files
    // takes almost no disk space.
    QVERIFY(file.seek(nFar));
    file.write("far away\n");
    file.close();
    QCOMPARE(CLogFile::SizeAtPath(strPath), nFar + 9);
    std::unique_ptr<CLogFile> logFile = CLogFile::Open(strPath);
    QVERIFY(logFile);
    char buffer[16] = {};
    // 16 bytes are asked for but 9 are left before the end, so a short count is the right answer
    // and not an error.
    QCOMPARE(logFile->ReadAt(nFar, buffer, sizeof buffer), qint64(9));
    QCOMPARE(QByteArray(buffer, 8), QByteArray("far away"));
}

void TestLogReading::changesDuringTheFirstRead_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<int>("lines");    // of each new generation
    QTest::addColumn<int>("changes");  // how many times the file changes
    // Five lines again make 135 bytes, so the size stays the same and just one digit per line
    // tells the versions apart.
    QTest::newRow("rewritten in place, same size") << "rewrite" << 5 << 1;
    QTest::newRow("truncated and rewritten shorter") << "rewrite" << 2 << 1;
    QTest::newRow("truncated, written again after the read") << "rewrite" << 0 << 1;
    QTest::newRow("replaced by rename") << "rename" << 3 << 1;
    QTest::newRow("changed at each of several reads") << "rewrite" << 4 << 3;
    // The limit is far above the number of fresh starts ReadWhole puts up with, so it gives up
    // before the changes run out.
    QTest::newRow("keeps changing") << "rewrite" << 5 << 1000;
}

// What the file holds once it stops changing is read, never "bad format":
// emptied, it is followed for its new lines.
void TestLogReading::changesDuringTheFirstRead()
{
    QFETCH(QString, how);
    QFETCH(int, lines);
    QFETCH(int, changes);
    const QString strPath = m_files.Write(QStringLiteral("changing.log"), Generation(0, 5));
    CLogStore store(DefaultEntryRule());
    int nChanges = 0;
    QByteArray now = Generation(0, 5);
    // Another program changes the file as soon as a read pass has stored it.
    const auto change = [&] {
        // Once the planned number of changes is made the file is left alone, which lets ReadWhole
        // finish.
        if (nChanges == changes)
            return;
        // The remainder keeps the generation at one digit and so the size constant; neighbouring
        // generations still differ, as 9 is followed by 0.
        now = Generation(++nChanges % 10, lines);
        if (how == QLatin1String("rename")) {
            const QString strNew = m_files.Write(QStringLiteral("next.log"), now);
            // QFile::rename does not replace an existing file, so the old one is removed first.
            // The path then names a new file while the store may still hold the removed one open.
            QFile::remove(strPath);
            QFile::rename(strNew, strPath);
        } else {
            m_files.Write(QStringLiteral("changing.log"), now);
        }
    };
    QVERIFY(store.OpenFile(strPath));
    const CLogStore::EWholeRead result = store.ReadWhole(change);
    // Stands for the row that keeps changing: the store must end closed and empty, not with lines
    // mixed from several versions.
    if (changes > 10) {
        QCOMPARE(result, CLogStore::EWholeRead::KeptChanging);
        QVERIFY(!store.IsOpen());
        QCOMPARE(store.LineCount(), 0);
        return;
    }
    QCOMPARE(result, CLogStore::EWholeRead::Read);
    QCOMPARE(nChanges, changes);
    VERIFY_AS_REFERENCE(store, BuildReferenceLog(now));
    QCOMPARE(store.StartedOver(), changes > 0);
    QVERIFY(!store.ReadAvailable());
    QVERIFY(store.IsOpen());
    const QByteArray written = Generation(9, 3);
    // The append goes to the file now at the path, so after the rename row it also shows that the
    // store follows the new file and not the removed one.
    m_files.Append(strPath, written);
    QCOMPARE(store.ReadAvailable().eKind, CLogStore::SReadStatus::EKind::Read);
    VERIFY_AS_REFERENCE(store, BuildReferenceLog(now + written));
}

void TestLogReading::generatedFileReadOnce_data()
{
    QTest::addColumn<QString>("path");
    QTest::newRow("figures that change at each read") << QStringLiteral("/proc/self/sched");
    QTest::newRow("memory figures") << QStringLiteral("/proc/meminfo");
}

// procfs files say they are empty and make their text anew at each read:
// what the whole read found is kept, never taken for a reset.
void TestLogReading::generatedFileReadOnce()
{
    QFETCH(QString, path);
    // procfs reports a size of 0 for these files; any other answer means there is nothing suitable
    // to read here.
    if (CLogFile::SizeAtPath(path) != 0)
        QSKIP("no procfs");
    CLogStore store(DefaultEntryRule());
    QVERIFY(store.OpenFile(path));
    QCOMPARE(store.ReadWhole(), CLogStore::EWholeRead::Read);
    const int nLines = store.LineCount();
    QVERIFY(nLines > 0);
    // The figures may differ at each poll, yet the store must go on answering Unchanged and keep
    // the lines of the first read.
    for (int i = 0; i < 20; ++i)
        QCOMPARE(store.ReadAvailable().eKind, CLogStore::SReadStatus::EKind::Unchanged);
    QVERIFY(store.IsOpen());
    QCOMPARE(store.LineCount(), nLines);
}

// A log deleted while it is read is still there for the open descriptor:
// read to its end, then kept as a followed file whose path names nothing
// is, until another file takes the path.
void TestLogReading::deletedWhileRead()
{
    QByteArray bytes;
    for (int i = 0; i < 1000; ++i)
        bytes += "2021-03-14 10:00:00 line " + QByteArray::number(i) + '\n';
    const QString strPath = m_files.Write(QStringLiteral("deleted.log"), bytes);
    CLogStore store(DefaultEntryRule());
    QVERIFY(store.OpenFile(strPath));
    // On POSIX systems removing the name leaves the data in place until the last open descriptor
    // is closed.
    QVERIFY(QFile::remove(strPath));
    QCOMPARE(store.ReadWhole(), CLogStore::EWholeRead::Read);
    QCOMPARE(store.LineCount(), 1000);
    QCOMPARE(store.LineText(999), QStringLiteral("2021-03-14 10:00:00 line 999"));
    // A path that names nothing is not a reset, so the lines stay available.
    QCOMPARE(store.ReadAvailable().eKind, CLogStore::SReadStatus::EKind::Unchanged);
    QVERIFY(store.IsOpen());
    // Now another file has the path, and this is what makes the next pass report a reset.
    m_files.Write(QStringLiteral("deleted.log"), "2021-03-14 10:00:01 new\n");
    QCOMPARE(store.ReadAvailable().eKind, CLogStore::SReadStatus::EKind::Reset);
}

// Runs the tests with a QCoreApplication, so no display is needed. The moc file has to be included
// below because the Q_OBJECT class is defined in a source file and not in a header.
QTEST_GUILESS_MAIN(TestLogReading)
#include "tst_LogReading.moc"
