// SPDX-License-Identifier: MIT
#include "TestFiles.h"
#include "ViewFixture.h"

#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>

// Checks how a log view moves on scroll codes, wheel turns, scroll bar actions and Shift keys. Qt
// Test runs a slot once for each row of its _data partner, and every run builds its own fixture,
// so no view state carries over. The two tests of scroll codes set the view's fields and call its
// handlers directly, while the wheel, bar and key tests go through Qt events or bar actions. The
// outcome is read back from the view's top row, left column, follow flag or Shift flag.
class TestLogViewScroll : public QObject
{
    Q_OBJECT

private slots:
    void verticalCodes_data();
    void verticalCodes();
    void horizontalCodes_data();
    void horizontalCodes();
    void wheelMovesOneRow_data();
    void wheelMovesOneRow();
    void barActionsGoThroughTheView();
    void shiftIsTrackedOnlyWithFocus();

private:
    // Tests that load a log write it under a name of their own; the data rows of one test reuse
    // that name.
    CTestFiles m_files;
};

using Code = CLogView::EScrollCode;
// Follow mode of a scroll that does nothing: it must stay as it was.
constexpr int kUnchanged = -1;

void TestLogViewScroll::verticalCodes_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("top");
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("track");
    QTest::addColumn<int>("newTop");
    QTest::addColumn<int>("follow");  // after the scroll, 0 or 1; it starts the other way
    QTest::newRow("line up") << 100 << 10 << int(Code::SB_LINEUP) << 0 << 9 << 0;
    QTest::newRow("line up at the top does nothing") << 100 << 0 << int(Code::SB_LINEUP) << 0 << 0 << kUnchanged;
    QTest::newRow("line down") << 100 << 10 << int(Code::SB_LINEDOWN) << 0 << 11 << 0;
    // The last top row is 100 rows less a page of 20, so 80. The row can't move, yet follow mode
    // must come on.
    QTest::newRow("line down on the last page follows") << 100 << 80 << int(Code::SB_LINEDOWN) << 0 << 80 << 1;
    QTest::newRow("page up") << 100 << 50 << int(Code::SB_PAGEUP) << 0 << 30 << 0;
    // 7 - 20 would be -13, so the top row is held at 0.
    QTest::newRow("page up short of a page") << 100 << 7 << int(Code::SB_PAGEUP) << 0 << 0 << 0;
    QTest::newRow("page down") << 100 << 10 << int(Code::SB_PAGEDOWN) << 0 << 30 << 0;
    // 70 + 20 would be 90; it is held at 80, and reaching past the end turns follow mode on.
    QTest::newRow("page down past the end follows") << 100 << 70 << int(Code::SB_PAGEDOWN) << 0 << 80 << 1;
    QTest::newRow("thumb track") << 100 << 10 << int(Code::SB_THUMBTRACK) << 42 << 42 << 0;
    // Unlike line down and page down, a drag to the last top row leaves follow mode off.
    QTest::newRow("thumb to the bottom") << 100 << 10 << int(Code::SB_THUMBTRACK) << 80 << 80 << 0;
    QTest::newRow("thumb position unchanged does nothing") << 100 << 10 << int(Code::SB_THUMBPOSITION) << 10 << 10 << kUnchanged;
    QTest::newRow("other codes do nothing") << 100 << 10 << int(Code::SB_OTHER) << 0 << 10 << kUnchanged;
    QTest::newRow("no rows: line down does nothing") << 0 << 0 << int(Code::SB_LINEDOWN) << 0 << 0 << kUnchanged;
}

void TestLogViewScroll::verticalCodes()
{
    QFETCH(int, rows);
    QFETCH(int, top);
    QFETCH(int, code);
    QFETCH(int, track);
    QFETCH(int, newTop);
    QFETCH(int, follow);
    SViewFixture fixture(20);
    CLogView& view = fixture.view;
    QCOMPARE(view.Page(), 20);
    // With 0 rows nothing is loaded, and the code is tried on an empty view.
    if (rows > 0)
        QVERIFY(LoadAndWait(view, m_files.WriteLines(QStringLiteral("v.log"), rows)));
    // A scroll that sets follow mode starts from the opposite value, or a flag left alone would
    // pass too. A scroll that does nothing is run from both values, and each must survive.
    for (const bool bStart : {false, true}) {
        if (follow != kUnchanged && bStart == bool(follow))
            continue;
        view.m_nTopRow = top;
        view.m_bFollow = bStart;
        view.OnVScroll(Code(code), track);
        QCOMPARE(view.m_nTopRow, newTop);
        QCOMPARE(view.m_bFollow, follow == kUnchanged ? bStart : bool(follow));
    }
}

void TestLogViewScroll::horizontalCodes_data()
{
    QTest::addColumn<int>("left");
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("track");
    QTest::addColumn<int>("newLeft");
    // Longest line 100 columns, 20 columns in view (page 21 with the partial one).
    QTest::newRow("line left at 0 does nothing") << 0 << int(Code::SB_LINEUP) << 0 << 0;
    QTest::newRow("line left") << 5 << int(Code::SB_LINEUP) << 0 << 4;
    QTest::newRow("line right") << 5 << int(Code::SB_LINEDOWN) << 0 << 6;
    QTest::newRow("line right up to the last column") << 79 << int(Code::SB_LINEDOWN) << 0 << 80;
    // 100 columns less the 20 that fit whole gives 80 as the furthest left column for single
    // steps.
    QTest::newRow("line right no further") << 80 << int(Code::SB_LINEDOWN) << 0 << 80;
    QTest::newRow("page left at 0 stays 0") << 0 << int(Code::SB_PAGEUP) << 0 << 0;
    // A page counts the partial column: 30 - 21 = 9.
    QTest::newRow("page left") << 30 << int(Code::SB_PAGEUP) << 0 << 9;
    QTest::newRow("page right") << 10 << int(Code::SB_PAGEDOWN) << 0 << 31;
    // 60 + 21 would be 81. Paging stops at 100 - 21 = 79, one column before the limit of single
    // steps.
    QTest::newRow("page right stops at the end") << 60 << int(Code::SB_PAGEDOWN) << 0 << 79;
    // From 80, already beyond the paging limit of 79, the view must not jump back to 79.
    QTest::newRow("page right at the end does nothing") << 80 << int(Code::SB_PAGEDOWN) << 0 << 80;
    QTest::newRow("thumb") << 10 << int(Code::SB_THUMBTRACK) << 44 << 44;
}

void TestLogViewScroll::horizontalCodes()
{
    QFETCH(int, left);
    QFETCH(int, code);
    QFETCH(int, track);
    QFETCH(int, newLeft);
    SViewFixture fixture(20);
    CLogView& view = fixture.view;
    // 50 lines, the longest of 100 columns.
    const QByteArray log = QByteArray(100, 'x') + '\n' + QByteArray("y\n").repeated(49);
    QVERIFY(LoadAndWait(view, m_files.Write(QStringLiteral("h.log"), log)));
    // A fixed width keeps the column arithmetic independent of the font.
    view.m_nCharWidth = 10;
    // Makes the viewport 205 pixels wider than the start of the text, whatever the frame and
    // scroll bar take. At 10 pixels a character that is 20 whole columns and half of another,
    // hence a page of 21.
    view.resize(view.width() + view.m_gutter.m_nxText + 205 - view.viewport()->width(), view.height());
    QCOMPARE(view.HPage(), 21);
    view.m_nLeftCol = left;
    view.ScrollToRow(10);
    view.OnHScroll(Code(code), track);
    QCOMPARE(view.m_nLeftCol, newLeft);
    QCOMPARE(view.m_nTopRow, 10);  // horizontal scrolling never moves rows
    QVERIFY(!view.m_bFollow);
}

void TestLogViewScroll::wheelMovesOneRow_data()
{
    QTest::addColumn<int>("delta");
    QTest::addColumn<int>("newTop");
    // Only the sign of the delta counts, not its size: 120 and 30 both go from row 10 to 9.
    QTest::newRow("+120 up") << 120 << 9;
    QTest::newRow("+30 up") << 30 << 9;
    QTest::newRow("-120 down") << -120 << 11;
    QTest::newRow("-1 down") << -1 << 11;
    QTest::newRow("-1200 still one row") << -1200 << 11;
}

void TestLogViewScroll::wheelMovesOneRow()
{
    QFETCH(int, delta);
    QFETCH(int, newTop);
    SViewFixture fixture(20);
    CLogView& view = fixture.view;
    QVERIFY(LoadAndWait(view, m_files.WriteLines(QStringLiteral("w.log"), 100)));
    view.ScrollToRow(10);
    const QPointF pos(100, 20);
    QWheelEvent wheel(pos, view.viewport()->mapToGlobal(pos), QPoint(), QPoint(0, delta), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    // sendEvent returns after the event is handled, so the row can be compared at once.
    QApplication::sendEvent(view.viewport(), &wheel);
    QCOMPARE(view.m_nTopRow, newTop);
}

// The bar only asks; the view decides and the bar shows what it decided.
void TestLogViewScroll::barActionsGoThroughTheView()
{
    SViewFixture fixture(20);
    CLogView& view = fixture.view;
    QVERIFY(LoadAndWait(view, m_files.WriteLines(QStringLiteral("bar.log"), 100)));
    QVERIFY(view.m_bFollow);
    QScrollBar* pBar = view.verticalScrollBar();
    // Qt works out an action's slider position from the bar's own value, step and range, so these
    // must match the view first.
    view.UpdateVScrollBar();
    pBar->triggerAction(QAbstractSlider::SliderPageStepSub);
    // Following 100 rows puts the top at 80, and a page of 20 up gives 60.
    QCOMPARE(view.m_nTopRow, 60);
    QVERIFY(!view.m_bFollow);
    QCOMPARE(pBar->value(), 60);
    pBar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    QCOMPARE(view.m_nTopRow, 61);
    QCOMPARE(pBar->value(), 61);
    // Qt moves the slider position before it signals the action and takes the value from it
    // afterwards. The bar stays at 61 only if the position is put back in between.
    pBar->triggerAction(QAbstractSlider::SliderToMinimum);  // not a scroll of ours
    QCOMPARE(view.m_nTopRow, 61);
    QCOMPARE(pBar->value(), 61);
}

void TestLogViewScroll::shiftIsTrackedOnlyWithFocus()
{
    SViewFixture fixture;
    CLogView& view = fixture.view;
    QWidget other;
    other.show();
    QTest::keyPress(&other, Qt::Key_Shift);
    QVERIFY(!view.m_bShiftDown);
    QTest::keyPress(&view, Qt::Key_Shift);
    QVERIFY(view.m_bShiftDown);
    // This release goes to the other widget, so the view still counts Shift as down until it gets
    // a release itself.
    QTest::keyRelease(&other, Qt::Key_Shift);
    QVERIFY(view.m_bShiftDown);
    QTest::keyRelease(&view, Qt::Key_Shift);
    QVERIFY(!view.m_bShiftDown);
    const int nTop = view.m_nTopRow;
    QTest::keyPress(&view, Qt::Key_PageDown);  // no key scrolls
    QCOMPARE(view.m_nTopRow, nTop);
}

// The class has Q_OBJECT in a .cpp file, so the moc output has to be included after it.
QTEST_MAIN(TestLogViewScroll)
#include "tst_LogViewScroll.moc"
