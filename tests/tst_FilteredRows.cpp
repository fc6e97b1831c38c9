// SPDX-License-Identifier: MIT
#include "FilterFixtures.h"
#include "TestFiles.h"
#include "logstore/LogStore.h"
#include "res/DefaultEntryRule.h"
#include "search/FilteredRows.h"

#include <QTest>

// The row <-> line map, off and on, over kThreeEntriesLog (7 lines).
class TestFilteredRows : public QObject
{
    Q_OBJECT

private slots:
    void mapsRowsAndLines_data();
    void mapsRowsAndLines();
    void linesStoredLaterAreKept();

private:
    CTestFiles m_files;
};

void TestFilteredRows::mapsRowsAndLines_data()
{
    QTest::addColumn<QString>("text");  // empty: no filter
    QTest::addColumn<QList<int>>("lines");      // the line each row shows
    // Nine values, one for each line from -1 to 7. A line that the filter hides gives the row of
    // the next line shown, and a line past the last one shown gives the row count.
    QTest::addColumn<QList<int>>("firstRowAt"); // FirstRowAtOrAfter(line) for lines -1 to 7
    QTest::newRow("no filter") << QString() << QList<int>({0, 1, 2, 3, 4, 5, 6})
                               << QList<int>({0, 0, 1, 2, 3, 4, 5, 6, 7});
    QTest::newRow("whole entries kept") << "target" << QList<int>({0, 1, 2, 3, 6})
                                        << QList<int>({0, 0, 1, 2, 3, 4, 4, 4, 5});
    QTest::newRow("nothing kept") << "absent" << QList<int>() << QList<int>(9, 0);
}

void TestFilteredRows::mapsRowsAndLines()
{
    QFETCH(QString, text);
    QFETCH(QList<int>, lines);
    QFETCH(QList<int>, firstRowAt);
    CLogStore store(DefaultEntryRule());
    QVERIFY(store.OpenFile(m_files.Write(QStringLiteral("rows.log"), kThreeEntriesLog)));
    QCOMPARE(store.ReadWhole(), CLogStore::EWholeRead::Read);
    CFilteredRows rows(store);
    if (!text.isEmpty())
        rows.Apply(text, -1);
    QCOMPARE(rows.IsFiltered(), !text.isEmpty());
    QCOMPARE(rows.GetRowCount(), int(lines.size()));
    for (int nRow = 0; nRow < lines.size(); ++nRow) {
        QCOMPARE(rows.RowToLine(nRow), lines[nRow]);
        QCOMPARE(rows.LineToRow(lines[nRow]), nRow);
    }
    for (int nLine = 0; nLine < store.LineCount(); ++nLine)
        if (!lines.contains(nLine))
            QCOMPARE(rows.LineToRow(nLine), -1);
    // The list begins with line -1, hence the index nLine + 1. The loop also asks for LineCount()
    // itself, one past the last line.
    for (int nLine = -1; nLine <= store.LineCount(); ++nLine)
        QCOMPARE(rows.FirstRowAtOrAfter(nLine), firstRowAt[nLine + 1]);
    rows.Remove();
    QCOMPARE(rows.GetRowCount(), store.LineCount());
    QCOMPARE(rows.RowToLine(4), 4);
}

// A pass's new lines reach the rows only through OnLinesStored, and only
// while the filter is on.
void TestFilteredRows::linesStoredLaterAreKept()
{
    CLogStore store(DefaultEntryRule());
    const QString strPath = m_files.Write(QStringLiteral("later.log"), kThreeEntriesLog);
    QVERIFY(store.OpenFile(strPath));
    QCOMPARE(store.ReadWhole(), CLogStore::EWholeRead::Read);
    CFilteredRows rows(store);
    rows.Apply(QStringLiteral("target"), -1);
    m_files.Append(strPath, "2021-01-05 other\n  has target\n2021-01-06 none\n");
    const CLogStore::SReadStatus status = store.ReadAvailable();
    QCOMPARE(status.eKind, CLogStore::SReadStatus::EKind::Read);
    QCOMPARE(rows.GetRowCount(), 5);
    rows.OnLinesStored(status.nFirstNew, status.nEndNew);
    QCOMPARE(rows.FilteredLines(), QList<int>({0, 1, 2, 3, 6, 7, 8}));
    rows.Remove();
    // The same range again with the filter off: the rows are the store's 7 + 3 lines, none counted
    // twice.
    rows.OnLinesStored(status.nFirstNew, status.nEndNew);
    QCOMPARE(rows.GetRowCount(), 10);
}

QTEST_GUILESS_MAIN(TestFilteredRows)
#include "tst_FilteredRows.moc"
