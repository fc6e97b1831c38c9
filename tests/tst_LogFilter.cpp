// SPDX-License-Identifier: MIT
#include "FilterFixtures.h"
#include "TestFiles.h"
#include "ViewFixture.h"

#include <QFileInfo>
#include <QTest>

namespace {

// 100 entries of two lines (lines 2N and 2N + 1); entries with N % 3 == 1
// hold "keep", so the filter shows entry 3k + 1 on rows 2k and 2k + 1.
QByteArray BigLog()
{
    QByteArray bytes;
    for (int n = 0; n < 100; ++n) {
        bytes += "2021-01-01 entry " + QByteArray::number(n) + (n % 3 == 1 ? " keep" : "") + '\n';
        bytes += "  detail " + QByteArray::number(n) + '\n';
    }
    return bytes;
}

// 100 entries of three lines (lines 3K to 3K + 2), "even" or "odd" after K.
QByteArray ParityLog()
{
    QByteArray bytes;
    for (int k = 0; k < 100; ++k) {
        const QByteArray number = QByteArray::number(k);
        // Under "even", entry 2J takes rows 3J to 3J + 2; under " odd", entry 2J + 1 takes the
        // same rows. The tests work out their expected rows from this.
        bytes += "2021-03-14 entry " + number + (k % 2 ? " odd\n" : " even\n");
        bytes += "  cont a " + number + "\n  cont b " + number + '\n';
    }
    return bytes;
}

} // namespace

// Checks the filter of a CLogView through its effects. A test loads a file, puts the text into the
// host's m_strFilter and calls ApplyFilter with a column, or -1 for anywhere; then it compares the
// rows kept, the selection and the top row. Rows count what is shown, lines what the store holds,
// and the two are equal only while no filter hides anything. OnTimer is called by hand to read
// appended lines at a known moment.
class TestLogFilter : public QObject
{
    Q_OBJECT

private slots:
    void keepsWholeEntries_data();
    void keepsWholeEntries();
    void selectionAndPlace_data();
    void selectionAndPlace();
    void reapplyReadsTheShownLine_data();
    void reapplyReadsTheShownLine();
    void removeKeepsTheLine_data();
    void removeKeepsTheLine();
    void appendedLines_data();
    void appendedLines();
    void appendedAsTheWholeLog_data();
    void appendedAsTheWholeLog();
    void openFileWithoutLines();
    void escapeCancelsTheFilter_data();
    void escapeCancelsTheFilter();

private:
    CTestFiles m_files;
};

// The rows list the store's line numbers that stay visible. With a position, only an entry's first
// line is looked at, but the whole entry is kept.
void TestLogFilter::keepsWholeEntries_data()
{
    QTest::addColumn<QByteArray>("log");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("pos");
    QTest::addColumn<QList<int>>("rows");
    QTest::newRow("text in a continuation line brings the entry")
        << kThreeEntriesLog << "target" << -1 << QList<int>({0, 1, 2, 3, 6});
    QTest::newRow("position 11 on first lines only") << kThreeEntriesLog << "target" << 11 << QList<int>{6};
    QTest::newRow("position 15") << kThreeEntriesLog << "target" << 15 << QList<int>{3};
    QTest::newRow("a continuation line's column does not count") << kThreeEntriesLog << "target" << 2 << QList<int>();
    // The date and a space take columns 0 to 10, so "ab" starts at 11, 14 and 17. Looking only at
    // the first occurrence would miss position 14.
    QTest::newRow("one of several occurrences at the position")
        << QByteArray("2021-01-01 ab ab ab\n") << "ab" << 14 << QList<int>{0};
    QTest::newRow("nothing kept") << kThreeEntriesLog << "absent" << -1 << QList<int>();
    // The log does not begin with a dated line, so the dated third line does not draw the line
    // below it into an entry.
    QTest::newRow("without entry format every line stands alone")
        << QByteArray("hello\n  target\n2021-01-01 x\n target\n") << "target" << -1 << QList<int>({1, 3});
    // Here each line counts as a first line, so the position applies to all of them: "  target"
    // has the text at 2, " target" at 1.
    QTest::newRow("without entry format, with a position")
        << QByteArray("hello\n  target\n2021-01-01 x\n target\n") << "target" << 1 << QList<int>{3};
}

void TestLogFilter::keepsWholeEntries()
{
    QFETCH(QByteArray, log);
    QFETCH(QString, text);
    QFETCH(int, pos);
    QFETCH(QList<int>, rows);
    SViewFixture fixture;
    CLogView& view = fixture.view;
    QVERIFY(LoadAndWait(view, m_files.Write(QStringLiteral("keep.log"), log)));
    // ApplyFilter takes only the position as its argument; the text comes from the host and has to
    // be set first.
    fixture.host.m_strFilter = text;
    view.ApplyFilter(pos);
    // A filter that keeps nothing is still on, with no rows at all, and differs from having no
    // filter.
    QVERIFY(view.Rows().IsFiltered());
    QCOMPARE(view.Rows().FilteredLines(), rows);
    QCOMPARE(view.GetRowCount(), int(rows.size()));
    view.RemoveFilter();
    QVERIFY(!view.Rows().IsFiltered());
    QCOMPARE(view.GetRowCount(), view.Store().LineCount());
}

void TestLogFilter::selectionAndPlace_data()
{
    QTest::addColumn<int>("selLine");
    QTest::addColumn<int>("top");
    QTest::addColumn<bool>("follow");
    QTest::addColumn<int>("selRow");
    QTest::addColumn<int>("newTop");
    QTest::addColumn<bool>("keepsText");
    QTest::newRow("kept line keeps its entry's screen offset") << 63 << 50 << false << 21 << 9 << true;
    QTest::newRow("hidden line: last row of an earlier entry") << 65 << 50 << false << 21 << 7 << false;
    QTest::newRow("hidden line, no earlier entry kept") << 0 << 0 << false << 0 << 0 << false;
    // The last page of 66 rows with 20 on screen starts at 46, whatever the selection.
    QTest::newRow("following: to the end") << 63 << 50 << true << 21 << 46 << true;
    QTest::newRow("entry off screen: brought into view") << 63 << 0 << false << 21 << 16 << true;
}

void TestLogFilter::selectionAndPlace()
{
    QFETCH(int, selLine);
    QFETCH(int, top);
    QFETCH(bool, follow);
    QFETCH(int, selRow);
    QFETCH(int, newTop);
    QFETCH(bool, keepsText);
    SViewFixture fixture(20);
    CLogView& view = fixture.view;
    // The expected top rows hold only for a page of 20 rows.
    QCOMPARE(view.Page(), 20);
    QVERIFY(LoadAndWait(view, m_files.Write(QStringLiteral("big.log"), BigLog())));
    view.m_nTopRow = top;
    view.m_bFollow = follow;
    // No filter is on yet, so a line number can be stored as a row.
    view.m_nSelRow = selLine;
    view.m_sel.Select(2, 4);
    fixture.host.m_strFilter = QStringLiteral("keep");
    view.ApplyFilter(-1);
    QCOMPARE(view.GetRowCount(), 66);
    QCOMPARE(view.m_nSelRow, selRow);
    QCOMPARE(view.m_nTopRow, newTop);
    QCOMPARE(view.m_sel.m_bHasSel, keepsText);
    // The selected columns belong to the text of one line; when the selection has to move to
    // another line they are cleared, and the start column is -1.
    QCOMPARE(view.m_sel.m_nSelStartCol, keepsText ? 2 : -1);
}

// Under "even", line 91 (entry 30) shows on row 46, its entry from row 45,
// five rows below the top.
void TestLogFilter::reapplyReadsTheShownLine_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("selLine");
    QTest::addColumn<int>("selRow");
    QTest::addColumn<int>("newTop");
    QTest::addColumn<bool>("keepsText");
    QTest::newRow("the line passes: its entry's screen offset kept") << "entry" << 91 << 91 << 86 << true;
    // Entries 1, 3, ..., 29 come before entry 30: 45 rows.
    QTest::newRow("the line is hidden: last row of an earlier entry") << " odd" << 89 << 44 << 39 << false;
}

void TestLogFilter::reapplyReadsTheShownLine()
{
    QFETCH(QString, text);
    QFETCH(int, selLine);
    QFETCH(int, selRow);
    QFETCH(int, newTop);
    QFETCH(bool, keepsText);
    SViewFixture fixture(20);
    CLogView& view = fixture.view;
    QVERIFY(LoadAndWait(view, m_files.Write(QStringLiteral("parity.log"), ParityLog())));
    fixture.host.m_strFilter = QStringLiteral("even");
    view.ApplyFilter(-1);
    view.m_bFollow = false;
    view.m_nTopRow = 40;
    view.m_nSelRow = 46;
    QCOMPARE(view.RowToLine(view.m_nSelRow), 91);
    view.m_sel.Select(2, 5);
    fixture.host.m_strFilter = text;
    view.ApplyFilter(-1);
    QCOMPARE(view.m_nSelRow, selRow);
    QCOMPARE(view.RowToLine(view.m_nSelRow), selLine);
    QCOMPARE(view.m_nTopRow, newTop);
    QCOMPARE(view.m_sel.m_bHasSel, keepsText);
    QCOMPARE(view.m_sel.m_nSelStartCol, keepsText ? 2 : -1);
}

void TestLogFilter::removeKeepsTheLine_data()
{
    QTest::addColumn<int>("selRow");
    QTest::addColumn<int>("top");
    QTest::addColumn<int>("line");
    QTest::addColumn<int>("newTop");
    QTest::addColumn<bool>("follow");
    QTest::newRow("same height on screen") << 21 << 9 << 63 << 51 << false;
    // Row 65 is 13 rows below the top, which would put the top at 195 - 13 = 182. The last page of
    // 200 lines starts at 180, so the view stops there and follows.
    QTest::newRow("the end would show: follow") << 65 << 52 << 195 << 180 << true;
    // Row 21 lies above the top row 40, so its line is placed five rows below the new top, as when
    // a filter is applied.
    QTest::newRow("off screen: brought into view") << 21 << 40 << 63 << 58 << false;
}

void TestLogFilter::removeKeepsTheLine()
{
    QFETCH(int, selRow);
    QFETCH(int, top);
    QFETCH(int, line);
    QFETCH(int, newTop);
    QFETCH(bool, follow);
    SViewFixture fixture(20);
    CLogView& view = fixture.view;
    QVERIFY(LoadAndWait(view, m_files.Write(QStringLiteral("remove.log"), BigLog())));
    fixture.host.m_strFilter = QStringLiteral("keep");
    view.ApplyFilter(-1);
    view.m_nSelRow = selRow;
    view.m_nTopRow = top;
    view.m_sel.m_bHasSel = true;
    view.m_sel.m_nSelStartCol = view.m_sel.m_nSelEndCol = 1;
    view.RemoveFilter();
    QCOMPARE(view.m_nSelRow, line);
    QCOMPARE(view.m_nTopRow, newTop);
    QCOMPARE(view.m_bFollow, follow);
    // The text selection outlives the removal except in the row where the view ends up following.
    QCOMPARE(view.m_sel.m_bHasSel, !follow);
}

void TestLogFilter::appendedLines_data()
{
    QTest::addColumn<int>("pos");
    QTest::addColumn<QList<int>>("added");
    // Appended: 7 new entry with the text, 8 its continuation, 9 another
    // entry, 10 its continuation, 11 a continuation holding the text.
    QTest::newRow("anywhere") << -1 << QList<int>({7, 8, 9, 10, 11});
    QTest::newRow("at a position, continuation lines never bring their entry") << 11 << QList<int>({7, 8});
}

void TestLogFilter::appendedLines()
{
    QFETCH(int, pos);
    QFETCH(QList<int>, added);
    SViewFixture fixture;
    CLogView& view = fixture.view;
    const QString strPath = m_files.Write(QStringLiteral("append.log"), kThreeEntriesLog);
    QVERIFY(LoadAndWait(view, strPath));
    fixture.host.m_strFilter = QStringLiteral("target");
    view.ApplyFilter(pos);
    const QList<int> before = view.Rows().FilteredLines();
    m_files.Append(strPath, "2021-01-05 target new\n  cont of passing\n2021-01-06 other\n  cont\n  has target\n");
    view.OnTimer();
    QCOMPARE(view.Rows().FilteredLines(), before + added);
    // All rows fit on the page, so following leaves the top at 0.
    QCOMPARE(view.m_nTopRow, 0);
    QVERIFY(view.m_bFollow);
}

void TestLogFilter::appendedAsTheWholeLog_data()
{
    QTest::addColumn<QByteArray>("log");
    QTest::addColumn<int>("pos");
    QTest::addColumn<QByteArrayList>("appends");  // ticks after each until all is read
    // The first piece is an entry without the text, hidden when it arrives. The second continues
    // it with "has target", so its two lines from the earlier tick must be added too.
    const QByteArrayList bringsEntry = {"2021-01-05 other\n  cont\n", "  has target\n  after\n2021-01-06 no\n",
                                        "2021-01-07 target at 11\n  c\n"};
    // The cuts fall inside "target" and inside a continuation line, so the text is there only once
    // the line is complete.
    const QByteArrayList halfLines = {"2021-01-05 tar", "get\n  co", "nt\n2021-01-06 x\n  tar", "get\n  z\n"};
    // "  target" and " late" become one line across two ticks, in the middle of tens of thousands
    // of lines; the numbering goes on from piece to piece.
    const QByteArrayList many = {ManyEntries(0, 30000), ManyEntries(30000, 7) + "  target", " late\n",
                                 ManyEntries(30007, 40000)};
    QTest::newRow("continuation brings its entry from an earlier tick") << kThreeEntriesLog << -1 << bringsEntry;
    QTest::newRow("at a position only first lines qualify") << kThreeEntriesLog << 11 << bringsEntry;
    QTest::newRow("half lines across ticks") << kThreeEntriesLog << -1 << halfLines;
    QTest::newRow("half lines across ticks, at a position") << kThreeEntriesLog << 11 << halfLines;
    QTest::newRow("kept last entry goes on, holding the text again")
        << kThreeEntriesLog << -1 << QByteArrayList{"  more target\n", "  and more\n2021-01-05 x\n  target\n"};
    QTest::newRow("without entry format every line stands alone")
        << QByteArray("hello\n  target\n") << -1 << QByteArrayList{"  x target\n2021-01-01 y\n", " target\n  w\n"};
    QTest::newRow("many lines a tick") << kThreeEntriesLog << -1 << many;
    QTest::newRow("many lines a tick, at a position") << kThreeEntriesLog << 11 << many;
}

// The lines that arrive are filtered a tick at a time; the rows must be
// those the filter gives over the whole file.
void TestLogFilter::appendedAsTheWholeLog()
{
    QFETCH(QByteArray, log);
    QFETCH(int, pos);
    QFETCH(QByteArrayList, appends);
    const QString strPath = m_files.Write(QStringLiteral("ticks.log"), log);
    SViewFixture following;
    QVERIFY(LoadAndWait(following.view, strPath));
    following.host.m_strFilter = QStringLiteral("target");
    following.view.ApplyFilter(pos);
    const qsizetype nBefore = following.view.Rows().FilteredLines().size();
    for (const QByteArray& bytes : appends) {
        m_files.Append(strPath, bytes);
        // A pass that ran out of time leaves the rest to the next tick.
        for (int nTicks = 0; nTicks < 100 && following.view.Store().ReadOffset() < QFileInfo(strPath).size(); ++nTicks)
            following.view.OnTimer();
    }
    // A second view loads the finished file and filters it in one go, which gives the expected
    // rows.
    SViewFixture whole;
    QVERIFY(LoadAndWait(whole.view, strPath));
    whole.host.m_strFilter = QStringLiteral("target");
    whole.view.ApplyFilter(pos);
    // Without new rows the comparison below would also hold for a view that never filters what
    // arrives.
    QVERIFY(whole.view.Rows().FilteredLines().size() > nBefore);
    QCOMPARE(following.view.Store().LineCount(), whole.view.Store().LineCount());
    QCOMPARE(following.view.Rows().FilteredLines(), whole.view.Rows().FilteredLines());
}

// Lines that complete later are filtered as they come.
void TestLogFilter::openFileWithoutLines()
{
    SViewFixture fixture;
    CLogView& view = fixture.view;
    const QString strPath = m_files.Write(QStringLiteral("none.log"), "2021-01-05 target");
    // The only line has no line end yet, so the load yields no line and reports failure, but the
    // file stays open and followed.
    QVERIFY(!LoadAndWait(view, strPath));
    fixture.host.m_strFilter = QStringLiteral("target");
    view.ApplyFilter(-1);
    QVERIFY(view.Rows().IsFiltered());
    QCOMPARE(view.GetRowCount(), 0);
    m_files.Append(strPath, " now\n");
    view.OnTimer();
    QCOMPARE(view.Rows().FilteredLines(), QList<int>{0});
}

void TestLogFilter::escapeCancelsTheFilter_data()
{
    QTest::addColumn<QString>("before");
    QTest::newRow("no filter on") << QString();
    QTest::newRow("a filter on") << QStringLiteral("even");
}

// The view stays as it was, and the filter that was on keeps filtering
// the lines that arrive.
void TestLogFilter::escapeCancelsTheFilter()
{
    QFETCH(QString, before);
    SViewFixture fixture(10);
    CLogView& view = fixture.view;
    const QString strPath = m_files.Write(QStringLiteral("cancel.log"), ParityLog());
    QVERIFY(LoadAndWait(view, strPath));
    if (!before.isEmpty()) {
        fixture.host.m_strFilter = before;
        QVERIFY(view.ApplyFilter(-1));
    }
    // Takes the view away from the end, so that an unwanted jump to the end or to the selection
    // would change the top row.
    view.ScrollToRow(20);
    view.m_nSelRow = 25;
    const QList<int> arrRows = view.Rows().FilteredLines();
    const int nRows = view.GetRowCount();
    const bool bFollow = view.m_bFollow;

    // Would keep entries 7 and 70 to 79, 33 rows, so a filter applied in spite of Escape would
    // change the row count in both cases.
    fixture.host.m_strFilter = QStringLiteral("entry 7");
    // Has to come before ApplyFilter, which scans within the call and returns false when it is
    // cancelled.
    PressEscapeDuringNextScan(view);
    QVERIFY(!view.ApplyFilter(-1));
    QCOMPARE(view.Rows().IsFiltered(), !before.isEmpty());
    QCOMPARE(view.Rows().FilteredLines(), arrRows);
    QCOMPARE(view.GetRowCount(), nRows);
    QCOMPARE(view.m_nTopRow, 20);
    QCOMPARE(view.m_nSelRow, 25);
    QCOMPARE(view.m_bFollow, bFollow);
    QVERIFY(view.IsFollowTimerActive());

    fixture.host.m_strFilter = before;
    m_files.Append(strPath, "2021-03-14 entry 100 even\n2021-03-14 entry 101 odd\n");
    view.OnTimer();
    // Without a filter both new lines show; under "even" only entry 100 does.
    QCOMPARE(view.GetRowCount(), nRows + (before.isEmpty() ? 2 : 1));
}

QTEST_MAIN(TestLogFilter)
#include "tst_LogFilter.moc"
