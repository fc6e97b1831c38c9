// SPDX-License-Identifier: MIT
#include "StoreCheck.h"
#include "TestFiles.h"
#include "Utf16.h"
#include "logstore/AheadWork.h"
#include "logstore/BlockPrescan.h"
#include "logstore/LogFile.h"
#include "logstore/LogStore.h"
#include "logstore/ReadAhead.h"
#include "res/DefaultEntryRule.h"

#include <QTest>

#include <array>
#include <chrono>
#include <thread>

namespace {

using namespace std::chrono_literals;

// A long log of varied lines: entries and their continuations, tabs, CR LF,
// markers, non-ASCII text, lines of many lengths, the longest often, and
// when asked some longer than a block.
QString VariedText(int nLines, bool bLongerThanABlock)
{
    QString text;
    for (int i = 0; i < nLines; ++i) {
        switch (i % 7) {
        case 0: text += QStringLiteral("2021-03-14 10:00:%1 entry\r\n").arg(i % 60, 2, 10, QLatin1Char('0')); break;
        case 1: text += QStringLiteral("\tat step %1 caf\u00e9\n").arg(i); break;
        case 2: text += QStringLiteral("=== Log opened UTC 2021-03-14\n"); break;
        case 3:
            text += bLongerThanABlock && i % 91 == 3 ? QString(int(CReadAhead::kBlock) + 99, u'x') : QString(i % 61, u'p');
            text += u'\n';
            break;
        case 4: text += QStringLiteral("\u65e5\u672c %1\r\n").arg(i); break;
        case 5: text += QStringLiteral("x === Log closed. y\n"); break;
        default: text += QStringLiteral("a\rb\n"); break;
        }
    }
    return text + QStringLiteral("2021-03-14 unfinished");
}

// The first difference between two stores of the same file, empty when none.
QString FirstDifference(const CLogStore& read, const CLogStore& expected)
{
    if (read.LineCount() != expected.LineCount())
        return QStringLiteral("%1 lines, not %2").arg(read.LineCount()).arg(expected.LineCount());
    if (read.MaxLineLen() != expected.MaxLineLen())
        return QStringLiteral("longest line %1, not %2").arg(read.MaxLineLen()).arg(expected.MaxLineLen());
    const CLineIndex& lines = read.Lines();
    const CLineIndex& wanted = expected.Lines();
    for (int i = 0; i < read.LineCount(); ++i) {
        if (lines.LineStart(i) != wanted.LineStart(i) || lines.LineBytes(i) != wanted.LineBytes(i)
            || lines.Flags(i) != wanted.Flags(i) || lines.EntryStart(i) != wanted.EntryStart(i))
            return QStringLiteral("line %1 differs").arg(i);
    }
    return {};
}

// Records where each slot's block was read from, and the shares given.
class CRecordingWork : public CAheadWork
{
public:
    explicit CRecordingWork(std::chrono::milliseconds prepareTime)
        : m_prepareTime(prepareTime)
    {
    }

    void Prepare(int nSlot, qint64 nOffset, QByteArrayView bytes, int nShare) override
    {
        std::this_thread::sleep_for(m_prepareTime);
        m_offsets[std::size_t(nSlot)] = nOffset;
        m_firstBytes[std::size_t(nSlot)] = bytes.first(8).toByteArray();
        m_nLastShare = nShare;
    }
    void Taken(int nSlot) override { m_nTaken = nSlot; }

    qint64 TakenOffset() const { return m_offsets[std::size_t(m_nTaken)]; }
    QByteArray TakenFirstBytes() const { return m_firstBytes[std::size_t(m_nTaken)]; }
    int LastShare() const { return m_nLastShare; }

private:
    const std::chrono::milliseconds m_prepareTime;
    std::array<qint64, CReadAhead::kSlots> m_offsets{};
    std::array<QByteArray, CReadAhead::kSlots> m_firstBytes;
    int m_nTaken = -1;
    int m_nLastShare = -1;  // read by the test once the reader has ended
};

} // namespace

class TestReadAhead : public QObject
{
    Q_OBJECT

private slots:
    void blockCutAsTheScannerCuts_data();
    void blockCutAsTheScannerCuts();
    void linesCutAheadAreTheScannersOwn_data();
    void linesCutAheadAreTheScannersOwn();
    void workFollowsItsBlock_data();
    void workFollowsItsBlock();
    void lineTooLongForACutComesAlone();

private:
    CTestFiles m_files;
};

void TestReadAhead::blockCutAsTheScannerCuts_data()
{
    QTest::addColumn<int>("share");
    QTest::addColumn<QByteArray>("block");
    const QByteArray varied = VariedText(400, false).toUtf8();
    QTest::newRow("a sixteenth") << 1 << varied;
    QTest::newRow("half") << 8 << varied;
    QTest::newRow("the most") << CReadAhead::kMaxShare << varied;
    // Its one longest line, with a tab, lies in the share and is the last.
    QTest::newRow("longest line last") << 4 << QByteArray(varied + "\n\t" + QByteArray(300, 'L') + "\r\nrest");
    QTest::newRow("no line feed in the share") << 4 << QByteArray("first\n" + QByteArray(5000, 'x'));
    QTest::newRow("one line feed in the share") << 4 << QByteArray("first\n" + QByteArray(5000, 'x') + "\nrest");
}

// What the reading thread cuts of a block is what the scanner cuts: the
// whole lines from the first that starts in the share to the block's last.
void TestReadAhead::blockCutAsTheScannerCuts()
{
    QFETCH(int, share);
    QFETCH(QByteArray, block);
    constexpr qint64 kOffset = 1000;
    CLineScanner scanner;
    const SEntryRule rule = DefaultEntryRule();
    scanner.SetPatterns(rule.strEntryTemplate, {rule.strSessionOpen, rule.strSessionClose});
    scanner.ResumeAt(kOffset, EEncoding::Utf8);
    CBlockPrescan prescan;
    prescan.StartPass(scanner);
    prescan.Prepare(2, kOffset, block, share);
    prescan.Taken(2);
    const CBlockPrescan::SLines* pLines = prescan.TakeLines(kOffset, block.size());

    const qsizetype nShareStart = block.size() - block.size() * share / CAheadWork::kShareParts;
    const qsizetype nFirstLf = block.indexOf('\n', nShareStart);
    const qsizetype nLastLf = block.lastIndexOf('\n');
    if (nFirstLf < 0 || nFirstLf == nLastLf) {
        QVERIFY(!pLines);
        return;
    }
    QVERIFY(pLines);
    QCOMPARE(pLines->nFrom, kOffset + nFirstLf + 1);
    QCOMPARE(pLines->nTo, kOffset + nLastLf + 1);
    std::vector<SScannedLine> expected;
    scanner.SetLineHandler([&expected](const SScannedLine& line) { expected.push_back(line); });
    scanner.ResumeAt(pLines->nFrom, EEncoding::Utf8);
    scanner.Feed(block.constData() + nFirstLf + 1, nLastLf - nFirstLf);
    std::vector<SScannedLine> cut;
    pLines->ForEachLine([&cut](const SScannedLine& line) { cut.push_back(line); });
    QCOMPARE(cut.size(), expected.size());
    int nMaxUnits = 0;
    for (std::size_t i = 0; i < cut.size(); ++i) {
        QCOMPARE(cut[i].nStart, expected[i].nStart);
        QCOMPARE(cut[i].nBytes, expected[i].nBytes);
        QCOMPARE(cut[i].bCrLf, expected[i].bCrLf);
        QCOMPARE(cut[i].bPlain, expected[i].bPlain);
        QCOMPARE(cut[i].bStartsEntry, expected[i].bStartsEntry);
        QCOMPARE(cut[i].nUnits < 0, expected[i].nUnits < 0);
        nMaxUnits = std::max(nMaxUnits, expected[i].nUnits);
    }
    QCOMPARE(pLines->nMaxUnits, nMaxUnits);
    // A block's lines are taken once.
    QVERIFY(!prescan.TakeLines(kOffset, block.size()));
}

void TestReadAhead::linesCutAheadAreTheScannersOwn_data()
{
    QTest::addColumn<QByteArray>("bytes");
    const QString text = VariedText(24000, true);
    QTest::newRow("UTF-8") << text.toUtf8();
    QTest::newRow("UTF-8, no line longer than a block") << VariedText(120000, false).toUtf8();
    QTest::newRow("UTF-8 behind a byte-order mark") << QByteArray("\xEF\xBB\xBF" + text.toUtf8());
    QTest::newRow("UTF-16, not cut ahead") << ToUtf16(text);
    // The reader's first block is always shared: its last lines are cut ahead.
    const QByteArray entry = "2021-03-14 10:00:00 entry\n";
    QByteArray longestAhead;
    while (longestAhead.size() < CReadAhead::kBlock - 600)
        longestAhead += entry;
    longestAhead += QByteArray(500, 'L') + '\n';
    while (longestAhead.size() < 20 * CReadAhead::kBlock)
        longestAhead += entry;
    QTest::newRow("the longest line cut ahead") << longestAhead;
}

// A store reading a long file ahead, its lines partly cut on the reading
// thread, ends with the index of a store fed the same bytes in pieces too
// short to be read ahead.
void TestReadAhead::linesCutAheadAreTheScannersOwn()
{
    QFETCH(QByteArray, bytes);
    QVERIFY(bytes.size() > 16 * CReadAhead::kBlock);
    const QString strPath = m_files.Write(QStringLiteral("ahead.log"), bytes);
    CLogStore aheadStore(DefaultEntryRule());
    QVERIFY(aheadStore.OpenFile(strPath));
    QCOMPARE(aheadStore.ReadWhole(), CLogStore::EWholeRead::Read);

    const QString strPiecesPath = m_files.Write(QStringLiteral("pieces.log"), {});
    CLogStore piecesStore(DefaultEntryRule());
    QVERIFY(piecesStore.OpenFile(strPiecesPath));
    constexpr qsizetype kPiece = 100'003;
    for (qsizetype nDone = 0; nDone < bytes.size(); nDone += kPiece) {
        m_files.Append(strPiecesPath, bytes.mid(nDone, kPiece));
        piecesStore.ReadAvailable();
    }
    QVERIFY(piecesStore.LineCount() > 20000);
    const QString strDifference = FirstDifference(aheadStore, piecesStore);
    QVERIFY2(strDifference.isEmpty(), qPrintable(strDifference));
    QCOMPARE(aheadStore.LineBufLen(), piecesStore.LineBufLen());
    // Both stores take most lines in bulk: the plain model tells them apart.
    if (aheadStore.Encoding() == EEncoding::Utf8)
        VERIFY_AS_REFERENCE(aheadStore, BuildReferenceLog(bytes));
}

void TestReadAhead::workFollowsItsBlock_data()
{
    QTest::addColumn<int>("prepareMs");  // the reader's work on a block
    QTest::addColumn<int>("useMs");      // the caller's on a block
    QTest::addColumn<bool>("readerHelps");
    QTest::newRow("slow caller: the reader takes on more") << 0 << 3 << true;
    QTest::newRow("slow reader: it takes on less") << 3 << 0 << false;
}

// Each block reaches the caller with the work done on that block, and the
// share of the work follows whichever side waits.
void TestReadAhead::workFollowsItsBlock()
{
    QFETCH(int, prepareMs);
    QFETCH(int, useMs);
    QFETCH(bool, readerHelps);
    constexpr int kBlocks = 24;
    QByteArray bytes;
    for (int i = 0; bytes.size() < kBlocks * CReadAhead::kBlock; ++i)
        bytes += QByteArray::number(i).rightJustified(15, '0') + '\n';
    const QString strPath = m_files.Write(QStringLiteral("blocks.log"), bytes);
    CRecordingWork work{std::chrono::milliseconds(prepareMs)};
    {
        CReadAhead ahead(CLogFile::Open(strPath), 0, bytes.size(), &work);
        for (qint64 nOffset = 0; nOffset < bytes.size(); nOffset += CReadAhead::kBlock) {
            const QByteArrayView block = ahead.Next();
            QCOMPARE(block.size(), std::min(CReadAhead::kBlock, bytes.size() - nOffset));
            QCOMPARE(work.TakenOffset(), nOffset);
            QCOMPARE(work.TakenFirstBytes(), bytes.mid(nOffset, 8));
            QCOMPARE(block.first(8).toByteArray(), bytes.mid(nOffset, 8));
            std::this_thread::sleep_for(std::chrono::milliseconds(useMs));
        }
        QVERIFY(ahead.Next().isEmpty());
    }
    // From half of what it may take on, after a wait at each block.
    QCOMPARE(work.LastShare(), readerHelps ? CReadAhead::kMaxShare : 0);
}

// A line longer than a cut can say comes to the line handler alone, in its
// place between the lines taken in bulk.
void TestReadAhead::lineTooLongForACutComesAlone()
{
    const qint64 nLong = SLineCuts::kMaxBytes + 1;
    QByteArray bytes = "first\nsecond\n";
    bytes += QByteArray(nLong - 1, 'x') + '\n';
    bytes += "third\nfourth\n";
    CLineScanner scanner;
    std::vector<std::pair<qint64, qint64>> lines;  // start and bytes, in the order they came
    scanner.SetLineHandler([&lines](const SScannedLine& line) { lines.emplace_back(line.nStart, line.nBytes); });
    scanner.SetCutsHandler([&lines](const SLineCuts& cuts) {
        cuts.ForEachLine([&lines](const SScannedLine& line) { lines.emplace_back(line.nStart, line.nBytes); });
    });
    scanner.Reset();
    QCOMPARE(scanner.Feed(bytes.constData(), bytes.size()), bytes.size());
    const std::vector<std::pair<qint64, qint64>> expected = {
        {0, 6}, {6, 7}, {13, nLong}, {13 + nLong, 6}, {19 + nLong, 7}};
    QCOMPARE(lines, expected);
}

QTEST_GUILESS_MAIN(TestReadAhead)

#include "tst_ReadAhead.moc"
