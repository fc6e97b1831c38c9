// SPDX-License-Identifier: MIT
#include "TestFiles.h"
#include "ViewFixture.h"
#include "logstore/TextPieces.h"
#include "res/StringTable.h"

#include <QFile>
#include <QLocale>
#include <QScrollBar>
#include <QTest>

namespace {

// Entries at rows 0 (with two continuation lines), 3 and 4.
const QByteArray kLog = "2021-01-01 first entry text\n"
                        "  second line\n"
                        "  third line\n"
                        "2021-01-02 alpha beta gamma\n"
                        "2021-01-03 last\n";

// Both column bounds are inclusive, hence the + 1: a selection from 11 to 15 on row 3 gives
// mid(11, 5), "alpha". The columns are used directly as indexes into the line's text, which holds
// for kLog because it has no tabs.
QString SelectedText(const CLogView& view, int nLine)
{
    const STextSelection& sel = view.m_sel;
    return view.Store().LineText(nLine).mid(sel.m_nSelStartCol, sel.m_nSelEndCol - sel.m_nSelStartCol + 1);
}

} // namespace

// Drives a CLogView with synthetic mouse events sent to its viewport, then reads the view's own
// members and what the fake host was told. Points come from TextPoint and GutterPoint, which use
// the view's current gutter and font metrics, so the tests name rows and cells rather than pixels.
// A text selection passes through two states: a press opens it (m_bHasSel without m_bSelDone), and
// the release either completes it or drops it.
class TestLogViewMouse : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void clickSelectsTheRowOnly();
    void dragSelectsAndTakesOver_data();
    void dragSelectsAndTakesOver();
    void positionTakenWhenChecked();
    void gutterDragSelectsFromColumnZero();
    void doubleClickSelectsAWord_data();
    void doubleClickSelectsAWord();
    void shiftPress_data();
    void shiftPress();
    void marksColumnTogglesTheEntry();
    void rightClickSetsTheStartMarkerOnce();
    void doubleClickInNumbersTogglesThem();
    void leaveDropsAnOpenSelection();
    void pressBelowTheLastRowDoesNothing();
    void selectsOnALongLine_data();
    void selectsOnALongLine();
    void longLineIsReadAside();
    void lineLongerThanTheColumnsRefuses();

private:
    // nRow is a row of the log, but nCol is a cell counted from the left edge of the text area.
    // After horizontal scrolling, the column hit is m_nLeftCol + nCol.
    QPoint TextPoint(int nRow, int nCol) const;
    QPoint GutterPoint(int nRow, int x) const;
    // What a double click sends to a widget: press, release, double click, release.
    void DoubleClick(const QPoint& pt) const;
    QWidget* Viewport() const { return m_pFixture->view.viewport(); }

    CTestFiles m_files;
    std::unique_ptr<SViewFixture> m_pFixture;
};

// QTest runs this before each test function and each data row, so no selection, mark or host
// record carries over. The selected row is cleared after the load, whatever the load left there,
// so that a row found selected later must come from the mouse.
void TestLogViewMouse::init()
{
    m_pFixture = std::make_unique<SViewFixture>(20, 800);
    QVERIFY(LoadAndWait(m_pFixture->view, m_files.Write(QStringLiteral("mouse.log"), kLog)));
    m_pFixture->view.m_nSelRow = -1;
}

// Destroys the view before the next init builds another. QTest calls this after a failed test as
// well.
void TestLogViewMouse::cleanup()
{
    m_pFixture.reset();
}

QPoint TestLogViewMouse::TextPoint(int nRow, int nCol) const
{
    const CLogView& view = m_pFixture->view;
    // Half a cell and half a line are added to hit the centre of the cell, away from the boundary
    // where rounding would decide between neighbours. With a character width of 8, cell 4 is hit
    // 36 pixels into the text.
    return {view.m_gutter.m_nxText + nCol * view.m_nCharWidth + view.m_nCharWidth / 2,
            (nRow - view.m_nTopRow) * view.m_nLineHeight + view.m_nLineHeight / 2};
}

QPoint TestLogViewMouse::GutterPoint(int nRow, int x) const
{
    // Takes only the height from TextPoint. x is a raw viewport coordinate, which is how the tests
    // reach the number and marks columns left of the text.
    return {x, TextPoint(nRow, 0).y()};
}

void TestLogViewMouse::DoubleClick(const QPoint& pt) const
{
    QTest::mouseClick(Viewport(), Qt::LeftButton, Qt::NoModifier, pt);
    QTest::mouseDClick(Viewport(), Qt::LeftButton, Qt::NoModifier, pt);
    // The closing release is part of the gesture: doubleClickInNumbersTogglesThem checks that
    // m_bDblClick is no longer set once it has been handled.
    QTest::mouseRelease(Viewport(), Qt::LeftButton, Qt::NoModifier, pt);
}

// Press and release fall on the same cell with no move between them. The selection that the press
// opens must be gone again, with its start column back at -1, and the host's search text must stay
// untouched.
void TestLogViewMouse::clickSelectsTheRowOnly()
{
    CLogView& view = m_pFixture->view;
    QTest::mouseClick(Viewport(), Qt::LeftButton, Qt::NoModifier, TextPoint(1, 4));
    QCOMPARE(view.m_nSelRow, 1);
    QVERIFY(!view.m_sel.m_bHasSel);
    QCOMPARE(view.m_sel.m_nSelStartCol, -1);
    QVERIFY(m_pFixture->host.m_strSearch.isEmpty());
}

void TestLogViewMouse::dragSelectsAndTakesOver_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<QString>("selected");  // empty: no text selection
    // The cell under the release is not included. Row 3 reads "2021-01-02 alpha beta gamma", so
    // dragging from 11 to 16 takes columns 11 to 15.
    QTest::newRow("to the right") << 11 << 16 << "alpha";
    // The line has 27 columns, so the end is held at column 26 although the pointer is at cell 60.
    QTest::newRow("past the end stops at the last character") << 22 << 60 << "gamma";
    QTest::newRow("to the left clears") << 16 << 11 << "";
}

void TestLogViewMouse::dragSelectsAndTakesOver()
{
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(QString, selected);
    CLogView& view = m_pFixture->view;
    QTest::mousePress(Viewport(), Qt::LeftButton, Qt::NoModifier, TextPoint(3, from));
    // Checked between press and release: the selection exists already but is still open.
    QVERIFY(view.m_sel.m_bHasSel && !view.m_sel.m_bSelDone);
    QTest::mouseMove(Viewport(), TextPoint(3, to));
    QTest::mouseRelease(Viewport(), Qt::LeftButton, Qt::NoModifier, TextPoint(3, to));
    QCOMPARE(view.m_nSelRow, 3);
    // A drag to the left must leave no trace: no selection, no found entry for a later search to
    // start from, and nothing sent to the host.
    if (selected.isEmpty()) {
        QVERIFY(!view.m_sel.m_bHasSel);
        QCOMPARE(view.m_search.m_nFoundEntry, -1);
        QVERIFY(m_pFixture->host.m_strSearch.isEmpty());
        return;
    }
    QVERIFY(view.m_sel.m_bHasSel && view.m_sel.m_bSelDone);
    QCOMPARE(SelectedText(view, 3), selected);
    QCOMPARE(m_pFixture->host.m_strSearch, selected);
    QVERIFY(m_pFixture->host.m_nSearchUpdates > 0);
    // The position is handed over only when the host has it checked; positionTakenWhenChecked
    // covers the other case.
    QVERIFY(m_pFixture->host.m_strPosition.isEmpty());
    // A following search goes on from the selected occurrence.
    QCOMPARE(view.m_search.m_nFoundEntry, 3);
    QCOMPARE(view.m_search.m_nMatchEntry, 3);
    // QList::value gives 0 for an index out of range. Both drags that get here start at column 11
    // or later, so a wrong match index fails the comparison instead of reading outside the list.
    QCOMPARE(view.m_search.m_arrMatchCols.value(view.m_search.m_nMatchIndex), view.m_sel.m_nSelStartCol);
}

// The host receives the position counted from 1, as text: "beta" starts at column 17, so the field
// reads "18". The drag ends on cell 21, one past the word.
void TestLogViewMouse::positionTakenWhenChecked()
{
    m_pFixture->host.m_bPositionChecked = true;
    QTest::mousePress(Viewport(), Qt::LeftButton, Qt::NoModifier, TextPoint(3, 17));
    QTest::mouseMove(Viewport(), TextPoint(3, 21));
    QTest::mouseRelease(Viewport(), Qt::LeftButton, Qt::NoModifier, TextPoint(3, 21));
    QCOMPARE(m_pFixture->host.m_strSearch, QStringLiteral("beta"));
    QCOMPARE(m_pFixture->host.m_strPosition, QStringLiteral("18"));
}

void TestLogViewMouse::gutterDragSelectsFromColumnZero()
{
    CLogView& view = m_pFixture->view;
    // x = 10 lies in the line numbers, so the press selects the row and starts a row drag instead
    // of a text selection.
    QTest::mousePress(Viewport(), Qt::LeftButton, Qt::NoModifier, GutterPoint(4, 10));
    QVERIFY(view.m_bRowDrag);
    QCOMPARE(view.m_nSelRow, 4);
    // Moving on into the text turns the row drag into a selection anchored at column 0. Cell 4 is
    // the exclusive end, which leaves columns 0 to 3, "2021".
    QTest::mouseMove(Viewport(), TextPoint(4, 4));
    QTest::mouseRelease(Viewport(), Qt::LeftButton, Qt::NoModifier, TextPoint(4, 4));
    QVERIFY(!view.m_bRowDrag);
    QCOMPARE(m_pFixture->host.m_strSearch, QStringLiteral("2021"));
}

void TestLogViewMouse::doubleClickSelectsAWord_data()
{
    QTest::addColumn<int>("col");
    QTest::addColumn<QString>("word");
    QTest::newRow("inside a word") << 19 << "beta";
    QTest::newRow("first character") << 17 << "beta";
    // Column 16 is the space between "alpha" and "beta". The search for a word goes to the right
    // from there, not back to the word before.
    QTest::newRow("on a space: the next word") << 16 << "beta";
    // Hyphens do not end a word, so the whole date is taken.
    QTest::newRow("at column 0") << 2 << "2021-01-02";
}

void TestLogViewMouse::doubleClickSelectsAWord()
{
    QFETCH(int, col);
    QFETCH(QString, word);
    CLogView& view = m_pFixture->view;
    DoubleClick(TextPoint(3, col));
    QCOMPARE(view.m_nSelRow, 3);
    QVERIFY(view.m_sel.m_bHasSel && view.m_sel.m_bSelDone);
    QCOMPARE(m_pFixture->host.m_strSearch, word);
    QCOMPARE(SelectedText(view, 3), word);
}

void TestLogViewMouse::shiftPress_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<bool>("extends");
    QTest::newRow("same entry extends from the anchor") << 3 << true;
    QTest::newRow("another entry clears") << 4 << false;
}

// A completed drag provides the anchor, column 11. A press with Shift on the same entry moves the
// end to just before the pressed column, 22 - 1 = 21, and on another entry it drops the selection.
// The pressed row becomes the selected one in both cases.
void TestLogViewMouse::shiftPress()
{
    QFETCH(int, row);
    QFETCH(bool, extends);
    CLogView& view = m_pFixture->view;
    QTest::mousePress(Viewport(), Qt::LeftButton, Qt::NoModifier, TextPoint(3, 11));
    QTest::mouseMove(Viewport(), TextPoint(3, 16));
    QTest::mouseRelease(Viewport(), Qt::LeftButton, Qt::NoModifier, TextPoint(3, 16));
    // The key goes to the view itself rather than the viewport, and m_bShiftDown records it. The
    // press below carries the Shift modifier too, so both sources agree.
    QTest::keyPress(&view, Qt::Key_Shift);
    QVERIFY(view.m_bShiftDown);
    QTest::mousePress(Viewport(), Qt::LeftButton, Qt::ShiftModifier, TextPoint(row, 22));
    QCOMPARE(view.m_nSelRow, row);
    QCOMPARE(view.m_sel.m_bHasSel, extends);
    if (extends) {
        QCOMPARE(view.m_sel.m_nSelStartCol, 11);
        QCOMPARE(view.m_sel.m_nSelEndCol, 21);
    }
}

// A mark belongs to an entry, not to a row: clicking continuation row 2 marks row 0, and clicking
// row 1 later removes that same mark. The selected row is still the one that was clicked.
void TestLogViewMouse::marksColumnTogglesTheEntry()
{
    CLogView& view = m_pFixture->view;
    const int xMarks = view.m_gutter.m_nxMarks + 10;
    QTest::mouseClick(Viewport(), Qt::LeftButton, Qt::NoModifier, GutterPoint(2, xMarks));
    QVERIFY(view.Store().IsMarked(0));  // on the entry's first line
    QVERIFY(!view.Store().IsMarked(2));
    QCOMPARE(view.m_nMarkCount, 1);
    QCOMPARE(view.m_nSelRow, 2);
    QTest::mouseClick(Viewport(), Qt::LeftButton, Qt::NoModifier, GutterPoint(4, xMarks));
    QCOMPARE(view.m_nMarkCount, 2);
    QTest::mouseClick(Viewport(), Qt::LeftButton, Qt::NoModifier, GutterPoint(1, xMarks));
    QVERIFY(!view.Store().IsMarked(0));
    // The host is told the new total after each toggle: one entry marked, two marked, then back to
    // one.
    QCOMPARE(m_pFixture->host.m_markCounts, QList<int>({1, 2, 1}));
}

// The marker is stored as the first row of the clicked entry, so row 2 gives 0. Once set, a right
// click on another entry leaves it in place, and a right click in the text does not set it at all.
void TestLogViewMouse::rightClickSetsTheStartMarkerOnce()
{
    CLogView& view = m_pFixture->view;
    const int xMarks = view.m_gutter.m_nxMarks + 10;
    QTest::mouseClick(Viewport(), Qt::RightButton, Qt::NoModifier, TextPoint(1, 3));
    QCOMPARE(view.m_nStartMarker, -1);
    QTest::mouseClick(Viewport(), Qt::RightButton, Qt::NoModifier, GutterPoint(2, xMarks));
    QCOMPARE(view.m_nStartMarker, 0);
    QCOMPARE(view.m_nSelRow, 2);
    QVERIFY(m_pFixture->host.m_bStartMarkerButtons);
    QTest::mouseClick(Viewport(), Qt::RightButton, Qt::NoModifier, GutterPoint(4, xMarks));
    QCOMPARE(view.m_nStartMarker, 0);
}

void TestLogViewMouse::doubleClickInNumbersTogglesThem()
{
    CLogView& view = m_pFixture->view;
    DoubleClick(GutterPoint(1, 20));
    // Hiding the numbers takes their 52 pixels out of the layout: 54 becomes 2, 76 becomes 24 and
    // 79 becomes 27.
    QCOMPARE(GutterEdges(view), QList<int>({2, 2, 2, 24, 27}));
    QVERIFY(!view.m_bDblClick);  // the release that follows only cleared it
    QVERIFY(!view.m_sel.m_bHasSel);
    // With the numbers hidden, x = 1 lies in the narrow strip left of the marks, and a double
    // click there brings them back.
    DoubleClick(GutterPoint(1, 1));
    QCOMPARE(GutterEdges(view), QList<int>({2, 54, 54, 76, 79}));
}

void TestLogViewMouse::leaveDropsAnOpenSelection()
{
    CLogView& view = m_pFixture->view;
    QTest::mousePress(Viewport(), Qt::LeftButton, Qt::NoModifier, TextPoint(3, 11));
    QTest::mouseMove(Viewport(), TextPoint(3, 14));
    QVERIFY(view.m_bMouseTracked);
    // The pointer is on cell 14, so the open selection already ends at column 13 before any
    // release.
    QCOMPARE(view.m_sel.m_nSelEndCol, 13);
    QEvent leave(QEvent::Leave);
    // sendEvent delivers the event before it returns, so the checks can follow directly. The open
    // text selection is dropped, but the row stays selected.
    QApplication::sendEvent(Viewport(), &leave);
    QVERIFY(!view.m_bMouseTracked);
    QVERIFY(!view.m_sel.m_bHasSel);
    QCOMPARE(view.m_nSelRow, 3);
}

void TestLogViewMouse::pressBelowTheLastRowDoesNothing()
{
    CLogView& view = m_pFixture->view;
    // A known row is selected beforehand, so that an unwanted change or clearing would show. The
    // log has five rows, which puts row 10 in the empty area.
    view.m_nSelRow = 2;
    DoubleClick(TextPoint(10, 3));
    QCOMPARE(view.m_nSelRow, 2);
    QVERIFY(!view.m_sel.m_bHasSel);
}

void TestLogViewMouse::selectsOnALongLine_data()
{
    QTest::addColumn<QString>("unit");  // repeated to past 4 MiB
    QTest::addColumn<int>("fromEnd");   // the double-clicked column, from the line's end
    // Counting back 8 columns from the end lands on the "t" of "beta".
    QTest::newRow("a word of non-ASCII text") << "caf\u00e9 \u2192\t" << 8;
    // The suffix is 17 columns long, so 30 from the end lies in the repeated part. That part has
    // no space, so the word runs from column 11 over more than four million columns.
    QTest::newRow("a word across pieces") << "\u00e9\U0001F600" << 30;
}

// A double click and a drag near the end of a line of a few MiB select the
// text under the pointer, reading no more than a piece at a time.
void TestLogViewMouse::selectsOnALongLine()
{
    QFETCH(QString, unit);
    QFETCH(int, fromEnd);
    QString strLine = QStringLiteral("2021-01-02 ");
    while (strLine.size() < (4 << 20) + 5)
        strLine += unit;
    strLine += QStringLiteral(" alpha beta gamma");
    CLogView& view = m_pFixture->view;
    view.CloseLog();
    QVERIFY(LoadAndWait(view, m_files.Write(QStringLiteral("long.log"), ("2021-01-01 x\n" + strLine + "\n").toUtf8())));
    // replace changes strLine itself, so it has to come after the file is written with its real
    // tabs. Each tab counts as four columns wherever it stands, and all columns below refer to
    // this expanded text.
    const QString strShown = strLine.replace(u'\t', QLatin1String("    "));
    const int nCol = int(strShown.size()) - fromEnd;
    // Scrolling to nCol - 5 puts the wanted column at cell 5, which is where TextPoint(1, 5)
    // points.
    view.OnHScroll(CLogView::SB_THUMBTRACK, nCol - 5);
    QCOMPARE(view.m_nLeftCol, nCol - 5);

    DoubleClick(TextPoint(1, 5));
    // The expected word is bounded by the nearest spaces on either side of the clicked column,
    // worked out independently of the view.
    const int nStart = int(strShown.lastIndexOf(u' ', nCol)) + 1;
    const int nEnd = int(strShown.indexOf(u' ', nCol));
    QCOMPARE(view.m_sel.m_nSelStartCol, nStart);
    QCOMPARE(view.m_sel.m_nSelEndCol, nEnd - 1);
    QVERIFY(m_pFixture->host.m_strSearch == strShown.sliced(nStart, nEnd - nStart));

    QTest::mousePress(Viewport(), Qt::LeftButton, Qt::NoModifier, TextPoint(1, 0));
    QTest::mouseMove(Viewport(), TextPoint(1, 4));
    QTest::mouseRelease(Viewport(), Qt::LeftButton, Qt::NoModifier, TextPoint(1, 4));
    // Cells 0 to 3 are columns nCol - 5 to nCol - 2. In the first data row that is "ha b": unlike
    // a double click, a drag does not stop at a space.
    QCOMPARE(m_pFixture->host.m_strSearch, strShown.sliced(nCol - 5, 4));
    QCOMPARE(view.m_search.m_arrMatchCols.value(view.m_search.m_nMatchIndex), nCol - 5);
    QVERIFY(view.Store().File()->LargestRead() <= CTextPieces::kPieceBytes + 4);
}

// A double click on a line of megabytes reads it on a worker, as a scan:
// the window answers meanwhile, and Escape cancels it. Read at once, the
// line would be selected before the Escape came.
void TestLogViewMouse::longLineIsReadAside()
{
    QString strLine = QStringLiteral("2021-01-02 word ");
    while (strLine.size() < (8 << 20))
        strLine += QStringLiteral("caf\u00e9 ");
    CLogView& view = m_pFixture->view;
    view.CloseLog();
    QVERIFY(LoadAndWait(view, m_files.Write(QStringLiteral("aside.log"), ("2021-01-01 x\n" + strLine + "\n").toUtf8())));
    // Emptied so that the empty text expected after the cancelled scan shows that nothing was
    // handed over.
    m_pFixture->host.m_strSearch.clear();
    view.ScrollToRow(0);
    // Has to be armed before the double click, because it acts on the next scan. It is not armed
    // again, so the second double click below runs to its end.
    PressEscapeDuringNextScan(view);
    DoubleClick(TextPoint(1, 12));
    QVERIFY(!view.m_sel.m_bHasSel);
    QCOMPARE(m_pFixture->host.m_strSearch, QString());

    DoubleClick(TextPoint(1, 12));
    QCOMPARE(m_pFixture->host.m_strSearch, QStringLiteral("word"));
    // "word" covers columns 11 to 14 and occurs once in the line, so column 11 is the one match to
    // be listed.
    QCOMPARE(view.m_search.m_arrMatchCols, QList<int>{11});
}

// Past 2^31 characters a line's columns no longer fit an int: the view
// goes as far as its last column and says so rather than wrap.
void TestLogViewMouse::lineLongerThanTheColumnsRefuses()
{
    constexpr int kLast = CLogStore::kMaxColumns;
    // Row 1's text starts at byte 17, and column k is byte 17 + k: NUL
    // characters where the file has a hole, a few words at its end. Every
    // whole pass over the line costs seconds, more under the sanitizers:
    // the test makes few.
    const qint64 nText = 17;
    const QString strPath = m_files.Path(QStringLiteral("huge.log"));
    QFile file(strPath);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("2021-01-01 first\n2021-01-02 ");
    // The shift is done in 64 bits, since 1 << 31 does not fit an int. Seeking past the end and
    // writing there leaves a gap that reads as NUL bytes. The words after it begin at column 2^31
    // + 100, beyond the range of int.
    QVERIFY(file.seek(nText + (qint64(1) << 31) + 100));
    file.write(" needle end\n");
    file.close();
    CLogView& view = m_pFixture->view;
    CScriptedPrompter& prompter = m_pFixture->prompter;
    view.CloseLog();
    QVERIFY(LoadAndWait(view, strPath));
    QCOMPARE(view.Store().MaxLineLen(), kLast);
    // At the far right the page ends on column kLast: with a page of 100 cells the leftmost column
    // is kLast - 99.
    QCOMPARE(view.horizontalScrollBar()->maximum(), kLast - view.HPage() + 1);

    // The search finds the row, and no column it could select.
    const QString strRefusal = StringTable::Load(StringTable::IDS_PAST_LAST_COLUMN)
                                   .arg(QLocale(QLocale::French).toString(kLast));
    // Starting from row 0 makes the move to row 1 visible. The row can be selected although the
    // match column cannot be expressed, hence the single error and the start column of -1.
    view.m_nSelRow = 0;
    m_pFixture->host.m_strSearch = QStringLiteral("needle");
    view.SearchForward(true);
    QCOMPARE(view.m_nSelRow, 1);
    QVERIFY(!view.m_sel.m_bHasSel);
    QCOMPARE(view.m_sel.m_nSelStartCol, -1);
    QCOMPARE(prompter.m_asked.size(), 1);
    QCOMPARE(prompter.m_asked[0].strKind, QStringLiteral("error"));
    QCOMPARE(prompter.m_asked[0].strText, strRefusal);

    // At the last column, a word running past it is not selected.
    view.OnHScroll(CLogView::SB_THUMBTRACK, view.horizontalScrollBar()->maximum());
    const int nLeft = view.m_nLeftCol;
    QCOMPARE(nLeft, kLast - view.HPage() + 1);
    // Turns the last column into a cell of the scrolled view: kLast - 1 - (kLast - HPage() + 1) is
    // HPage() - 2, which is still on screen.
    DoubleClick(TextPoint(1, kLast - 1 - nLeft));
    QVERIFY(!view.m_sel.m_bHasSel);
    QCOMPARE(view.m_sel.m_nSelStartCol, -1);
    QCOMPARE(m_pFixture->host.m_strSearch, QStringLiteral("needle"));
    // The prompter keeps everything it was asked, so the second refusal is entry 1. The search
    // text stays as it was before the double click.
    QCOMPARE(prompter.m_asked.size(), 2);
    QCOMPARE(prompter.m_asked[1].strText, strRefusal);
}

// The .moc include after this is needed because the Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(TestLogViewMouse)
#include "tst_LogViewMouse.moc"
