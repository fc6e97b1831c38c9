#include "logstore/Line.h"
#include "logstore/LineIndex.h"

#include <QRandomGenerator>
#include <QTest>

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
};

void TestLineIndex::lineNumberIsDerivedOnAssignment()
{
    CLine source(QStringLiteral("text"), 10, 2);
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
    copy = copy;
    QCOMPARE(copy.m_nContCount, 3);
}

void TestLineIndex::offsetsAndLengths_data()
{
    QTest::addColumn<qint64>("firstOffset");
    QTest::addColumn<int>("longEvery");
    QTest::newRow("short lines from a BOM") << qint64(3) << 0;
    QTest::newRow("some lines past 64 KiB") << qint64(0) << 7;
    QTest::newRow("offsets past 4 GiB") << (qint64(5) << 30) << 50;
}

// Lengths are kept in 16 bits with the rest aside, offsets as anchors every
// 64 lines: every line must still come back exactly.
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
        qint64 length = 1 + random.bounded(300);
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
    }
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
    QCOMPARE(index.Flags(1), quint8(CLineIndex::CrLf));
    QCOMPARE(index.EntryStart(1), 0);
    index.Clear();
    QCOMPARE(index.size(), 0);
    QCOMPARE(index.MemoryBytes(), std::size_t(0));
    index.Append(100, 4, 0);
    QCOMPARE(index.LineStart(0), qint64(100));
}

QTEST_GUILESS_MAIN(TestLineIndex)
#include "tst_LineIndex.moc"
