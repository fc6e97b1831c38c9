// SPDX-License-Identifier: MIT
#include "view/LogViewPainter.h"

#include "view/LogView.h"

#include <QGlyphRun>

#include <utility>

namespace {

constexpr char16_t kFirstAscii = 0x20;
constexpr char16_t kDel = 0x7F;

bool IsControl(char16_t c)
{
    return c < kFirstAscii || c == kDel;
}

// What a character shows as. Those that would act on the text around them
// or show nothing (C1 controls, separators, format characters such as the
// bidirectional overrides, half of a surrogate pair) show as U+FFFD.
QChar ShownChar(char16_t c)
{
    const QChar ch(c);
    switch (ch.category()) {
    case QChar::Other_Control:
    case QChar::Other_Format:
    case QChar::Other_Surrogate:
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph:
        return QChar(QChar::ReplacementCharacter);
    default:
        return ch;
    }
}

bool IsCombiningMark(QChar ch)
{
    return ch.category() == QChar::Mark_NonSpacing || ch.category() == QChar::Mark_Enclosing;
}

} // namespace

CLogViewPainter::CLogViewPainter(const CLogView& view)
    : m_view(view)
    , m_rawFont(QRawFont::fromFont(view.m_font))
    , m_metrics(view.m_font)
    , m_colors(SViewColors::ForPalette(view.palette()))
{
    QString strAscii;
    for (char16_t c = kFirstAscii; c < kDel; ++c)
        strAscii += QChar(c);
    int nGlyphs = int(m_asciiGlyphs.size());
    m_rawFont.glyphIndexesForChars(strAscii.constData(), nGlyphs, m_asciiGlyphs.data(), &nGlyphs);
}

CLogViewPainter::SResult CLogViewPainter::Paint(const QRect& area)
{
    const CLogView& v = m_view;
    const int nLineHeight = v.m_nLineHeight;
    m_nRight = area.x() + area.width();
    m_nBottom = area.y() + area.height();
    const SGutter& g = v.m_gutter;
    m_nVisibleCols = m_nRight > g.m_nxText ? (m_nRight - g.m_nxText + v.m_nCharWidth - 1) / v.m_nCharWidth : 0;

    m_painter.begin(v.viewport());
    m_painter.setFont(v.m_font);
    Fill(0, 0, m_nRight, m_nBottom, m_colors.page);
    Fill(g.m_nxNumber, 0, g.m_nxMarksEnd, m_nBottom, m_colors.gutter);
    Fill(g.m_nxNumberEnd - 2, 0, g.m_nxNumberEnd, m_nBottom, m_colors.page);

    const int nRows = v.GetRowCount();
    int r = v.m_nTopRow;
    int y = 0;
    int nPrevKey = -1;
    int nSelTop = -1;
    int nSelBottom = -1;
    int nMarkerTop = -1;
    bool bMarkerPlaced = v.m_nStartMarker == -1;
    int nSelRowBottom = -1;
    CLogStore::STextSlice selRowText;
    while (y < m_nBottom && r < nRows) {
        const int nLine = v.RowToLine(r);
        const int nKey = v.Store().EntryStart(nLine);
        const int nPos = nLine - nKey;
        if (!bMarkerPlaced && v.m_nStartMarker <= nKey) {
            nMarkerTop = y;
            bMarkerPlaced = true;
        }
        if (nKey != nPrevKey) {
            nPrevKey = nKey;
            DrawEntryOpening(r, nPos, nKey, nSelTop, nSelBottom);
        }
        const QColor& text = nPos != 0 ? m_colors.continuationText : m_colors.firstLineText;
        const QColor& back = nSelTop <= y && y <= nSelBottom - nLineHeight ? m_colors.selectedEntry : m_colors.page;
        const CLogStore::STextSlice visible = VisibleText(nLine);
        if (visible.nLength > v.m_nLeftCol)
            DrawCells(g.m_nxText, y, visible.strText, v.m_nCharWidth, text, back);
        // Line numbers are 1-based line indices, unknown for a tail's lines.
        if (g.AreNumbersShown() && v.Store().StartOffset() == 0)
            DrawLineNumber(y, nLine + 1);
        y += nLineHeight;
        if (r == v.m_nSelRow) {
            nSelRowBottom = y;
            selRowText = visible;
        }
        ++r;
    }

    SResult result;
    result.bLastRowDrawn = r == nRows;
    if (nMarkerTop >= 0)
        Fill(g.m_nxMarks + 18, nMarkerTop, g.m_nxMarks + 20, y, m_colors.startMarker);
    if (nSelRowBottom >= 0 && v.m_sel.m_bHasSel)
        DrawSelection(nSelRowBottom, selRowText);
    result.strStatus = StatusText();
    if (v.m_bMouseTracked && qint64(v.m_nMouseRow) * nLineHeight < y) {
        const int nHoverTop = v.m_nMouseRow * nLineHeight;
        Fill(g.m_nxNumberEnd - 2, nHoverTop + 2, g.m_nxNumberEnd, nHoverTop + nLineHeight - 1, m_colors.hoverBar);
    }
    if (nSelTop != -1)
        DrawFrame(nSelTop, nSelBottom);
    m_painter.end();
    return result;
}

CLogStore::STextSlice CLogViewPainter::VisibleText(int nLine) const
{
    // One column more than fits, so that a character of two columns at
    // the right edge keeps both.
    return m_view.Store().LineTextSlice(nLine, m_view.m_nLeftCol, m_nVisibleCols + 1);
}

QString CLogViewPainter::StatusText() const
{
    const CLogView& v = m_view;
    if (!v.m_bMouseTracked)
        return {};
    const QPoint pt = v.m_ptMouse;
    const int nRow = v.HitRow(pt.y());
    if (!v.IsOnRow(nRow))
        return {};
    const int nNumber = v.RowToLine(nRow) + 1;
    if (pt.x() < v.m_gutter.m_nxText)
        return QStringLiteral("L%1").arg(nNumber);
    return QStringLiteral("L%1 - C%2").arg(nNumber).arg(v.HitColumn(pt.x()) + 1);
}

// Edges are excluded, as the right and bottom of the paint area are.
void CLogViewPainter::Fill(int nLeft, int nTop, int nRight, int nBottom, const QColor& color)
{
    if (nRight > nLeft && nBottom > nTop)
        m_painter.fillRect(QRect(nLeft, nTop, nRight - nLeft, nBottom - nTop), color);
}

// The first drawn row of an entry, which may start above the view: groups
// the entry's rows under its background and mark.
void CLogViewPainter::DrawEntryOpening(int nRow, int nPosInEntry, int nEntryStart, int& nSelTop, int& nSelBottom)
{
    const CLogView& v = m_view;
    const int nFirst = nRow - nPosInEntry;
    const int nContCount = v.Store().ContCount(nEntryStart);
    const int nLast = nFirst + nContCount;
    // An entry of many millions of lines would overflow pixel coordinates:
    // edges far outside the view are drawn just outside it.
    const auto edge = [&](qint64 nRowEdge) {
        const qint64 nMargin = 2 * qint64(v.m_nLineHeight);
        return int(qBound(-nMargin, (nRowEdge - v.m_nTopRow) * v.m_nLineHeight, m_nBottom + nMargin));
    };
    const int nTop = edge(nFirst);
    const int nBottom = edge(qint64(nLast) + 1) + 1;
    if (nFirst <= v.m_nSelRow && v.m_nSelRow <= nLast) {
        Fill(v.m_gutter.m_nxText, nTop, m_nRight, nBottom, m_colors.selectedEntry);
        nSelTop = nTop;
        nSelBottom = nBottom;
    }
    if (v.Store().IsMarked(nEntryStart))
        DrawMark(nTop, nBottom, nContCount > 0);
}

// A dot for a one-line entry, a rounded bar over all rows of a longer one.
// Antialiased: curves drawn without it look ragged at this size.
void CLogViewPainter::DrawMark(int nTop, int nBottom, bool bTall)
{
    const int x = m_view.m_gutter.m_nxMarks;
    const QRectF outer = bTall ? QRectF(x + 3, nTop + 1, 14, nBottom - nTop - 3) : QRectF(x + 3, nTop, 14, nBottom - nTop);
    const QRectF inner = bTall ? QRectF(x + 5, nTop + 3, 10, nBottom - nTop - 7) : QRectF(x + 5, nTop + 2, 10, nBottom - nTop - 4);
    m_painter.save();
    m_painter.setRenderHint(QPainter::Antialiasing);
    m_painter.setPen(Qt::NoPen);
    for (const auto& [rect, color] : {std::pair{outer, m_colors.markOuter}, std::pair{inner, m_colors.markInner}}) {
        m_painter.setBrush(color);
        if (bTall)
            m_painter.drawRoundedRect(rect, 4, 4);
        else
            m_painter.drawEllipse(rect);
    }
    m_painter.restore();
}

// "%7u" (wider for files of more lines), in a pitch that keeps the digits
// left of the separator whatever the font's width.
void CLogViewPainter::DrawLineNumber(int y, int nNumber)
{
    const CLogView& v = m_view;
    const SGutter& g = v.m_gutter;
    const int nDigits = g.m_nNumberDigits;
    const int nPitch = qBound(1, (g.m_nxNumberEnd - 2 - g.m_nxNumber) / nDigits, v.m_nCharWidth);
    const QString strNumber = QStringLiteral("%1").arg(uint(nNumber), nDigits).left(nDigits);
    DrawCells(g.m_nxNumber, y, strNumber, nPitch, m_colors.lineNumber, m_colors.gutter);
}

void CLogViewPainter::DrawSelection(int nRowBottom, const CLogStore::STextSlice& text)
{
    const CLogView& v = m_view;
    const int nStart = qMax(v.m_sel.m_nSelStartCol, v.m_nLeftCol);
    const qint64 nEnd = qMin<qint64>(v.m_sel.m_nSelEndCol, text.nLength - 1);
    if (nEnd < nStart || nStart - v.m_nLeftCol > m_nVisibleCols)
        return;
    const QStringView cells = QStringView(text.strText).mid(nStart - v.m_nLeftCol, nEnd - nStart + 1);
    const int x = v.m_gutter.m_nxText + (nStart - v.m_nLeftCol) * v.m_nCharWidth;
    DrawCells(x, nRowBottom - v.m_nLineHeight, cells, v.m_nCharWidth, m_colors.selectedText, m_colors.highlight);
}

// Rectangle(0, top, right, bottom) with a one-pixel pen: the right and
// bottom lines lie on the last pixels inside.
void CLogViewPainter::DrawFrame(int nTop, int nBottom)
{
    Fill(0, nTop, m_nRight, nTop + 1, m_colors.frame);
    Fill(0, nBottom - 1, m_nRight, nBottom, m_colors.frame);
    Fill(0, nTop, 1, nBottom, m_colors.frame);
    Fill(m_nRight - 1, nTop, m_nRight, nBottom, m_colors.frame);
}

// Each code unit is one column and gets one cell, placed by position and
// never by the font's advance or by bidirectional layout, so that what
// shows is where the hit test and the status line count it.
void CLogViewPainter::DrawCells(int x, int y, QStringView cells, int nPitch, const QColor& text, const QColor& back)
{
    const int nCount = int(qMin<qsizetype>(cells.size(), (m_nRight - x + nPitch - 1) / nPitch));
    if (nCount <= 0)
        return;
    Fill(x, y, x + nCount * nPitch, y + m_view.m_nLineHeight, back);
    m_painter.setPen(text);
    for (int i = 0; i < nCount; ++i) {
        const int xCell = x + i * nPitch;
        const char16_t c = cells[i].unicode();
        if (c >= kFirstAscii && c < kDel) {
            AddGlyph(m_asciiGlyphs[c - kFirstAscii], xCell, y);
        } else if (IsControl(c)) {
            DrawControl(xCell, y, nPitch, c, text, back);
        } else if (QChar::isHighSurrogate(c) && i + 1 < cells.size() && cells[i + 1].isLowSurrogate()) {
            // One character over two columns: it fills both cells.
            DrawFitted(xCell, y, 2 * nPitch, cells.mid(i, 2).toString());
            ++i;
        } else {
            DrawOther(xCell, y, nPitch, ShownChar(c));
        }
    }
    FlushGlyphs();
}

// A control character shows as its caret-notation letter, inverted: ^@
// for NUL, ^M for CR, ^? for DEL. Fonts seldom have the control pictures.
void CLogViewPainter::DrawControl(int x, int y, int nPitch, char16_t c, const QColor& text, const QColor& back)
{
    Fill(x, y + 1, x + nPitch - 1, y + m_view.m_nLineHeight - 1, text);
    FlushGlyphs();
    m_painter.setPen(back);
    AddGlyph(m_asciiGlyphs[(c ^ 0x40) - kFirstAscii], x, y);
    FlushGlyphs();
    m_painter.setPen(text);
}

// Beyond ASCII: from the view font when it has the character within a
// cell's width, else fitted into the cell.
void CLogViewPainter::DrawOther(int x, int y, int nPitch, QChar shown)
{
    if (IsCombiningMark(shown)) {
        DrawFitted(x, y, nPitch, QString(QChar(0x25CC)) + shown);  // on a dotted circle
        return;
    }
    quint32 nGlyph = 0;
    int nGlyphs = 1;
    m_rawFont.glyphIndexesForChars(&shown, 1, &nGlyph, &nGlyphs);
    if (FitsOneCell(nGlyph, nPitch))
        AddGlyph(nGlyph, x, y);
    else
        DrawFitted(x, y, nPitch, QString(shown));
}

// Characters the view font lacks or draws wider than a cell: drawn with
// font fallback, narrowed to their cells when wider.
void CLogViewPainter::DrawFitted(int x, int y, int nWidth, const QString& strShown)
{
    const int nNatural = m_metrics.horizontalAdvance(strShown);
    m_painter.save();
    m_painter.translate(x, y + m_metrics.ascent());
    if (nNatural > nWidth)
        m_painter.scale(qreal(nWidth) / nNatural, 1);
    else
        m_painter.translate((nWidth - nNatural) / 2, 0);
    m_painter.drawText(0, 0, strShown);
    m_painter.restore();
}

void CLogViewPainter::AddGlyph(quint32 nGlyph, int x, int y)
{
    m_glyphs.append(nGlyph);
    m_positions.append(QPointF(x, y + m_metrics.ascent()));
}

void CLogViewPainter::FlushGlyphs()
{
    if (m_glyphs.isEmpty())
        return;
    QGlyphRun run;
    run.setRawFont(m_rawFont);
    run.setGlyphIndexes(m_glyphs);
    run.setPositions(m_positions);
    m_painter.drawGlyphRun(QPointF(), run);
    m_glyphs.clear();
    m_positions.clear();
}

bool CLogViewPainter::FitsOneCell(quint32 nGlyph, int nPitch) const
{
    if (nGlyph == 0)
        return false;
    QPointF advance;
    m_rawFont.advancesForGlyphIndexes(&nGlyph, &advance, 1);
    return advance.x() < 1.5 * nPitch;
}
