// SPDX-License-Identifier: MIT
#include "logstore/Line.h"
#include "logstore/LineIndex.h"

#include <QRandomGenerator>
#include <QTest>

#include <numeric>

namespace {

// Several tests build their positions and line counts from this value. entriesAcrossBlocks_data
// also spells out block edges as plain numbers (127, 128, 255, 256, 383), which do not follow if
// it changes.
constexpr int kBlock = 128;  // lines the index anchors together

// What the index must give back, kept the plain way: one entry per line.
struct SModel
{
    qint64 nFirstOffset = 0;
    QList<qint64> lengths;
    QList<quint8> flags;

    void Append(CLineIndex& index, qint64 nBytes, quint8 nFlags)
    {
        // EndOffset() has to be taken before the new length joins the list. Afterwards it would
        // give the end of this line, not its start.
        index.Append(EndOffset(), nBytes, nFlags);
        lengths.append(nBytes);
        flags.append(nFlags);
    }

    void SetFlag(CLineIndex& index, int i, CLineIndex::Flag flag, bool bOn)
    {
        index.SetFlag(i, flag, bOn);
        flags[i] = bOn ? quint8(flags[i] | flag) : quint8(flags[i] & ~flag);
    }

    // The sum has the type of its starting value, so a qint64 start keeps it exact beyond 4 GiB.
    // It is added up anew on each call, which is slow but leaves no running total that could go
    // wrong.
    qint64 EndOffset() const { return std::accumulate(lengths.begin(), lengths.end(), nFirstOffset); }
};

// The first line on which the index and the model differ, empty when none.
QString FirstDifference(const CLineIndex& index, const SModel& model)
{
    // Compares the sizes first, as the loops below use the model's line count to read from both
    // sides. The expected entry starts are worked out here from the FirstOfEntry flags alone, so
    // the model needs no entry list of its own.
    const int nLines = int(model.lengths.size());
    if (index.size() != nLines)
        return QStringLiteral("size %1, expected %2").arg(index.size()).arg(nLines);
    if (index.EndOffset() != model.EndOffset())
        return QStringLiteral("end %1, expected %2").arg(index.EndOffset()).arg(model.EndOffset());
    QList<int> next(nLines);
    for (int i = nLines - 1, nNext = nLines; i >= 0; --i) {
        next[i] = nNext;
        if (model.flags[i] & CLineIndex::FirstOfEntry)
            nNext = i;
    }
    qint64 nStart = model.nFirstOffset;
    // nEntry is updated before the comparison, so the first line of an entry is its own entry
    // start. Lines ahead of the first entry are expected to give -1.
    for (int i = 0, nEntry = -1; i < nLines; ++i) {
        if (model.flags[i] & CLineIndex::FirstOfEntry)
            nEntry = i;
        const auto differs = [i](const char* what, qint64 nIs, qint64 nExpected) {
            return QStringLiteral("line %1: %2 %3, expected %4").arg(i).arg(what).arg(nIs).arg(nExpected);
        };
        if (index.LineStart(i) != nStart)
            return differs("start", index.LineStart(i), nStart);
        if (index.LineBytes(i) != model.lengths[i])
            return differs("bytes", index.LineBytes(i), model.lengths[i]);
        if (index.Flags(i) != model.flags[i])
            return differs("flags", index.Flags(i), model.flags[i]);
        if (index.EntryStart(i) != nEntry)
            return differs("entry start", index.EntryStart(i), nEntry);
        if (index.NextEntryStart(i) != next[i])
            return differs("next entry start", index.NextEntryStart(i), next[i]);
        nStart += model.lengths[i];
    }
    return {};
}

} // namespace

// Checks the index against expectations kept the plain way. Some tests build their own lists
// beside it; the others send each change through SModel, which applies it to the index and to
// itself, and then let FirstDifference compare the two line by line. Sizes and positions are
// chosen around the edges of blocks, of 64-line words and of the number ranges in which a length
// fits. The random data comes from fixed seeds, so a failure can be repeated.
class TestLineIndex : public QObject
{
    Q_OBJECT

private slots:
    void lineNumberIsDerivedOnAssignment();
    void offsetsAndLengths_data();
    void offsetsAndLengths();
    void entriesMatchAPlainModel_data();
    void entriesMatchAPlainModel();
    void flagsAndClear();
    void lengthsAroundTheEscapes_data();
    void lengthsAroundTheEscapes();
    void flagsOnEveryPosition_data();
    void flagsOnEveryPosition();
    void entriesAcrossBlocks_data();
    void entriesAcrossBlocks();
    void marksInDifferentBlocks();
    void runsAsAppends_data();
    void runsAsAppends();
    void clearThenReuse();
};

void TestLineIndex::lineNumberIsDerivedOnAssignment()
{
    CLine source(QStringLiteral("text"), 10, 2);
    // A wrong number on purpose: assignment must not carry it over. The copy gets 10 + 2 + 1 = 13,
    // from the two numbers given to the constructor.
    source.m_nLineNumber = 999;
    source.m_nContCount = 3;
    source.m_bMarked = true;
    CLine copy;
    QCOMPARE(copy.m_nEntryStart, -1);
    QCOMPARE(copy.m_nLineNumber, 0);
    copy = source;
    QCOMPARE(copy.m_nLineNumber, 13);
    QCOMPARE(copy.m_strText, QStringLiteral("text"));
    QCOMPARE(copy.m_nContCount, 3);
    QVERIFY(copy.m_bMarked);
    // Assigning a line to itself must leave its fields intact.
    copy = copy;
    QCOMPARE(copy.m_nContCount, 3);
}

void TestLineIndex::offsetsAndLengths_data()
{
    QTest::addColumn<qint64>("firstOffset");
    // Each line whose number is a multiple of this is a long one; 0 means no long lines.
    QTest::addColumn<int>("longEvery");
    QTest::newRow("short lines from a BOM") << qint64(3) << 0;
    QTest::newRow("some lines past 64 KiB") << qint64(0) << 7;
    QTest::newRow("offsets past 4 GiB") << (qint64(5) << 30) << 50;
}

// Lengths are kept in a byte with the rest aside, offsets as anchors every
// few lines: every line must still come back exactly.
void TestLineIndex::offsetsAndLengths()
{
    QFETCH(qint64, firstOffset);
    QFETCH(int, longEvery);
    QRandomGenerator random(42);
    CLineIndex index;
    QList<qint64> starts;
    QList<qint64> lengths;
    qint64 offset = firstOffset;
    for (int i = 0; i < 5000; ++i) {
        // 1 to 300 bytes, so that even the short lines fall on both sides of what a byte can hold.
        qint64 length = 1 + random.bounded(300);
        // Long lines have 65534, 65535 or 65536 bytes, around the limit of 16 bits. Every third of
        // them is 3 GiB longer, which is more than a signed 32-bit number can hold.
        if (longEvery && i % longEvery == 0)
            length = 0xFFFE + random.bounded(3) + (i % (3 * longEvery) == 0 ? (qint64(3) << 30) : 0);
        index.Append(offset, length, 0);
        starts.append(offset);
        lengths.append(length);
        offset += length;
    }
    QCOMPARE(index.size(), 5000);
    QCOMPARE(index.EndOffset(), offset);
    for (int i = 0; i < index.size(); ++i) {
        QCOMPARE(index.LineStart(i), starts[i]);
        QCOMPARE(index.LineBytes(i), lengths[i]);
        // Found back by its start, and by no byte within it.
        QCOMPARE(index.LineStartingAt(starts[i]), i);
        // In a line of one byte the last byte is also the start, so it would rightly be found.
        if (lengths[i] > 1)
            QCOMPARE(index.LineStartingAt(starts[i] + lengths[i] - 1), -1);
    }
    QCOMPARE(index.LineStartingAt(firstOffset - 1), -1);
    // The end offset is where the next line would start, but no line is there yet.
    QCOMPARE(index.LineStartingAt(offset), -1);
}

void TestLineIndex::entriesMatchAPlainModel_data()
{
    QTest::addColumn<int>("percentFirst");
    QTest::newRow("every line an entry") << 100;
    QTest::newRow("mixed entries") << 60;
    QTest::newRow("long entries over many anchors") << 1;
}

void TestLineIndex::entriesMatchAPlainModel()
{
    QFETCH(int, percentFirst);
    QRandomGenerator random(7);
    CLineIndex index;
    QList<int> entryOf;
    int current = 0;
    for (int i = 0; i < 3000; ++i) {
        const bool bFirst = i == 0 || int(random.bounded(100)) < percentFirst;
        if (bFirst)
            current = i;
        index.Append(i * 10, 10, bFirst ? CLineIndex::FirstOfEntry : 0);
        entryOf.append(current);
    }
    for (int i = 0; i < index.size(); ++i) {
        QCOMPARE(index.EntryStart(i), entryOf[i]);
        // A line starts an entry exactly when entryOf names the line itself. Without a later entry
        // the walk stops at size(), which is what NextEntryStart has to give.
        int next = i + 1;
        while (next < index.size() && entryOf[next] != next)
            ++next;
        QCOMPARE(index.NextEntryStart(i), next);
    }
}

void TestLineIndex::flagsAndClear()
{
    CLineIndex index;
    index.Append(0, 5, CLineIndex::FirstOfEntry | CLineIndex::Plain);
    index.Append(5, 6, CLineIndex::CrLf);
    index.SetFlag(1, CLineIndex::Marked, true);
    QVERIFY(index.HasFlag(1, CLineIndex::Marked));
    QVERIFY(index.HasFlag(1, CLineIndex::CrLf));
    index.SetFlag(1, CLineIndex::Marked, false);
    // Setting and clearing the mark must leave the other flags of the line as they were.
    QCOMPARE(index.Flags(1), quint8(CLineIndex::CrLf));
    QCOMPARE(index.EntryStart(1), 0);
    index.Clear();
    QCOMPARE(index.size(), 0);
    QCOMPARE(index.MemoryBytes(), std::size_t(0));
    // A cleared index takes its first offset from the next Append: 100 here, not 11, where the old
    // lines ended.
    index.Append(100, 4, 0);
    QCOMPARE(index.LineStart(0), qint64(100));
}

void TestLineIndex::lengthsAroundTheEscapes_data()
{
    QTest::addColumn<qint64>("length");
    QTest::addColumn<int>("position");
    // The values lie on both sides of the largest byte and the largest 16-bit number, then beyond
    // 31 and 32 bits. 2^32+5 would come back as 5 if the upper half were lost.
    const QList<std::pair<const char*, qint64>> lengths = {
        {"1", 1}, {"254", 254}, {"255", 255}, {"256", 256}, {"2^16-2", 0xFFFE}, {"2^16-1", 0xFFFF},
        {"2^16", 0x10000}, {"2^31+1", (qint64(1) << 31) + 1}, {"2^32+5", (qint64(1) << 32) + 5},
    };
    // The first and last line of a block, and either side of its middle.
    for (const auto& [name, length] : lengths) {
        for (int position : {0, 63, 64, kBlock - 1})
            QTest::addRow("%s at %d", name, position) << length << position;
    }
}

// Three blocks and a part, the tested length at one position of each; the
// lines of the third block are all long, so that lengths kept aside follow
// one another, some of them escaped further.
void TestLineIndex::lengthsAroundTheEscapes()
{
    QFETCH(qint64, length);
    QFETCH(int, position);
    QRandomGenerator random(3);
    CLineIndex index;
    SModel model;
    model.nFirstOffset = 7;
    for (int i = 0; i < 3 * kBlock + 20; ++i) {
        qint64 nBytes = 1 + random.bounded(200);
        // 200 to 65735 bytes, so a few of these need more than 16 bits.
        if (i / kBlock == 2)
            nBytes = 200 + random.bounded(0x10000);
        // Comes last so that the tested length also replaces the long one in the third block.
        if (i % kBlock == position)
            nBytes = length;
        model.Append(index, nBytes, i == 0 ? CLineIndex::FirstOfEntry : 0);
    }
    const QString difference = FirstDifference(index, model);
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
}

void TestLineIndex::flagsOnEveryPosition_data()
{
    QTest::addColumn<int>("flag");
    QTest::addColumn<int>("appended");
    // Held as int because a value streamed into a row must have exactly the type of its column;
    // the enumerators alone would not match.
    const int crLf = CLineIndex::CrLf;
    const int first = CLineIndex::FirstOfEntry;
    QTest::newRow("marked, LF lines") << int(CLineIndex::Marked) << 0;
    QTest::newRow("marked, CR LF lines") << int(CLineIndex::Marked) << crLf;
    QTest::newRow("CR LF on LF lines") << crLf << int(CLineIndex::Plain);
    QTest::newRow("LF on CR LF lines") << crLf << (crLf | first);
    QTest::newRow("plain") << int(CLineIndex::Plain) << crLf;
    QTest::newRow("entry start on continuations") << first << 0;
    QTest::newRow("entry start cleared") << first << (first | crLf);
}

// Each line of two blocks and a part has the flag flipped and flipped back;
// then every third line keeps it flipped while more lines are appended to
// the block they share.
void TestLineIndex::flagsOnEveryPosition()
{
    QFETCH(int, flag);
    QFETCH(int, appended);
    const auto eFlag = CLineIndex::Flag(flag);
    // Tells which way to flip: lines appended with the flag have it cleared first, the others have
    // it set first.
    const bool bAppendedOn = appended & flag;
    CLineIndex index;
    SModel model;
    const int nLines = 2 * kBlock + 40;
    for (int i = 0; i < nLines; ++i)
        model.Append(index, 90 + i % 7, quint8(appended));
    for (int i = 0; i < nLines; ++i) {
        model.SetFlag(index, i, eFlag, !bAppendedOn);
        // The whole index is compared after each flip, not just line i, so a change that spills
        // over to a neighbour or moves an entry start is caught at once.
        QString difference = FirstDifference(index, model);
        QVERIFY2(difference.isEmpty(), qPrintable(QStringLiteral("flipped %1: ").arg(i) + difference));
        model.SetFlag(index, i, eFlag, bAppendedOn);
        difference = FirstDifference(index, model);
        QVERIFY2(difference.isEmpty(), qPrintable(QStringLiteral("back %1: ").arg(i) + difference));
    }
    for (int i = 0; i < nLines; i += 3)
        model.SetFlag(index, i, eFlag, !bAppendedOn);
    // 296 lines are there already. The next 88 fill up the third block, which holds flipped lines,
    // and the last 40 open a fourth. At 300 bytes their lengths do not fit in a byte either.
    for (int i = 0; i < kBlock; ++i)
        model.Append(index, 300, quint8(appended));
    const QString difference = FirstDifference(index, model);
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
}

void TestLineIndex::entriesAcrossBlocks_data()
{
    QTest::addColumn<QList<int>>("entryStarts");
    QTest::addColumn<int>("lines");
    QTest::newRow("at the edges of words and blocks") << QList<int>{0, 63, 64, 127, 128, 129, 255, 256, 383} << 400;
    QTest::newRow("one entry over many blocks") << QList<int>{0} << 10 * kBlock + 5;
    QTest::newRow("lines before the first entry") << QList<int>{300} << 700;
    QTest::newRow("a long entry, then short ones") << QList<int>{0, 1000, 1001, 1130} << 1200;
    QTest::newRow("no entry at all") << QList<int>{} << 300;
}

void TestLineIndex::entriesAcrossBlocks()
{
    QFETCH(QList<int>, entryStarts);
    QFETCH(int, lines);
    CLineIndex index;
    SModel model;
    for (int i = 0; i < lines; ++i)
        model.Append(index, 50, entryStarts.contains(i) ? CLineIndex::FirstOfEntry : 0);
    const QString difference = FirstDifference(index, model);
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
}

void TestLineIndex::marksInDifferentBlocks()
{
    CLineIndex index;
    SModel model;
    // Line ends alike within each block, a few long lines: no flag to keep aside.
    for (int i = 0; i < 8 * kBlock; ++i)
        model.Append(index, i % 50 ? 80 : 400,
                     quint8(i / kBlock % 2 ? CLineIndex::CrLf : 0) | (i % 3 ? 0 : CLineIndex::FirstOfEntry));
    const std::size_t nUnmarked = index.MemoryBytes();
    // Clearing the marks of every line, as the view does, costs no memory.
    for (int i = 0; i < index.size(); ++i)
        index.SetFlag(i, CLineIndex::Marked, false);
    QCOMPARE(index.MemoryBytes(), nUnmarked);
    for (int i : {5, kBlock, 3 * kBlock + 64, 8 * kBlock - 1})
        model.SetFlag(index, i, CLineIndex::Marked, true);
    QString difference = FirstDifference(index, model);
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
    // Takes away the only mark of the second block, then marks the line next to it.
    model.SetFlag(index, kBlock, CLineIndex::Marked, false);
    model.SetFlag(index, kBlock + 1, CLineIndex::Marked, true);
    difference = FirstDifference(index, model);
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
    for (int i = 0; i < index.size(); ++i)
        model.SetFlag(index, i, CLineIndex::Marked, false);
    difference = FirstDifference(index, model);
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
}

void TestLineIndex::runsAsAppends_data()
{
    QTest::addColumn<int>("runLength");
    QTest::newRow("runs of one line") << 1;
    QTest::newRow("runs of seven") << 7;
    QTest::newRow("a word of lines at a time") << 64;
    QTest::newRow("runs across blocks") << 300;
    // More than the 785 lines there are, so a single run takes what is left after the first line.
    QTest::newRow("all at once") << 100000;
}

// Lines appended in runs give the index that appending them one by one
// gives: lengths kept aside, line ends that change within a word of
// lines, marks, entries, in runs that start anywhere in a block.
void TestLineIndex::runsAsAppends()
{
    QFETCH(int, runLength);
    QRandomGenerator random(11);
    QList<CLineIndex::SAppended> lines;
    for (int i = 0; i < 6 * kBlock + 17; ++i) {
        // One draw decides the rare cases, so they never meet in one line: below 5 the line is
        // long, at 50 it is marked, and from 95 on it has the other line end than its block.
        const int nKind = int(random.bounded(100));
        qint64 nBytes = 1 + random.bounded(200);
        if (nKind < 5)
            nBytes = 255 + random.bounded(0x20000);
        // The second and fourth blocks end their lines with CR LF, but for a few.
        const bool bCrLf = (i / kBlock == 1 || i / kBlock == 3) != (nKind >= 95);
        const quint8 nFlags = quint8((random.bounded(2) ? CLineIndex::FirstOfEntry : 0)
                                     | (random.bounded(2) ? CLineIndex::Plain : 0)
                                     | (bCrLf ? CLineIndex::CrLf : 0) | (nKind == 50 ? CLineIndex::Marked : 0));
        lines.append({nBytes, nFlags});
    }
    CLineIndex index;
    SModel model;
    model.nFirstOffset = 5;
    // A first line alone, so that the runs start anywhere in a block.
    model.Append(index, lines[0].nBytes, lines[0].nFlags);
    for (qsizetype nDone = 1; nDone < lines.size();) {
        // The last run is cut to the lines that remain. With runs of 300 the calls append 300, 300
        // and 184 lines.
        const int n = int(std::min<qsizetype>(runLength, lines.size() - nDone));
        // The callback counts from 0 within the run, hence nDone + j. The run's offset is read
        // from the model before the run is added there.
        index.AppendRun(model.EndOffset(), n, [&](int j) { return lines[nDone + j]; });
        // The model's lists are extended directly, as SModel::Append would append the lines to the
        // index a second time.
        for (int j = 0; j < n; ++j) {
            model.lengths.append(lines[nDone + j].nBytes);
            model.flags.append(lines[nDone + j].nFlags);
        }
        nDone += n;
    }
    const QString difference = FirstDifference(index, model);
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
}

// Nothing of what was cleared, lengths kept aside, marks or line ends, may
// show through in what is appended next.
void TestLineIndex::clearThenReuse()
{
    CLineIndex index;
    SModel first;
    for (int i = 0; i < 3 * kBlock; ++i)
        first.Append(index, i % 3 ? (qint64(1) << 33) + i : 300, CLineIndex::CrLf | CLineIndex::Marked);
    // One line with a different line end, so that the second block holds both kinds when it is
    // cleared.
    first.SetFlag(index, kBlock + 2, CLineIndex::CrLf, false);
    QString difference = FirstDifference(index, first);
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
    index.Clear();
    QCOMPARE(index.size(), 0);
    QCOMPARE(index.EndOffset(), qint64(0));
    QCOMPARE(index.MemoryBytes(), std::size_t(0));
    SModel second;
    for (int i = 0; i < 3 * kBlock; ++i)
        second.Append(index, i % 4 ? 20 : 0x10000, i % 9 ? 0 : CLineIndex::FirstOfEntry);
    difference = FirstDifference(index, second);
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
}

QTEST_GUILESS_MAIN(TestLineIndex)
#include "tst_LineIndex.moc"
