// SPDX-License-Identifier: MIT
#include "view/WrapAround.h"

#include <QList>
#include <QTest>

#include <utility>

using Ranges = QList<std::pair<int, int>>;
// The macro takes a single argument, so the alias keeps the comma inside the pair type from
// splitting it.
Q_DECLARE_METATYPE(Ranges)

// The halves looked at, in order, and what comes back.
class TestWrapAround : public QObject
{
    Q_OBJECT

private slots:
    void looksAtEachOtherRowOnce_data();
    void looksAtEachOtherRowOnce();
    void stopsAtTheFirstHalfThatFinds();
};

void TestWrapAround::looksAtEachOtherRowOnce_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("rows");
    QTest::addColumn<bool>("forward");
    QTest::addColumn<Ranges>("asked");
    // From row 3 of 10, forward asks for 4 to 9, then wraps to 0 to 2; both ends are inclusive and
    // row 3 itself is left out.
    QTest::newRow("forward from the middle") << 3 << 10 << true << Ranges{{4, 9}, {0, 2}};
    // Backward ranges put the higher row first, so the order within a pair is the direction of the
    // search.
    QTest::newRow("backward from the middle") << 3 << 10 << false << Ranges{{2, 0}, {9, 4}};
    // Nothing lies above row 0, so the wrapped half is empty and must not be asked for at all.
    QTest::newRow("forward from the top") << 0 << 10 << true << Ranges{{1, 9}};
    QTest::newRow("forward from the bottom") << 9 << 10 << true << Ranges{{0, 8}};
    QTest::newRow("backward from the top") << 0 << 10 << false << Ranges{{9, 1}};
    QTest::newRow("backward from the bottom") << 9 << 10 << false << Ranges{{8, 0}};
    QTest::newRow("one row") << 0 << 1 << true << Ranges{};
    QTest::newRow("two rows, backward") << 1 << 2 << false << Ranges{{0, 0}};
}

void TestWrapAround::looksAtEachOtherRowOnce()
{
    QFETCH(int, from);
    QFETCH(int, rows);
    QFETCH(bool, forward);
    QFETCH(Ranges, asked);
    Ranges seen;
    // Answering -1 means not found, which makes the search go on to the wrapped half, so both
    // ranges get recorded.
    const int nFound = FindWrappingAround(from, rows, forward, [&seen](int nFirst, int nLast) {
        seen.append({nFirst, nLast});
        return -1;
    });
    QCOMPARE(nFound, -1);
    QCOMPARE(seen, asked);
}

void TestWrapAround::stopsAtTheFirstHalfThatFinds()
{
    int nCalls = 0;
    // The first half starts at 3 + 1, so the callback returns 4, and a single call shows the
    // wrapped half was skipped.
    const int nFound = FindWrappingAround(3, 10, true, [&nCalls](int nFirst, int) {
        ++nCalls;
        return nFirst;
    });
    QCOMPARE(nFound, 4);
    QCOMPARE(nCalls, 1);
    // Not found away from the row: the wrapped half's answer comes back.
    const int nWrapped = FindWrappingAround(3, 10, true, [](int nFirst, int) { return nFirst == 0 ? 1 : -1; });
    // The half starting at 4 answers -1; the one starting at 0 answers 1.
    QCOMPARE(nWrapped, 1);
}

QTEST_GUILESS_MAIN(TestWrapAround)
#include "tst_WrapAround.moc"
