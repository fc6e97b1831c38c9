// SPDX-License-Identifier: MIT
#include "TestFiles.h"
#include "ViewFixture.h"

#include <QTest>

// Checks how the log view moves its selection to marked rows and to the start marker. Each data
// row loads a small generated log into a fresh fixture, sets marks, filter and selection directly
// on the view, makes one call and compares the row selected afterwards. The log has to be loaded
// first, since loading itself selects a row and would overwrite what a test had set.
class TestLogMarks : public QObject
{
    Q_OBJECT

private slots:
    void scanOrders_data();
    void scanOrders();
    void foundRowIsBroughtIntoView_data();
    void foundRowIsBroughtIntoView();
    void startMarker_data();
    void startMarker();

private:
    CTestFiles m_files;
};

// Kept in the table as int and cast back in scanOrders, where it picks the direction and whether
// the search starts from an end of the log.
enum EOp { First, Last, Next, Previous };

// Ten one-line entries; marks on the given rows.
void TestLogMarks::scanOrders_data()
{
    QTest::addColumn<QList<int>>("marks");
    QTest::addColumn<int>("selRow");
    QTest::addColumn<int>("op");
    QTest::addColumn<int>("newSel");  // -2: nothing found, nothing changes
    QTest::newRow("first: row 0") << QList<int>{0} << 5 << int(First) << 0;
    QTest::newRow("last: the last row") << QList<int>{9} << 5 << int(Last) << 9;
    QTest::newRow("first from the only marked row") << QList<int>{5} << 5 << int(First) << 5;
    // Next leaves the selected row out even after wrapping: with the one mark on 5 and row 5
    // selected, nothing is found. First, in the row above, does find 5.
    QTest::newRow("next: the only marked row is the selected one") << QList<int>{5} << 5 << int(Next) << -2;
    QTest::newRow("next from 5") << QList<int>({2, 8}) << 5 << int(Next) << 8;
    QTest::newRow("next from 8 wraps") << QList<int>({2, 8}) << 8 << int(Next) << 2;
    QTest::newRow("previous from 2 wraps") << QList<int>({2, 8}) << 2 << int(Previous) << 8;
    QTest::newRow("previous from 5") << QList<int>({2, 8}) << 5 << int(Previous) << 2;
    QTest::newRow("next from the last row: from the top") << QList<int>({2, 8}) << 9 << int(Next) << 2;
    QTest::newRow("previous from the first row: from the end") << QList<int>({2, 8}) << 0 << int(Previous) << 8;
    QTest::newRow("no marks") << QList<int>() << 5 << int(Next) << -2;
    QTest::newRow("no selection: nothing, even from an end") << QList<int>{3} << -1 << int(First) << -2;
}

void TestLogMarks::scanOrders()
{
    QFETCH(QList<int>, marks);
    QFETCH(int, selRow);
    QFETCH(int, op);
    QFETCH(int, newSel);
    SViewFixture fixture;
    CLogView& view = fixture.view;
    QVERIFY(LoadAndWait(view, m_files.WriteLines(QStringLiteral("marks.log"), 10)));
    for (int nRow : marks)
        view.Store().SetMarked(nRow, true);
    view.m_nSelRow = selRow;
    // A partial selection is put there so that its fate can be seen: a found mark clears it and
    // sets the start column to -1, a failed search leaves both as they are.
    view.m_sel.m_nSelStartCol = 1;
    view.m_sel.m_bHasSel = true;
    switch (EOp(op)) {
    case First:
        view.SelectMarkForward(true);
        break;
    case Last:
        view.SelectMarkBackward(true);
        break;
    case Next:
        view.SelectMarkForward(false);
        break;
    case Previous:
        view.SelectMarkBackward(false);
        break;
    }
    // The table uses -2 for "not found" because -1 is already a selection value: no row selected.
    const bool bFound = newSel != -2;
    QCOMPARE(view.m_nSelRow, bFound ? newSel : selRow);
    // A found mark selects the whole row: the next search starts afresh.
    QCOMPARE(view.m_sel.m_bHasSel, !bFound);
    QCOMPARE(view.m_sel.m_nSelStartCol, bFound ? -1 : 1);
}

void TestLogMarks::foundRowIsBroughtIntoView_data()
{
    QTest::addColumn<int>("mark");
    QTest::addColumn<int>("newTop");
    // With 20 rows a page and row 100 on top, rows 100 to 119 are whole. Row 120 is the next one
    // and does not move the view.
    QTest::newRow("just below the last whole row: no scroll") << 120 << 100;
    // A quarter of 20 rows is 5, so row 150 is shown with 145 on top.
    QTest::newRow("further below: a quarter page down") << 150 << 145;
    // Three quarters of 20 rows are 15, so row 50 gets 35 on top. It lies before the selected row
    // 105, and the forward search reaches it by wrapping.
    QTest::newRow("above: three quarters down") << 50 << 35;
}

void TestLogMarks::foundRowIsBroughtIntoView()
{
    QFETCH(int, mark);
    QFETCH(int, newTop);
    SViewFixture fixture(20);
    CLogView& view = fixture.view;
    QVERIFY(LoadAndWait(view, m_files.WriteLines(QStringLiteral("far.log"), 300)));
    view.Store().SetMarked(mark, true);
    view.ScrollToRow(100);
    view.m_nSelRow = 105;
    view.SelectMarkForward(false);
    QCOMPARE(view.m_nSelRow, mark);
    QCOMPARE(view.m_nTopRow, newTop);
}

void TestLogMarks::startMarker_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<int>("marker");
    QTest::addColumn<int>("selRow");
    QTest::newRow("no filter: the marked entry's first row") << QString() << 3 << 3;
    // The filter leaves one row, so the entry after the hidden marker is row 0.
    QTest::newRow("entry hidden: the next entry shown") << "line 7" << 3 << 0;
    QTest::newRow("nothing shown after it: nothing") << "line 1" << 3 << 9;
}

void TestLogMarks::startMarker()
{
    QFETCH(QString, filter);
    QFETCH(int, marker);
    QFETCH(int, selRow);
    SViewFixture fixture;
    CLogView& view = fixture.view;
    QVERIFY(LoadAndWait(view, m_files.WriteLines(QStringLiteral("start.log"), 10)));
    if (!filter.isEmpty()) {
        fixture.host.m_strFilter = filter;
        view.ApplyFilter(-1);
        view.m_nSelRow = 9;  // stands out from any row the marker could give
    }
    // Set after the filter, so that ShowStartMarker has to map the line to a row of the filtered
    // view.
    view.m_nStartMarker = marker;
    view.ShowStartMarker();
    QCOMPARE(view.m_nSelRow, selRow);
}

QTEST_MAIN(TestLogMarks)
#include "tst_LogMarks.moc"
