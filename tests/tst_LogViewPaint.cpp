// SPDX-License-Identifier: MIT
#include "FakeHost.h"
#include "ScriptedPrompter.h"
#include "TestFiles.h"
#include "ViewFixture.h"
#include "view/LogView.h"
#include "view/ViewColors.h"

#include <QApplication>
#include <QImage>
#include <QScreen>
#include <QTest>

namespace {

// Pixels are compared with these colours for exact equality, so a change of one step in a
// component fails the tests. Several have more than one role: kBlack is both first-line text and
// the hover bar, kWhite both the line numbers and the outer part of a mark. paletteColours expects
// the same set on any light palette.
const QColor kPage(250, 250, 250);
const QColor kGutter(190, 190, 190);
const QColor kSelectedEntry(230, 230, 230);
const QColor kWhite(255, 255, 255);
const QColor kMarkInner(234, 183, 102);
const QColor kRed(255, 0, 0);
const QColor kBlack(0, 0, 0);
const QColor kBlue(0, 0, 255);
const QColor kContinuation(80, 80, 80);

// Six lines: a one-line entry, an entry with two continuation lines, and
// two more one-line entries.
const QByteArray kEntries = "2021-03-14 10:00:00 one\n"
                            "2021-03-14 10:00:01 two\n"
                            "  cont a\n"
                            "  cont b\n"
                            "2021-03-14 10:00:04 three\n"
                            "2021-03-14 10:00:05 four\n";
// Has to agree with the number of lines in kEntries: the tests use it to tell rows of the log from
// the empty area below.
constexpr int kEntryLines = 6;

// A shown view without scroll bars, its viewport nRows rows high, holding
// a loaded log and no selection.
struct SPaintFixture
{
    CFakeHost host;
    CScriptedPrompter prompter;
    // Declared after host and prompter because it is built with references to both. Members are
    // destroyed in reverse order, so the view also goes first.
    CLogView view{host, prompter};

    SPaintFixture(const QString& strPath, int nRows = 10, int nWidth = 400)
    {
        // With the scroll bars off, nothing is taken from the requested size, so the viewport
        // height stays a whole number of rows.
        view.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view.resize(nWidth, nRows * view.m_nLineHeight);
        view.show();
        // A failure here is recorded against the test that builds the fixture.
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QVERIFY(LoadAndWait(view, strPath));
        // Done after the load, so that a test starts from row 0 with nothing selected wherever
        // loading left the view. Tests then write the members they need directly before they grab.
        view.m_nTopRow = 0;
        view.m_nSelRow = -1;
        view.ClearTextSelection();
    }

    // Renders the viewport on the spot, without waiting for a repaint, and image coordinates are
    // taken as viewport coordinates. Tests also call it just to make a paint happen, because
    // painting updates the host's status text and m_bFollow.
    QImage Grab() const { return view.viewport()->grab().toImage(); }

    // Takes a row counted from the top of the viewport, not a row of the log. The middle avoids
    // the frame, which runs along row edges. With a line height of 16, row 2 gives 40.
    int RowMid(int nScreenRow) const { return nScreenRow * view.m_nLineHeight + view.m_nLineHeight / 2; }
    // Counts cells on screen: the column shown in a cell is m_nLeftCol + nCell.
    int CellX(int nCell) const { return view.m_gutter.m_nxText + nCell * view.m_nCharWidth; }
    QRect CellRect(int nCell, int nScreenRow) const
    {
        return QRect(CellX(nCell), nScreenRow * view.m_nLineHeight, view.m_nCharWidth, view.m_nLineHeight);
    }
    // Runs to the right edge of the viewport, so on a selected entry it includes the frame's right
    // side.
    QRect TextRowRect(int nScreenRow) const
    {
        const int nxText = view.m_gutter.m_nxText;
        return QRect(nxText, nScreenRow * view.m_nLineHeight, view.viewport()->width() - nxText, view.m_nLineHeight);
    }

    // Lays the gutter out again without the number column. Marks and text move left, so edges must
    // be read from m_gutter after this call.
    void HideNumbers() { view.m_gutter.LayOut(false); }
};

// The area is clipped to the image, so a rectangle partly outside it counts just what can be read,
// and one wholly outside gives 0. QRect's right and bottom are inclusive, hence <= in the loops.
int CountColor(const QImage& image, const QRect& rect, const QColor& color)
{
    int nCount = 0;
    const QRect clipped = rect & image.rect();
    for (int y = clipped.top(); y <= clipped.bottom(); ++y)
        for (int x = clipped.left(); x <= clipped.right(); ++x)
            nCount += image.pixelColor(x, y) == color;
    return nCount;
}

// Pixels whose lightness is in [nMin, nMax).
int CountLightness(const QImage& image, const QRect& rect, int nMin, int nMax)
{
    int nCount = 0;
    const QRect clipped = rect & image.rect();
    for (int y = clipped.top(); y <= clipped.bottom(); ++y) {
        for (int x = clipped.left(); x <= clipped.right(); ++x) {
            const int nLightness = image.pixelColor(x, y).lightness();
            nCount += nLightness >= nMin && nLightness < nMax;
        }
    }
    return nCount;
}

// Pixels that are neither of the two background colours a cell can have.
bool HasInk(const QImage& image, const QRect& rect)
{
    const QRect clipped = rect & image.rect();
    for (int y = clipped.top(); y <= clipped.bottom(); ++y)
        for (int x = clipped.left(); x <= clipped.right(); ++x)
            if (const QColor c = image.pixelColor(x, y); c != kPage && c != kSelectedEntry)
                return true;
    return false;
}

// x of the rightmost inked pixel in rect, -1 when none.
int RightmostInk(const QImage& image, const QRect& rect)
{
    // Tests strips one pixel wide from the right and stops at the first one with ink, so the
    // result is the right edge of the last glyph.
    for (int x = rect.right(); x >= rect.left(); --x)
        if (HasInk(image, QRect(x, rect.top(), 1, rect.height())))
            return x;
    return -1;
}

// The darkest pixel in rect, by the sum of its components.
QColor Darkest(const QImage& image, const QRect& rect)
{
    QColor darkest = kWhite;
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        for (int x = rect.left(); x <= rect.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.red() + c.green() + c.blue() < darkest.red() + darkest.green() + darkest.blue())
                darkest = c;
        }
    }
    return darkest;
}

// The pixel in rect that differs most from back: a glyph's full ink, not
// its antialiased edge.
QColor FarthestFrom(const QImage& image, const QRect& rect, const QColor& back)
{
    const auto distance = [&back](const QColor& c) {
        return qAbs(c.red() - back.red()) + qAbs(c.green() - back.green()) + qAbs(c.blue() - back.blue());
    };
    // Starting from the background means that a plain area returns that colour itself. On the
    // page, black is at distance 750 and a mid-grey edge pixel of 125 at 375, so the full ink
    // wins.
    QColor farthest = back;
    const QRect clipped = rect & image.rect();
    for (int y = clipped.top(); y <= clipped.bottom(); ++y) {
        for (int x = clipped.left(); x <= clipped.right(); ++x) {
            if (const QColor c = image.pixelColor(x, y); distance(c) > distance(farthest))
                farthest = c;
        }
    }
    return farthest;
}

// A palette built around a window colour, as a desktop theme would give.
QPalette ThemePalette(const QColor& window, const QColor& highlight)
{
    QPalette palette(window);
    palette.setColor(QPalette::Highlight, highlight);
    return palette;
}

} // namespace

// Checks what CLogView paints. A typical test builds an SPaintFixture, writes the view's state
// straight into its members, grabs the viewport and compares single pixels or pixel counts. Column
// edges are read from m_gutter, while the shapes inside the marks column are checked at fixed
// offsets from m_nxMarks. Input events play no part here: hover state is set through
// m_bMouseTracked, m_nMouseRow and m_ptMouse together.
class TestLogViewPaint : public QObject
{
    Q_OBJECT

private slots:
    void gutterLayout_data();
    void gutterLayout();
    void lineNumberRightAligned_data();
    void lineNumberRightAligned();
    void lineNumbersPastSevenDigits();
    void selectedEntry_data();
    void selectedEntry();
    void marks_data();
    void marks();
    void startMarker_data();
    void startMarker();
    void hoverBar_data();
    void hoverBar();
    void textSelection_data();
    void textSelection();
    void textColours_data();
    void textColours();
    void statusText_data();
    void statusText();
    void followRule_data();
    void followRule();
    void emptyView();
    void oneCellPerColumn_data();
    void oneCellPerColumn();
    void combiningMarkOnDottedCircle();
    void scrolledLongLine_data();
    void scrolledLongLine();
    void contrastRatio_data();
    void contrastRatio();
    void paletteColours_data();
    void paletteColours();
    void followsPaletteChange();

private:
    QString EntriesLog() const { return m_files.Write(QStringLiteral("entries.log"), kEntries); }

    CTestFiles m_files;
};

void TestLogViewPaint::gutterLayout_data()
{
    QTest::addColumn<bool>("bNumbers");
    QTest::newRow("numbers shown") << true;
    QTest::newRow("numbers hidden") << false;
}

void TestLogViewPaint::gutterLayout()
{
    QFETCH(bool, bNumbers);
    SPaintFixture f(EntriesLog());
    if (!bNumbers)
        f.HideNumbers();
    const CLogView& v = f.view;
    const SGutter& g = v.m_gutter;
    const QImage image = f.Grab();
    const int yRow = f.RowMid(0);
    // The log has six rows, so screen row 8 is empty in a viewport of ten.
    const int yBelow = f.RowMid(8);  // below the last row

    // The gutter's stripes run the full height, so the same colours are expected beside a row and
    // below the last one.
    for (const int y : {yRow, yBelow}) {
        QCOMPARE(image.pixelColor(0, y), kPage);
        // The separator is the last two pixels before m_nxNumberEnd. With the numbers hidden that
        // edge is at 2, so these checks read pixels 0 and 1.
        QCOMPARE(image.pixelColor(g.m_nxNumberEnd - 2, y), kPage);  // separator
        QCOMPARE(image.pixelColor(g.m_nxNumberEnd - 1, y), kPage);
        QCOMPARE(image.pixelColor(g.m_nxMarks, y), kGutter);
        QCOMPARE(image.pixelColor(g.m_nxMarksEnd - 1, y), kGutter);
        QCOMPARE(CountColor(image, QRect(g.m_nxMarksEnd, y, g.m_nxText - g.m_nxMarksEnd, 1), kPage),
                 g.m_nxText - g.m_nxMarksEnd);
    }
    // Read below the last row, where no digit can be in the way.
    if (bNumbers)
        QCOMPARE(image.pixelColor(g.m_nxNumber, yBelow), kGutter);

    const QRect numberArea(g.m_nxNumber, 0, g.m_nxNumberEnd - 2 - g.m_nxNumber, v.m_nLineHeight);
    // Nothing is marked, so white in this area can come only from digits: some must be there when
    // the numbers are shown, and none when they are hidden.
    QCOMPARE(CountColor(image, numberArea, kWhite) > 0, bNumbers);
    QVERIFY(HasInk(image, f.CellRect(0, 0)));
    QVERIFY(!HasInk(image, f.TextRowRect(8)));
}

void TestLogViewPaint::lineNumberRightAligned_data()
{
    QTest::addColumn<int>("nLineNumber");
    QTest::addColumn<int>("nDigits");
    QTest::newRow("1") << 1 << 1;
    QTest::newRow("10") << 10 << 2;
    QTest::newRow("100") << 100 << 3;
}

// "%7u": right-aligned in seven places that stay left of the separator.
void TestLogViewPaint::lineNumberRightAligned()
{
    QFETCH(int, nLineNumber);
    QFETCH(int, nDigits);
    SPaintFixture f(m_files.WriteLines(QStringLiteral("numbers.log"), 100));
    const CLogView& v = f.view;
    const SGutter& g = v.m_gutter;
    f.view.m_nTopRow = nLineNumber - 1;
    const QImage image = f.Grab();
    const int nArea = g.m_nxNumberEnd - 2 - g.m_nxNumber;
    const QRect row(0, 0, g.m_nxText, v.m_nLineHeight);
    // These starting values survive when no white pixel is found; the check of nRight then fails
    // before nLeft is used.
    int nLeft = INT_MAX;
    int nRight = -1;
    for (int y = row.top(); y <= row.bottom(); ++y) {
        for (int x = row.left(); x <= row.right(); ++x) {
            if (image.pixelColor(x, y) == kWhite) {
                nLeft = qMin(nLeft, x);
                nRight = qMax(nRight, x);
            }
        }
    }
    QVERIFY(nRight >= 0);
    QVERIFY2(nRight < g.m_nxNumberEnd - 2, qPrintable(QString::number(nRight)));
    // In the usual layout the area is 54 - 2 - 2 = 50 pixels. A number of two digits begins after
    // five empty places, at 2 + 50 * 5 / 7 = 37. The ink may then start anywhere from 36 to 43,
    // which leaves one pixel for a glyph that reaches out of its cell.
    const int nFirstDigitCell = g.m_nxNumber + nArea * (7 - nDigits) / 7;
    const int nCell = nArea / 7;
    QVERIFY2(nLeft >= nFirstDigitCell - 1 && nLeft < nFirstDigitCell + nCell, qPrintable(QString::number(nLeft)));
}

// Past 9,999,999 lines the number column widens by a place, and the
// marks and text move by as much; closing the log narrows it again.
void TestLogViewPaint::lineNumbersPastSevenDigits()
{
    // The file is nothing but newlines, so every row is empty and what shows beside the gutter is
    // background.
    SPaintFixture f(m_files.Write(QStringLiteral("many.log"), QByteArray(10'000'100, '\n')));
    CLogView& v = f.view;
    const SGutter& g = v.m_gutter;
    // How far each edge has moved from the layout for seven digits, 54, 54, 76 and 79. All four
    // must have moved by the same positive amount, which means that the marks column and the gap
    // before the text keep their widths.
    const QList<int> shift({g.m_nxNumberEnd - 54, g.m_nxMarks - 54, g.m_nxMarksEnd - 76, g.m_nxText - 79});
    QVERIFY2(shift.at(0) > 0, qPrintable(QString::number(shift.at(0))));
    QCOMPARE(shift, QList<int>(4, shift.at(0)));

    v.m_nTopRow = 10'000'089;  // lines 10,000,090 and 10,000,091 on top
    const QImage image = f.Grab();
    const int nArea = g.m_nxNumberEnd - 2 - g.m_nxNumber;
    const auto numberCells = [&](int nScreenRow) {
        return image.copy(g.m_nxNumber, nScreenRow * v.m_nLineHeight, nArea, v.m_nLineHeight);
    };
    // The two numbers differ in their last digit alone, so equal images would mean that the last
    // place is cut off.
    QVERIFY(numberCells(0) != numberCells(1));
    // All eight places are written, the first one too.
    QVERIFY(CountColor(image, QRect(g.m_nxNumber, 0, nArea / 8, v.m_nLineHeight), kWhite) > 0);
    // From the separator to the start of the text there must be no white: the wider number does
    // not run into the marks column.
    QCOMPARE(CountColor(image, QRect(g.m_nxNumberEnd - 2, 0, g.m_nxText - g.m_nxNumberEnd + 2, v.m_nLineHeight),
                        kWhite),
             0);

    v.CloseLog();
    // The edges return to the layout for seven digits once there are no lines.
    QCOMPARE(GutterEdges(v), QList<int>({2, 54, 54, 76, 79}));
}

void TestLogViewPaint::selectedEntry_data()
{
    QTest::addColumn<int>("nTopRow");
    QTest::addColumn<int>("nSelRow");
    // The entry holds rows 1 to 3.
    QTest::newRow("first line selected") << 0 << 1;
    QTest::newRow("continuation selected") << 0 << 2;
    QTest::newRow("last line selected") << 0 << 3;
    // Rows 0 and 1 are scrolled off, so the frame's top line is outside the view and just its
    // sides and bottom can be seen.
    QTest::newRow("entry starts above the view") << 2 << 2;
}

void TestLogViewPaint::selectedEntry()
{
    QFETCH(int, nTopRow);
    QFETCH(int, nSelRow);
    SPaintFixture f(EntriesLog());
    CLogView& v = f.view;
    const SGutter& g = v.m_gutter;
    v.m_nTopRow = nTopRow;
    v.m_nSelRow = nSelRow;
    const QImage image = f.Grab();
    const int nWidth = image.width();
    const int nLh = v.m_nLineHeight;
    // Negative when the entry begins above the view: with the top row at 2 it is one line height
    // above the edge.
    const int yTop = (1 - nTopRow) * nLh;
    // The frame's bottom line lies on the first pixel line of the row after the entry, here row 4,
    // not on the last pixel line of row 3.
    const int yBottomLine = (4 - nTopRow) * nLh;

    for (int r = 0; r < kEntryLines - nTopRow; ++r) {
        const int nRow = r + nTopRow;
        const bool bInEntry = nRow >= 1 && nRow <= 3;
        const int y = f.RowMid(r);
        // Three pixels from the right edge is past the text and still inside the frame, whose
        // right side is the last pixel column.
        QCOMPARE(image.pixelColor(nWidth - 3, y), bInEntry ? kSelectedEntry : kPage);
        QCOMPARE(image.pixelColor(0, y) == kBlue, bInEntry);
        QCOMPARE(image.pixelColor(nWidth - 1, y) == kBlue, bInEntry);
        // The marks column keeps its own colour beside a selected entry; the selection's
        // background does not cover it.
        QCOMPARE(image.pixelColor(g.m_nxMarks + 1, y), kGutter);
    }
    if (yTop >= 0) {
        QCOMPARE(image.pixelColor(nWidth / 2, yTop), kBlue);
        // The frame's horizontal lines do cross the marks column.
        QCOMPARE(image.pixelColor(g.m_nxMarks + 1, yTop), kBlue);
    }
    // The pixels just above and just below show that the line is one pixel thick. The condition
    // keeps the coordinate inside the image.
    if (yTop >= 1)
        QVERIFY(image.pixelColor(nWidth / 2, yTop - 1) != kBlue);
    QVERIFY(image.pixelColor(nWidth / 2, qMax(0, yTop) + 1) != kBlue);
    QCOMPARE(image.pixelColor(nWidth / 2, yBottomLine), kBlue);
    QCOMPARE(image.pixelColor(g.m_nxMarks + 1, yBottomLine), kBlue);
    QVERIFY(image.pixelColor(nWidth / 2, yBottomLine + 1) != kBlue);
    QVERIFY(image.pixelColor(nWidth / 2, yBottomLine - 1) != kBlue);
}

void TestLogViewPaint::marks_data()
{
    QTest::addColumn<int>("nMarkedLine");
    QTest::addColumn<int>("nTopRow");
    QTest::addColumn<int>("nFirstScreenRow");
    QTest::addColumn<int>("nLastScreenRow");
    QTest::addColumn<bool>("bTall");
    // The range -1 to -2 is empty, so no row is expected to be marked and the loop over row
    // boundaries does not run.
    QTest::newRow("none") << -1 << 0 << -1 << -2 << false;
    QTest::newRow("one-line entry") << 0 << 0 << 0 << 0 << false;
    QTest::newRow("one-line entry lower") << 4 << 0 << 4 << 4 << false;
    QTest::newRow("entry of three lines") << 1 << 0 << 1 << 3 << true;
    // The entry covers rows 1 to 3. With row 2 on top, its last two rows are screen rows 0 and 1,
    // and the mark has to be drawn although the marked line is out of view.
    QTest::newRow("entry starting above the view") << 1 << 2 << 0 << 1 << true;
}

void TestLogViewPaint::marks()
{
    QFETCH(int, nMarkedLine);
    QFETCH(int, nTopRow);
    QFETCH(int, nFirstScreenRow);
    QFETCH(int, nLastScreenRow);
    QFETCH(bool, bTall);
    SPaintFixture f(EntriesLog());
    CLogView& v = f.view;
    const SGutter& g = v.m_gutter;
    if (nMarkedLine >= 0)
        v.Store().SetMarked(nMarkedLine, true);
    v.m_nTopRow = nTopRow;
    const QImage image = f.Grab();
    // Two samples across the mark: 10 pixels into the column lies in its coloured middle, 4 pixels
    // in lies in the white part around it.
    const int xInner = g.m_nxMarks + 10;
    const int xOuterOnly = g.m_nxMarks + 4;

    // Goes over all ten screen rows, so a mark drawn below the last row would be noticed as well.
    for (int r = 0; r < 10; ++r) {
        const bool bMarked = r >= nFirstScreenRow && r <= nLastScreenRow;
        QCOMPARE(image.pixelColor(xInner, f.RowMid(r)) == kMarkInner, bMarked);
        QCOMPARE(image.pixelColor(xOuterOnly, f.RowMid(r)) == kWhite, bMarked);
    }
    // A longer entry's mark is one bar, unbroken between its rows.
    for (int r = nFirstScreenRow + 1; r <= nLastScreenRow; ++r)
        QCOMPARE(image.pixelColor(xInner, r * v.m_nLineHeight), kMarkInner);
    // A dot reaches the top pixel of its row, a bar starts one lower.
    if (nFirstScreenRow >= 0 && nTopRow == 0)
        QCOMPARE(image.pixelColor(xInner, nFirstScreenRow * v.m_nLineHeight) == kGutter, bTall);
}

void TestLogViewPaint::startMarker_data()
{
    QTest::addColumn<int>("nStartMarker");
    QTest::addColumn<int>("nTopRow");
    QTest::addColumn<int>("nFirstScreenRow");
    QTest::newRow("none") << -1 << 0 << -1;
    QTest::newRow("first entry") << 0 << 0 << 0;
    QTest::newRow("entry of three lines") << 1 << 0 << 1;
    QTest::newRow("between entries") << 2 << 0 << 4;
    QTest::newRow("last entry") << 5 << 0 << 5;
    // With the marker scrolled off, the bar fills the view from its first row.
    QTest::newRow("above the view") << 0 << 2 << 0;
}

void TestLogViewPaint::startMarker()
{
    QFETCH(int, nStartMarker);
    QFETCH(int, nTopRow);
    QFETCH(int, nFirstScreenRow);
    SPaintFixture f(EntriesLog());
    CLogView& v = f.view;
    const SGutter& g = v.m_gutter;
    v.m_nStartMarker = nStartMarker;
    v.m_nTopRow = nTopRow;
    const QImage image = f.Grab();
    // The bar ends with the log: with six lines and row 2 on top, the last row is screen row 3,
    // and the rows below stay free of red.
    const int nLastScreenRow = kEntryLines - 1 - nTopRow;

    for (int r = 0; r < 10; ++r) {
        const bool bBar = nFirstScreenRow >= 0 && r >= nFirstScreenRow && r <= nLastScreenRow;
        QCOMPARE(image.pixelColor(g.m_nxMarks + 18, f.RowMid(r)) == kRed, bBar);
        QCOMPARE(image.pixelColor(g.m_nxMarks + 19, f.RowMid(r)) == kRed, bBar);
    }
    // The bar is exactly two pixels wide: its neighbours at 17 and 20 have the gutter colour.
    QCOMPARE(image.pixelColor(g.m_nxMarks + 17, f.RowMid(nLastScreenRow)), kGutter);
    QCOMPARE(image.pixelColor(g.m_nxMarks + 20, f.RowMid(nLastScreenRow)), kGutter);
}

void TestLogViewPaint::hoverBar_data()
{
    QTest::addColumn<bool>("bTracked");
    QTest::addColumn<int>("nMouseRow");
    QTest::addColumn<bool>("bNumbers");
    QTest::addColumn<bool>("bBar");
    QTest::newRow("over a row") << true << 2 << true << true;
    QTest::newRow("over the last row") << true << 5 << true << true;
    QTest::newRow("numbers hidden") << true << 2 << false << true;
    QTest::newRow("below the last row") << true << 7 << true << false;
    QTest::newRow("pointer away") << false << 2 << true << false;
}

void TestLogViewPaint::hoverBar()
{
    QFETCH(bool, bTracked);
    QFETCH(int, nMouseRow);
    QFETCH(bool, bNumbers);
    QFETCH(bool, bBar);
    SPaintFixture f(EntriesLog());
    CLogView& v = f.view;
    const SGutter& g = v.m_gutter;
    if (!bNumbers)
        f.HideNumbers();
    // The three members are set to agree with each other, as the paint may read any of them. The
    // pointer is placed over the text, so the bar has to appear without it being near the numbers.
    v.m_bMouseTracked = bTracked;
    v.m_nMouseRow = nMouseRow;
    v.m_ptMouse = QPoint(g.m_nxText + 5, f.RowMid(nMouseRow));
    const QImage image = f.Grab();
    const int nLh = v.m_nLineHeight;
    const QRect separator(g.m_nxNumberEnd - 2, 0, 2, image.height());
    // Two pixels are left free at the top of the row and one at the bottom. For row 2 at a line
    // height of 16 the bar covers y 34 to 46, which is 26 pixels.
    const QRect bar(g.m_nxNumberEnd - 2, nMouseRow * nLh + 2, 2, nLh - 3);

    // Counts over the whole separator first and then over the expected bar. Equal counts mean that
    // no black lies on the separator outside the bar.
    QCOMPARE(CountColor(image, separator, kBlack), bBar ? bar.width() * bar.height() : 0);
    if (bBar)
        QCOMPARE(CountColor(image, bar, kBlack), bar.width() * bar.height());
}

void TestLogViewPaint::textSelection_data()
{
    QTest::addColumn<bool>("bHasSel");
    QTest::addColumn<int>("nLeftCol");
    QTest::addColumn<int>("nSelStart");
    QTest::addColumn<int>("nSelEnd");
    QTest::addColumn<int>("nFirstCell");
    QTest::addColumn<int>("nCells");
    // Row 0 reads "2021-03-14 10:00:00 one": 23 columns.
    QTest::newRow("inside the text") << true << 0 << 2 << 5 << 2 << 4;
    QTest::newRow("one column") << true << 0 << 7 << 7 << 7 << 1;
    // Columns 1 to 5 are selected and the view starts at column 3, so columns 3 to 5 remain, in
    // cells 0 to 2.
    QTest::newRow("starts left of the view") << true << 3 << 1 << 5 << 0 << 3;
    QTest::newRow("wholly left of the view") << true << 5 << 1 << 3 << 0 << 0;
    QTest::newRow("end before start") << true << 0 << 6 << 4 << 0 << 0;
    // The text ends at column 22, so 20 to 40 leaves three cells. The highlight does not go on
    // into the empty space.
    QTest::newRow("past the end of the text") << true << 0 << 20 << 40 << 20 << 3;
    // The columns hold values that would select text, but m_bHasSel alone decides whether they are
    // used.
    QTest::newRow("no text selection") << false << 0 << 2 << 5 << 0 << 0;
}

void TestLogViewPaint::textSelection()
{
    QFETCH(bool, bHasSel);
    QFETCH(int, nLeftCol);
    QFETCH(int, nSelStart);
    QFETCH(int, nSelEnd);
    QFETCH(int, nFirstCell);
    QFETCH(int, nCells);
    SPaintFixture f(EntriesLog());
    CLogView& v = f.view;
    v.m_nSelRow = 0;
    v.m_nLeftCol = nLeftCol;
    v.m_sel.m_nSelStartCol = nSelStart;
    v.m_sel.m_nSelEndCol = nSelEnd;
    v.m_sel.m_bHasSel = bHasSel;
    const QImage image = f.Grab();
    const QColor highlight = v.palette().color(QPalette::Active, QPalette::Highlight);

    for (int nCell = 0; nCell < 30; ++nCell) {
        const QRect cell = f.CellRect(nCell, 0);
        const bool bSelected = nCell >= nFirstCell && nCell < nFirstCell + nCells;
        QCOMPARE(image.pixelColor(cell.left(), cell.top() + 1) == highlight, bSelected);  // below the frame
        // Two opposite corners are sampled, because the highlight has to fill the cell from edge
        // to edge.
        QCOMPARE(image.pixelColor(cell.bottomRight()) == highlight, bSelected);
        if (bSelected) {
            // White glyphs on the highlight, no dark one left beneath.
            const QChar c = QStringView(u"2021-03-14 10:00:00 one")[nCell + nLeftCol];
            // A space has no glyph, so bright pixels are expected in every other cell. The margin
            // of 40 separates the glyphs from the highlight around them.
            QCOMPARE(CountLightness(image, cell, highlight.lightness() + 40, 256) > 0, c != u' ');
            QCOMPARE(CountLightness(image, cell, 0, highlight.lightness() - 40), 0);
        }
    }
    // The selection belongs to row 0 alone; the row below shows none of the highlight.
    QCOMPARE(CountColor(image, f.TextRowRect(1), highlight), 0);
}

void TestLogViewPaint::textColours_data()
{
    QTest::addColumn<int>("nRow");
    QTest::addColumn<int>("nSelRow");
    QTest::addColumn<QColor>("text");
    QTest::newRow("first line") << 1 << -1 << kBlack;
    QTest::newRow("continuation") << 2 << -1 << kContinuation;
    QTest::newRow("first line, selected entry") << 1 << 1 << kBlack;
    QTest::newRow("continuation, selected entry") << 3 << 1 << kContinuation;
}

void TestLogViewPaint::textColours()
{
    QFETCH(int, nRow);
    QFETCH(int, nSelRow);
    QFETCH(QColor, text);
    SPaintFixture f(EntriesLog());
    f.view.m_nSelRow = nSelRow;
    const QImage image = f.Grab();
    // Antialiased edges are lighter than the ink itself, so the darkest pixel has the text's real
    // colour. The frame's blue cannot be mistaken for it: its components add up to 255, those of
    // kContinuation to 240.
    QCOMPARE(Darkest(image, f.TextRowRect(nRow).adjusted(0, 0, -2, 0)), text);
}

void TestLogViewPaint::statusText_data()
{
    QTest::addColumn<bool>("bTracked");
    QTest::addColumn<int>("nTopRow");
    QTest::addColumn<int>("nLeftCol");
    QTest::addColumn<int>("nScreenRow");
    QTest::addColumn<int>("nCells");   // pointer x: m_nxText + nCells cells + nPixels
    QTest::addColumn<int>("nPixels");
    QTest::addColumn<QString>("strStatus");
    // The text starts at x = 79 in the usual layout, so -70 puts the pointer at 9, over the
    // numbers. Left of the text the status names the line but no column.
    QTest::newRow("over the numbers") << true << 0 << 0 << 1 << 0 << -70 << "L2";
    QTest::newRow("just left of the text") << true << 0 << 0 << 1 << 0 << -1 << "L2";
    QTest::newRow("first text pixel") << true << 0 << 0 << 1 << 0 << 0 << "L2 - C1";
    // One pixel before cell 4 still belongs to cell 3, which is the fourth column.
    QTest::newRow("last pixel of column 4") << true << 0 << 0 << 0 << 4 << -1 << "L1 - C4";
    QTest::newRow("first pixel of column 5") << true << 0 << 0 << 0 << 4 << 0 << "L1 - C5";
    QTest::newRow("scrolled down") << true << 2 << 0 << 1 << 0 << -70 << "L4";
    QTest::newRow("scrolled right") << true << 0 << 5 << 0 << 4 << 0 << "L1 - C10";
    QTest::newRow("scrolled both ways") << true << 3 << 7 << 2 << 1 << 3 << "L6 - C9";
    // Screen row 3 with row 3 on top would be row 6, one past the last, so the status is empty.
    QTest::newRow("below the last row") << true << 3 << 0 << 3 << 0 << 0 << "";
    QTest::newRow("pointer away") << false << 0 << 0 << 1 << 0 << 0 << "";
}

void TestLogViewPaint::statusText()
{
    QFETCH(bool, bTracked);
    QFETCH(int, nTopRow);
    QFETCH(int, nLeftCol);
    QFETCH(int, nScreenRow);
    QFETCH(int, nCells);
    QFETCH(int, nPixels);
    QFETCH(QString, strStatus);
    SPaintFixture f(EntriesLog());
    CLogView& v = f.view;
    v.m_nTopRow = nTopRow;
    v.m_nLeftCol = nLeftCol;
    v.m_bMouseTracked = bTracked;
    v.m_ptMouse = QPoint(f.CellX(nCells) + nPixels, f.RowMid(nScreenRow));
    v.m_nMouseRow = nScreenRow;
    // A value the paint has to replace. Without it, an expected empty status could not be told
    // from one that was never written.
    f.host.m_strStatus = QStringLiteral("stale");
    // The image is not needed: the paint itself sends the status text to the host.
    f.Grab();
    QCOMPARE(f.host.m_strStatus, strStatus);
}

void TestLogViewPaint::followRule_data()
{
    QTest::addColumn<int>("nTopRow");
    QTest::addColumn<int>("nHalfRows");  // viewport height in half rows
    QTest::addColumn<bool>("bFollowBefore");
    QTest::addColumn<bool>("bFollowAfter");
    // 30 lines.
    QTest::newRow("last row whole") << 20 << 20 << false << true;
    // 19 half rows are nine and a half rows. Row 29 is then half visible, which is enough to
    // switch following on.
    QTest::newRow("last row in part") << 20 << 19 << false << true;
    // Nine rows show rows 20 to 28, so row 29 is just out of sight.
    QTest::newRow("last row just below") << 20 << 18 << false << false;
    QTest::newRow("at the top") << 0 << 20 << false << false;
    // Painting can switch following on but never off: at the top of the log the flag keeps its
    // earlier value.
    QTest::newRow("never cleared") << 0 << 20 << true << true;
}

void TestLogViewPaint::followRule()
{
    QFETCH(int, nTopRow);
    QFETCH(int, nHalfRows);
    QFETCH(bool, bFollowBefore);
    QFETCH(bool, bFollowAfter);
    SPaintFixture f(m_files.WriteLines(QStringLiteral("follow.log"), 30));
    CLogView& v = f.view;
    const int nHeight = nHalfRows * v.m_nLineHeight / 2;
    v.resize(v.width(), nHeight);
    // The new height may arrive with later events, and the rule depends on it, so the test waits
    // for it.
    QTRY_COMPARE(v.viewport()->height(), nHeight);
    v.m_nTopRow = nTopRow;
    // Set after the wait, because a paint during the resize could already have switched the flag
    // on.
    v.m_bFollow = bFollowBefore;
    f.Grab();
    QCOMPARE(v.m_bFollow, bFollowAfter);
}

// No rows: background, gutter and separator only; the end is on screen.
void TestLogViewPaint::emptyView()
{
    SPaintFixture f(EntriesLog());
    CLogView& v = f.view;
    const SGutter& g = v.m_gutter;
    // The pointer is set as if it were over the text, to show that without rows there is neither a
    // hover bar nor a status text.
    v.m_bMouseTracked = true;
    v.m_ptMouse = QPoint(g.m_nxText + 5, 5);
    v.CloseLog();
    v.m_bFollow = false;
    f.host.m_strStatus = QStringLiteral("stale");
    const QImage image = f.Grab();
    QVERIFY(v.m_bFollow);
    QCOMPARE(f.host.m_strStatus, QString());
    const int nGutter = g.m_nxMarksEnd - g.m_nxNumber;
    const int nSeparator = 2;
    // The gutter colour covers 76 - 2 - 2 = 72 pixels of each line in the usual layout: 50 for the
    // numbers and 22 for the marks.
    QCOMPARE(CountColor(image, image.rect(), kGutter), (nGutter - nSeparator) * image.height());
    // All remaining pixels must have the page colour, so any stray glyph, frame or bar would make
    // the sum fall short.
    QCOMPARE(CountColor(image, image.rect(), kPage), image.width() * image.height() - CountColor(image, image.rect(), kGutter));
}

void TestLogViewPaint::oneCellPerColumn_data()
{
    QTest::addColumn<QByteArray>("prefix");
    QTest::addColumn<int>("nLeftCol");
    // Columns are UTF-16 code units, which is why an emoji takes two. For scrolled rows the number
    // counts just the columns still in view.
    QTest::addColumn<int>("nCells");  // columns before the '|' that follows the prefix
    QTest::newRow("ascii") << QByteArray("ab") << 0 << 2;
    // A long run, where a small error in the width of a character would add up until the bar
    // leaves its cell.
    QTest::newRow("long ascii") << QByteArray(35, 'x') << 0 << 35;
    // The length is given because the constructor would otherwise stop at the NUL.
    QTest::newRow("NUL") << QByteArray("a\0b", 3) << 0 << 3;
    QTest::newRow("SOH") << QByteArray("\x01") << 0 << 1;
    QTest::newRow("CR inside a line") << QByteArray("a\rb") << 0 << 3;
    QTest::newRow("ESC") << QByteArray("\x1b[0m") << 0 << 4;
    QTest::newRow("DEL") << QByteArray("\x7f") << 0 << 1;
    QTest::newRow("C1 control") << QByteArray("\xc2\x85") << 0 << 1;
    QTest::newRow("latin letter") << QByteArray("caf\xc3\xa9") << 0 << 4;
    QTest::newRow("wide CJK") << QByteArray("\xe4\xb8\xad\xe6\x96\x87") << 0 << 2;
    QTest::newRow("combining accent") << QByteArray("e\xcc\x81") << 0 << 2;
    QTest::newRow("emoji: two columns") << QByteArray("\xf0\x9f\x98\x80") << 0 << 2;
    QTest::newRow("invalid byte") << QByteArray("\xff") << 0 << 1;
    // The literal is split because a hex escape takes in all the hex digits that follow, and "a"
    // and "b" are hex digits.
    QTest::newRow("right-to-left override") << QByteArray("\xe2\x80\xae" "ab") << 0 << 3;
    QTest::newRow("hebrew") << QByteArray("\xd7\x90\xd7\x91") << 0 << 2;
    QTest::newRow("line separator") << QByteArray("a\xe2\x80\xa8" "b") << 0 << 3;
    QTest::newRow("scrolled ascii") << QByteArray("abcdef") << 2 << 4;
    // Three characters with the first scrolled out leave two, each in one cell although the font
    // draws them wide.
    QTest::newRow("scrolled past wide") << QByteArray("\xe4\xb8\xad\xe4\xb8\xad\xe4\xb8\xad") << 1 << 2;
}

// Every column is one cell wide, whatever the character: what follows it
// starts where the hit test puts its column, and it shows something.
void TestLogViewPaint::oneCellPerColumn()
{
    QFETCH(QByteArray, prefix);
    QFETCH(int, nLeftCol);
    QFETCH(int, nCells);
    SPaintFixture f(m_files.Write(QStringLiteral("cells.log"), prefix + "|\n"));
    f.view.m_nLeftCol = nLeftCol;
    const QImage image = f.Grab();

    // The bar is the last character on the line and nothing is selected, so the rightmost ink in
    // the row belongs to it.
    const int nBar = RightmostInk(image, f.TextRowRect(0));
    const QRect barCell = f.CellRect(nCells, 0);
    QVERIFY2(nBar >= barCell.left() && nBar <= barCell.right(),
             qPrintable(QStringLiteral("'|' ends at x %1, its cell is %2..%3").arg(nBar).arg(barCell.left()).arg(barCell.right())));
    for (int nCell = 0; nCell < nCells; ++nCell)
        QVERIFY2(HasInk(image, f.CellRect(nCell, 0)), qPrintable(QStringLiteral("cell %1 is blank").arg(nCell)));
}

// A combining mark alone in its cell would be a stray accent; on a dotted
// circle it reads as a mark. The circle fills the lower half of the cell.
void TestLogViewPaint::combiningMarkOnDottedCircle()
{
    SPaintFixture f(m_files.Write(QStringLiteral("mark.log"), "e\xcc\x81|\n"));
    const QImage image = f.Grab();
    const QRect markCell = f.CellRect(1, 0);
    // An acute accent sits high in its cell, so ink in the lower half must come from the circle.
    QVERIFY(HasInk(image, markCell.adjusted(0, markCell.height() / 2, 0, -2)));
}

void TestLogViewPaint::scrolledLongLine_data()
{
    QTest::addColumn<QByteArray>("unit");
    QTest::newRow("plain ascii") << QByteArray("0123456789abcdefghijklmnopqrstuvwxyz-");
    QTest::newRow("with non-ascii") << QByteArray("0123456789abcdef\xc3\xa9ghijklmnopqrstuvwxyz-");
}

// A long line scrolled far right shows exactly the columns from m_nLeftCol
// on. The reference line starts with a non-ASCII letter, scrolled out of
// view, so that it is decoded whole rather than read in part.
void TestLogViewPaint::scrolledLongLine()
{
    QFETCH(QByteArray, unit);
    // 20,000 repeats make 740,000 columns for the ASCII unit and 760,000 for the other, so the
    // left column lies well inside both lines.
    const QByteArray longLine = unit.repeated(20000);
    const int nLeftCol = 300007;
    // Decoded before it is cut, because columns count characters: in the second unit, "\xc3\xa9"
    // is two bytes but one column. A hundred columns fill the text area, 321 pixels in the usual
    // layout, at any character width of four pixels or more.
    const QString strVisible = QString::fromUtf8(longLine).mid(nLeftCol, 100);

    SPaintFixture scrolled(m_files.Write(QStringLiteral("long.log"), longLine + '\n'));
    scrolled.view.m_nLeftCol = nLeftCol;
    SPaintFixture reference(m_files.Write(QStringLiteral("visible.log"), "\xc3\xa9" + strVisible.toUtf8() + '\n'));
    // Scrolls the leading letter out, so that both views begin with the same character in cell 0.
    reference.view.m_nLeftCol = 1;
    // One rectangle serves both images, as the two views have the same size and, with one line
    // each, the same gutter.
    const QRect text = scrolled.TextRowRect(0);
    QCOMPARE(scrolled.Grab().copy(text), reference.Grab().copy(text));
}

void TestLogViewPaint::contrastRatio_data()
{
    QTest::addColumn<QColor>("a");
    QTest::addColumn<QColor>("b");
    QTest::addColumn<double>("dRatio");
    QTest::newRow("black on white") << QColor(0, 0, 0) << QColor(255, 255, 255) << 21.0;
    // Swapping the colours must not change the result: the lighter one counts as the lighter one
    // in either position.
    QTest::newRow("white on black") << QColor(255, 255, 255) << QColor(0, 0, 0) << 21.0;
    QTest::newRow("the same") << QColor(80, 120, 200) << QColor(80, 120, 200) << 1.0;
    QTest::newRow("#767676 on white") << QColor(118, 118, 118) << QColor(255, 255, 255) << 4.54;
    QTest::newRow("pure blue on black") << QColor(0, 0, 255) << QColor(0, 0, 0) << 2.44;
}

// Against reference figures of the WCAG 2 formula, to two decimals.
void TestLogViewPaint::contrastRatio()
{
    QFETCH(QColor, a);
    QFETCH(QColor, b);
    QFETCH(double, dRatio);
    // Compared as whole hundredths, so 4.542 and 4.54 both become 454 and the digits beyond do not
    // matter.
    QCOMPARE(qRound(SViewColors::ContrastRatio(a, b) * 100), qRound(dRatio * 100));
}

void TestLogViewPaint::paletteColours_data()
{
    QTest::addColumn<QPalette>("palette");
    QTest::addColumn<bool>("bDark");
    QTest::newRow("light theme") << ThemePalette(QColor(239, 239, 239), QColor(48, 140, 198)) << false;
    // A window colour of 130 is still treated as light and gives the classic page, not one derived
    // from the grey.
    QTest::newRow("mid grey, still light") << ThemePalette(QColor(130, 130, 130), QColor(48, 140, 198)) << false;
    QTest::newRow("dark theme") << ThemePalette(QColor(53, 53, 53), QColor(42, 130, 218)) << true;
    QTest::newRow("black theme, pale highlight") << ThemePalette(QColor(10, 10, 10), QColor(140, 180, 240)) << true;
    QTest::newRow("dark theme, deep highlight") << ThemePalette(QColor(60, 60, 60), QColor(20, 50, 120)) << true;
}

// The colours read back at row centres: the classic ones on a light
// palette; on a dark one a dark page with readable text (4.5:1) and a frame,
// bars and marks that stand out (3:1).
void TestLogViewPaint::paletteColours()
{
    QFETCH(QPalette, palette);
    QFETCH(bool, bDark);
    SPaintFixture f(EntriesLog());
    CLogView& v = f.view;
    const SGutter& g = v.m_gutter;
    v.setPalette(palette);
    // The state is arranged so that a single grab shows every part in a row of its own or at its
    // own x: the mark in row 0, the hover bar in row 1, the selected entry in row 4, and the start
    // marker from row 0 down.
    v.m_nSelRow = 4;  // a one-line entry below the long one
    v.m_nStartMarker = 0;
    v.Store().SetMarked(0, true);
    v.m_bMouseTracked = true;
    v.m_nMouseRow = 1;
    v.m_ptMouse = QPoint(g.m_nxText + 5, f.RowMid(1));
    // Without a text selection, the ink found in row 4 is that of ordinary text on the entry's
    // background and not of highlighted text.
    v.m_sel = {};
    const QImage image = f.Grab();
    const int nWidth = image.width();

    const QColor page = image.pixelColor(nWidth - 3, f.RowMid(1));
    const QColor band = image.pixelColor(nWidth - 3, f.RowMid(4));
    const QColor gutter = image.pixelColor(g.m_nxMarks + 1, f.RowMid(1));
    const QColor first = FarthestFrom(image, f.TextRowRect(1), page);
    const QColor continuation = FarthestFrom(image, f.TextRowRect(2), page);
    // The frame is trimmed off because on a dark palette it could differ from the background more
    // than the text does and be picked instead.
    const QColor firstOnBand = FarthestFrom(image, f.TextRowRect(4).adjusted(1, 1, -2, -1), band);
    // A strip of six pixels across the middle of the digits. It ends before the separator, where
    // this row has its hover bar.
    const QColor number = FarthestFrom(image, QRect(g.m_nxNumber, f.RowMid(1) - 3, g.m_nxNumberEnd - 2 - g.m_nxNumber, 6), gutter);
    const QColor frame = image.pixelColor(0, f.RowMid(4));
    const QColor marker = image.pixelColor(g.m_nxMarks + 18, f.RowMid(1));
    const QColor hover = image.pixelColor(g.m_nxNumberEnd - 1, f.RowMid(1));
    const QColor markInner = image.pixelColor(g.m_nxMarks + 10, f.RowMid(0));
    const QColor markOuter = image.pixelColor(g.m_nxMarks + 4, f.RowMid(0));

    // On a light palette the result is fixed: the classic colours to the exact value, whatever the
    // theme's own window and highlight are. The ratios below are required of dark palettes only.
    if (!bDark) {
        const QList<QColor> classic = {kPage, kSelectedEntry, kGutter, kBlack, kContinuation, kBlack, kWhite,
                                       kBlue, kRed, kBlack, kMarkInner, kWhite};
        QCOMPARE(QList<QColor>({page, band, gutter, first, continuation, firstOnBand, number, frame, marker, hover,
                                markInner, markOuter}),
                 classic);
        return;
    }
    // What was drawn is the scheme of that palette.
    const SViewColors colors = SViewColors::ForPalette(palette);
    // Ties the pixels to the scheme, so that a ratio computed from a member of colors also holds
    // for what is drawn. The two colours of the mark are not in this list and are checked by their
    // ratios below.
    QCOMPARE(QList<QColor>({page, band, gutter, first, continuation, firstOnBand, number, frame, marker, hover}),
             QList<QColor>({colors.page, colors.selectedEntry, colors.gutter, colors.firstLineText,
                            colors.continuationText, colors.firstLineText, colors.lineNumber, colors.frame,
                            colors.startMarker, colors.hoverBar}));
    QVERIFY(page.lightness() < 64);
    const auto ratio = [](const QColor& a, const QColor& b) { return SViewColors::ContrastRatio(a, b); };
    // The selected entry has one line, so no continuation text was drawn on the band. Its colour
    // is taken from the scheme instead.
    for (const auto& [fore, back] : {std::pair{first, page}, std::pair{continuation, page}, std::pair{first, band},
                                     std::pair{colors.continuationText, band}, std::pair{number, gutter}})
        QVERIFY2(ratio(fore, back) >= 4.5, qPrintable(QStringLiteral("%1 on %2").arg(fore.name(), back.name())));
    // The frame is checked against both page and gutter because it crosses both. The mark's inner
    // colour has to stand out from its outer part as well as from the gutter.
    for (const auto& [fore, back] : {std::pair{frame, page}, std::pair{frame, gutter}, std::pair{marker, gutter},
                                     std::pair{hover, page}, std::pair{markInner, gutter}, std::pair{markInner, markOuter}})
        QVERIFY2(ratio(fore, back) >= 3, qPrintable(QStringLiteral("%1 on %2").arg(fore.name(), back.name())));

    // The selected text, on the palette's highlight.
    v.m_nSelRow = 0;
    // Columns 0 to 9 are the date, "2021-03-14".
    v.m_sel.m_nSelStartCol = 0;
    v.m_sel.m_nSelEndCol = 9;
    v.m_sel.m_bHasSel = true;
    const QImage selected = f.Grab();
    const QColor highlight = palette.color(QPalette::Active, QPalette::Highlight);
    // Spans cells 0 to 9. A pixel is taken off at the top because row 0 is now the selected entry
    // and its frame runs there.
    const QRect cells = f.CellRect(0, 0).united(f.CellRect(9, 0)).adjusted(0, 1, 0, -1);
    QCOMPARE(selected.pixelColor(cells.topLeft()), highlight);
    QVERIFY(ratio(FarthestFrom(selected, cells, highlight), highlight) >= 4.5);
}

// A theme changed while the view shows: the next paint on screen, not only
// a new grab, has the new colours, and the old ones when it changes back.
void TestLogViewPaint::followsPaletteChange()
{
    SPaintFixture f(EntriesLog());
    QWidget& window = *f.view.window();
    // Taken in window coordinates, as the whole window is read back. The point is near the right
    // edge in the middle of a row, clear of text, so it shows the page colour.
    const QPoint pt = f.view.viewport()->mapTo(&window, QPoint(f.view.viewport()->width() - 3, f.RowMid(1)));
    // Reads what is on the screen and causes no painting, unlike Grab, which would always render
    // with the current palette and so hide a missing repaint.
    const auto shown = [&] { return window.screen()->grabWindow(window.winId()).toImage().pixelColor(pt); };
    // Waits for the first paint to reach the screen; without it, the later change would have no
    // known starting point.
    QTRY_COMPARE(shown(), kPage);
    const QPalette dark = ThemePalette(QColor(53, 53, 53), QColor(42, 130, 218));
    // Saved before the change. The application's palette is shared with the tests that follow, so
    // it has to be put back.
    const QPalette light = QApplication::palette();
    // Set on the application rather than on the view, as a theme change would be; the view has no
    // palette of its own here and takes it over.
    QApplication::setPalette(dark);
    QTRY_VERIFY(shown().lightness() < 64);
    QApplication::setPalette(light);
    QTRY_COMPARE(shown(), kPage);
}

QTEST_MAIN(TestLogViewPaint)
#include "tst_LogViewPaint.moc"
