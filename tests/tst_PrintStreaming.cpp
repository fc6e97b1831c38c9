// SPDX-License-Identifier: MIT
#include "FilterFixtures.h"
#include "PrinterToFile.h"
#include "TestFiles.h"
#include "Utf16.h"
#include "logstore/LogStore.h"
#include "logstore/TextPieces.h"
#include "res/DefaultEntryRule.h"
#include "search/EntryFilter.h"

#include <QFile>
#include <QTest>

#include <algorithm>

namespace {

// The store's read block: what lies across its end is cut by a read.
constexpr qint64 kBlock = 1 << 20;

QByteArray GutterNumber(int nLine)
{
    return QString::number(nLine + 1).rightJustified(7).toUtf8() + '\t';
}

// What the printer wrote before it streamed: the store's index of the whole
// file (with its unfinished last line, unless followed), the entries that
// CEntryFilter keeps, each line decoded whole.
QByteArray IndexedPrint(const QString& strPath, const QString& strFilter, int nPos, bool bNumbers, bool bFollow)
{
    CLogStore store(DefaultEntryRule());
    if (!store.OpenFile(strPath) || store.ReadWhole() != CLogStore::EWholeRead::Read)
        return "(not read)";
    if (!bFollow)
        store.StoreUnfinishedLine();
    QByteArray printed;
    const auto print = [&](int nFrom, int nTo) {
        for (int i = nFrom; i < nTo; ++i)
            printed += (bNumbers ? GutterNumber(i) : QByteArray()) + store.LineText(i).toUtf8() + '\n';
    };
    if (strFilter.isEmpty())
        print(0, store.LineCount());
    else
        CEntryFilter(store, strFilter, nPos).ForEachKeptEntry(print);
    return printed;
}

// Bytes placed in a log so that the first nCut of them end at offset nAt:
// across the end of a read block, or amid filler that has no filter text.
struct SPiece
{
    qint64 nAt;
    qint64 nCut;
    QByteArray bytes;
};

// Filler entries, a continuation line now and then, up to exactly nEnd.
void FillTo(QByteArray& log, qint64 nEnd)
{
    for (int n = 0; nEnd - log.size() > 200; ++n) {
        log += "2021-01-01 filler " + QByteArray::number(n % 1000) + '\n';
        if (n % 3 == 0)
            log += "\tfiller cont\n";
    }
    log += "2021-01-01 " + QByteArray(nEnd - log.size() - 12, 'p') + '\n';
}

QByteArray PlacedLog(const QByteArray& head, const QList<SPiece>& pieces, const QByteArray& tail)
{
    QByteArray log = head;
    for (const SPiece& piece : pieces) {
        FillTo(log, piece.nAt - piece.nCut);
        log += piece.bytes;
    }
    FillTo(log, log.size() + 10000);
    return log + tail;
}

QByteArray Repeated(const QByteArray& line, int nTimes)
{
    QByteArray bytes;
    for (int i = 0; i < nTimes; ++i)
        bytes += line;
    return bytes;
}

// Every way the printer reads lines: across block ends (a line, a UTF-8
// character, a CR LF pair, a marker cut), entries whose first line lies
// blocks before the line that brings them, first lines far back in a
// stretch jumped over, an entry kept over many lines, a line longer than
// a block, and a last line without its line feed.
QByteArray TrickyLog(const QByteArray& head)
{
    const QByteArray hugeEntry = "2021-01-07 huge\n" + Repeated("  huge cont line\n", 75000) + "  target at end\n";
    const QByteArray longLine = "2021-01-12 " + QByteArray(600000, 'a') + " target " + QByteArray(650000, 'b') + '\n';
    return PlacedLog(head,
        {
            {kBlock, 24, "2021-01-02 across\n  caf\xC3\xA9 cont\n  cont target two\n  after two\n"},
            {kBlock + 100000, 0, "2021-01-06 long entry\n" + Repeated("  filler continuation line\n", 60)
                                     + "  here target\n  tail of it\n"},
            {kBlock + 300000, 0, "2021-01-08 a\n" + Repeated("  x\n", 30) + "=== Log closed.\n" + Repeated("  y\n", 30)
                                     + "  target after marker\n"},
            {kBlock + 500000, 0, "2021-01-09 target kept long\n" + Repeated("  kept cont\n", 500) + "2021-01-09 after\n"},
            {kBlock + 700000, 0, "2021-01-10 tar\tget\n  tar get\n2021-01-05 caf\xC3\xA9 target\r\n  \xFF bad\n"},
            {2 * kBlock, 28, "2021-01-04 target kept\n  c1\r\n  c2\r\n2021-01-04 next\n"},
            {2 * kBlock + 200000, 0, "2021-01-11 target at eleven\n  target in cont\n2021-01-11 x target\n"},
            {3 * kBlock, 10, "=== Log opened UTC 2021 target\n  cont\n"},
            {3 * kBlock + 200000, 0, hugeEntry},
            {5 * kBlock, 400000, longLine},
        },
        "2021-01-13 last\n  target unfinished");
}

// An entry of about six blocks, its qualifying line where asked.
QByteArray LongEntryLog(const QByteArray& first, const QByteArray& last)
{
    return "2021-01-01 before\n" + first + Repeated("  one of many continuation lines\n", 200000) + last
        + "2021-01-02 after\n";
}

// The bytes this process has read from files so far (rchar); -1 where
// the system does not tell.
qint64 BytesReadSoFar()
{
    QFile io(QStringLiteral("/proc/self/io"));
    if (!io.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : io.readAll().split('\n')) {
        if (line.startsWith("rchar:"))
            return line.mid(6).trimmed().toLongLong();
    }
    return -1;
}

} // namespace

class TestPrintStreaming : public QObject
{
    Q_OBJECT

private slots:
    void sameAsIndexedPrinting_data();
    void sameAsIndexedPrinting();
    void longEntryNeverHeld_data();
    void longEntryNeverHeld();
    void fileReadOnce_data();
    void fileReadOnce();

private:
    CTestFiles m_files;
};

void TestPrintStreaming::sameAsIndexedPrinting_data()
{
    QTest::addColumn<QByteArray>("log");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("pos");
    QTest::addColumn<bool>("numbers");
    QTest::addColumn<bool>("follow");
    const QByteArray tricky = TrickyLog("2021-01-01 head\n");
    const QByteArray ungrouped = TrickyLog("no date on the first line\n");
    // Characters, not bytes, place UTF-16 pieces: two bytes each, after the mark.
    const QByteArray across16 = PlacedLog("2021-01-01 head\n",
        {{kBlock / 2 - 1, 13, "2021-01-02 across\n  cont one\n  cont target two\n  after\r\n2021-01-03 x\n"}},
        "2021-01-04 \xC3\xA9 target\n  \tend");
    const QString text16 = QString::fromUtf8(across16);
    QTest::newRow("three entries") << kThreeEntriesLog << "target" << -1 << true << false;
    QTest::newRow("three entries, position") << kThreeEntriesLog << "target" << 11 << false << false;
    QTest::newRow("many entries") << ManyEntries(0, 30000) << "target" << -1 << true << false;
    // More lines in half a block than wait to be handed over between threads.
    const QByteArray shortLines = "2021-01-01 a\n" + Repeated("  t\n2021-01-01 b\n", 150000);
    QTest::newRow("short lines") << shortLines << "b" << -1 << true << false;
    QTest::newRow("short lines, no filter") << shortLines << QString() << -1 << true << false;
    QTest::newRow("tricky, no filter") << tricky << QString() << -1 << true << false;
    QTest::newRow("tricky") << tricky << "target" << -1 << false << false;
    QTest::newRow("tricky, numbers") << tricky << "target" << -1 << true << false;
    QTest::newRow("tricky, followed") << tricky << "target" << -1 << true << true;
    QTest::newRow("tricky, position") << tricky << "target" << 11 << true << false;
    QTest::newRow("tricky, position in a marker line") << tricky << "target" << 24 << true << false;
    QTest::newRow("tricky, non-ASCII") << tricky << QString::fromUtf8("caf\xC3\xA9") << -1 << true << false;
    QTest::newRow("tricky, spaced") << tricky << "tar get" << -1 << true << false;
    QTest::newRow("tricky, replacement character") << tricky << QString::fromUtf8("\xEF\xBF\xBD bad") << -1 << true
                                                   << false;
    QTest::newRow("first line not an entry") << ungrouped << "target" << -1 << true << false;
    QTest::newRow("first line not an entry, position") << ungrouped << "target" << 11 << true << false;
    QTest::newRow("UTF-16 LE") << ToUtf16(text16) << "target" << -1 << true << false;
    QTest::newRow("UTF-16 BE") << ToUtf16(text16, true) << "target" << -1 << true << false;
    QTest::newRow("UTF-16 BE, no filter") << ToUtf16(text16, true) << QString() << -1 << false << false;
}

// Byte for byte what indexing the whole file and filtering it printed,
// while the store indexes nothing.
void TestPrintStreaming::sameAsIndexedPrinting()
{
    QFETCH(QByteArray, log);
    QFETCH(QString, text);
    QFETCH(int, pos);
    QFETCH(bool, numbers);
    QFETCH(bool, follow);
    const QString strPath = m_files.Write(QStringLiteral("streamed.log"), log);
    SPrinter printer(text, pos, numbers);
    QCOMPARE(printer.printer.PrintFile(strPath, follow), CLogPrinter::EResult::Printed);
    const QByteArray expected = IndexedPrint(strPath, text, pos, numbers, follow);
    QVERIFY(!expected.isEmpty());
    const QByteArray printed = printer.Printed();
    // A difference shown from where it starts, not as two files in full.
    const qsizetype nSame = std::mismatch(printed.begin(), printed.end(), expected.begin(), expected.end()).first
        - printed.begin();
    QCOMPARE(printed.mid(nSame, 300), expected.mid(nSame, 300));
    QCOMPARE(printed.size(), expected.size());
}

void TestPrintStreaming::longEntryNeverHeld_data()
{
    QTest::addColumn<QByteArray>("log");
    QTest::addColumn<bool>("utf16");
    const QByteArray first = "2021-01-01 the long entry\n";
    const QByteArray last = "  target\n";
    QTest::newRow("kept by its last line") << LongEntryLog(first, last) << false;
    QTest::newRow("kept by its first line") << LongEntryLog("2021-01-01 target\n", "  end\n") << false;
    QTest::newRow("not kept") << LongEntryLog(first, "  end\n") << false;
    QTest::newRow("UTF-16, kept by its last line") << LongEntryLog(first, last) << true;
}

// An entry of several MiB kept by its last line is read again from the
// file, a block at a time: no read asks for more than a piece.
void TestPrintStreaming::longEntryNeverHeld()
{
    QFETCH(QByteArray, log);
    QFETCH(bool, utf16);
    const QString strPath =
        m_files.Write(QStringLiteral("long-entry.log"), utf16 ? ToUtf16(QString::fromLatin1(log)) : log);
    SPrinter printer(QStringLiteral("target"), -1, true);
    QCOMPARE(printer.printer.PrintFile(strPath, false), CLogPrinter::EResult::Printed);
    QCOMPARE(printer.Printed(), IndexedPrint(strPath, QStringLiteral("target"), -1, true, false));
    QVERIFY(printer.printer.File()->LargestRead() <= CTextPieces::kPieceBytes + 4);
}

void TestPrintStreaming::fileReadOnce_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("no filter") << QString();
    QTest::newRow("rare text") << QStringLiteral("target");
    QTest::newRow("common text") << QStringLiteral("filler 1");
}

// Every block's last line runs into the next block: the printer joins its
// two parts rather than read it again from the file, which read the file
// almost twice. Each pass reads a little more than it uses (its check of the
// file's tail), and the slower the build the more passes.
void TestPrintStreaming::fileReadOnce()
{
    QFETCH(QString, text);
    QByteArray log = "2021-01-01 head\n";
    FillTo(log, 16 * kBlock);
    const QString strPath = m_files.Write(QStringLiteral("once.log"), log + "2021-01-02 target\n");
    SPrinter printer(text, -1, false);
    const qint64 nReadBefore = BytesReadSoFar();
    if (nReadBefore < 0)
        QSKIP("the system does not tell the bytes read");
    QCOMPARE(printer.printer.PrintFile(strPath, false), CLogPrinter::EResult::Printed);
    const qint64 nRead = BytesReadSoFar() - nReadBefore;
    QVERIFY2(nRead <= log.size() * 3 / 2, qPrintable(QString::number(nRead)));
    QCOMPARE(printer.Printed(), IndexedPrint(strPath, text, -1, false, false));
}

QTEST_MAIN(TestPrintStreaming)
#include "tst_PrintStreaming.moc"
