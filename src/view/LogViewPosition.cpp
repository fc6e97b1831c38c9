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
    const int nPage = Page();
    if (nRow >= 0 && nRow < m_nTopRow)
        ScrollToRow(nRow - nPage / 4 - nPage / 2);
    else if (nRow >= m_nTopRow + nPage)
        ScrollToRow(nRow + nPage / 4 - nPage / 2);
}

void CLogView::RefreshView()
{
    const int nRows = GetRowCount();
    if (nRows > m_nTopRow + Page())
        Repaint();
    else
        ScrollToRow(nRows);
}

void CLogView::SelectFirstRow()
{
    ClearTextSelection();
    m_nSelRow = 0;
    ScrollToRow(0);
}

void CLogView::SelectLastRow()
{
    ClearTextSelection();
    m_nSelRow = GetRowCount() - 1;
    ScrollToRow(m_nSelRow);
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
    QScrollBar* pBar = verticalScrollBar();
    const int nPage = Page();
    pBar->setRange(0, qMax(0, GetRowCount() - nPage));
    pBar->setPageStep(qMax(1, nPage));
    pBar->setValue(m_nTopRow);
}

void CLogView::UpdateHScrollBar()
{
    QScrollBar* pBar = horizontalScrollBar();
    const int nPage = HPage();
    pBar->setRange(0, qMax(0, m_store.MaxLineLen() - nPage + 1));
    pBar->setPageStep(qMax(1, nPage));
    pBar->setValue(m_nLeftCol);
}

void CLogView::FitGutterToLines()
{
    const int nDigits = qMax(SGutter::kMinNumberDigits, DigitCount(m_store.LineCount()));
    if (nDigits == m_gutter.m_nNumberDigits)
        return;
    m_gutter.m_nNumberDigits = nDigits;
    m_gutter.LayOut(m_gutter.AreNumbersShown());
    UpdateHScrollBar();
    Repaint();
}
