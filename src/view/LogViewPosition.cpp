// SPDX-License-Identifier: MIT
#include "view/LogView.h"

#include <QScrollBar>

namespace {

int DigitCount(qint64 nNumber)
{
    int nDigits = 1;
    for (; nNumber >= 10; nNumber /= 10)
        ++nDigits;
    return nDigits;
}

} // namespace

int CLogView::Page() const
{
    return m_nLineHeight > 0 ? viewport()->height() / m_nLineHeight : 0;
}

int CLogView::HPage() const
{
    return m_nCharWidth > 0 ? (viewport()->width() - m_gutter.m_nxText) / m_nCharWidth + 1 : 1;
}

void CLogView::ScrollToRow(int nRow)
{
    const auto lock = LockWhileLoading();
    m_bFollow = false;
    if (nRow < 0) {
        nRow = 0;
    } else {
        const int nLastTop = GetRowCount() - Page();
        if (nRow > nLastTop) {
            m_bFollow = true;
            nRow = qMax(0, nLastTop);
        }
    }
    m_nTopRow = nRow;
    Repaint();
}

void CLogView::EnsureRowVisible(int nRow)
{
    const auto lock = LockWhileLoading();
    const int nPage = Page();
    if (nRow >= 0 && nRow < m_nTopRow)
        ScrollToRow(nRow - nPage / 4 - nPage / 2);
    else if (nRow >= m_nTopRow + nPage)
        ScrollToRow(nRow + nPage / 4 - nPage / 2);
}

void CLogView::RefreshView()
{
    const auto lock = LockWhileLoading();
    const int nRows = GetRowCount();
    if (nRows > m_nTopRow + Page())
        Repaint();
    else
        ScrollToRow(nRows);
}

void CLogView::SelectFirstRow()
{
    const auto lock = LockWhileLoading();
    ClearTextSelection();
    m_nSelRow = 0;
    ScrollToRow(0);
}

void CLogView::SelectLastRow()
{
    const auto lock = LockWhileLoading();
    ClearTextSelection();
    m_nSelRow = GetRowCount() - 1;
    ScrollToRow(m_nSelRow);
}

void CLogView::MoveSelection(int nRows)
{
    const auto lock = LockWhileLoading();
    const int nCount = GetRowCount();
    if (nCount == 0)
        return;
    // With no row selected, Down starts from the top and Up from the bottom.
    const int nFrom = IsOnRow(m_nSelRow) ? m_nSelRow : (nRows > 0 ? -1 : nCount);
    const int nRow = qBound(0, nFrom + nRows, nCount - 1);
    if (nRow != m_nSelRow)
        ClearTextSelection();
    m_nSelRow = nRow;
    // Scrolled no further than needed, as keys move in any list.
    if (nRow < m_nTopRow)
        ScrollToRow(nRow);
    else if (nRow >= m_nTopRow + Page())
        ScrollToRow(nRow - Page() + 1);
    Repaint();
}

void CLogView::ScrollToColumn(int nCol)
{
    const auto lock = LockWhileLoading();
    OnHScroll(SB_THUMBPOSITION, qBound(0, nCol, LastLeftColumn()));
}

int CLogView::LastLeftColumn() const
{
    return qMax(0, m_store.MaxLineLen() - HPage() + 1);
}

void CLogView::ClearTextSelection()
{
    m_sel.Clear();
    m_search.m_nFoundEntry = -1;
}

void CLogView::Repaint()
{
    viewport()->update();
}

// Qt's bars count positions, not items: a range of n rows seen a page at a
// time has its last position at n - page. The bars' signals stay on: the
// scroll area shows or hides a bar when its range changes, and moving the
// value scrolls nothing by itself.
void CLogView::UpdateVScrollBar()
{
    const auto lock = LockWhileLoading();
    QScrollBar* pBar = verticalScrollBar();
    const int nPage = Page();
    pBar->setRange(0, qMax(0, GetRowCount() - nPage));
    pBar->setPageStep(qMax(1, nPage));
    pBar->setValue(m_nTopRow);
}

void CLogView::UpdateHScrollBar()
{
    const auto lock = LockWhileLoading();
    QScrollBar* pBar = horizontalScrollBar();
    const int nPage = HPage();
    pBar->setRange(0, LastLeftColumn());
    pBar->setPageStep(qMax(1, nPage));
    pBar->setValue(m_nLeftCol);
}

// Until the lines above a big file's tail are counted, their number is
// guessed from the tail's: the column then keeps its width once they are.
void CLogView::FitGutterToLines()
{
    qint64 nLines = m_store.LineCount();
    const qint64 nTailBytes = m_store.ReadOffset() - m_store.StartOffset();
    if (m_store.StartOffset() > 0 && nTailBytes > 0)
        nLines += qint64(double(m_store.StartOffset()) * double(nLines) / double(nTailBytes));
    const int nDigits = qMax(SGutter::kMinNumberDigits, DigitCount(nLines));
    if (nDigits == m_gutter.m_nNumberDigits)
        return;
    m_gutter.m_nNumberDigits = nDigits;
    m_gutter.LayOut(m_gutter.AreNumbersShown());
    UpdateHScrollBar();
    Repaint();
}
