// SPDX-License-Identifier: MIT
#include "view/LogView.h"

#include "view/WrapAround.h"

void CLogView::ShowStartMarker()
{
    if (IsLoading())
        return;
    // Rows show lines in file order: the first row at or after the marked
    // entry's first line.
    const int nRow = m_rows.FirstRowAtOrAfter(m_nStartMarker);
    if (nRow >= GetRowCount())
        return;
    m_nSelRow = nRow;
    ClearTextSelection();
    EnsureRowVisible(nRow);
    Repaint();
}

void CLogView::RemoveStartMarker()
{
    if (IsLoading())
        return;
    m_nStartMarker = -1;
    RefreshView();
}

// The host's mark buttons are left to the caller.
void CLogView::ClearMarks()
{
    if (IsLoading())
        return;
    for (int i = 0; i < m_store.LineCount(); ++i)
        m_store.SetMarked(i, false);
    m_nMarkCount = 0;
    Repaint();
}

void CLogView::SelectMarkBackward(bool bFromEnd)
{
    SelectMark(bFromEnd, false);
}

void CLogView::SelectMarkForward(bool bFromStart)
{
    SelectMark(bFromStart, true);
}

bool CLogView::IsRowMarked(int nRow) const
{
    return m_store.IsMarked(RowToLine(nRow));
}

void CLogView::SelectMark(bool bFromEnd, bool bForward)
{
    if (IsLoading())
        return;
    const int nRows = GetRowCount();
    const int nSel = m_nSelRow;
    if (nSel < 0 || nSel >= nRows)
        return;
    const auto markedBetween = [this, bForward](int nFirst, int nLast) {
        const int nStep = bForward ? 1 : -1;
        for (int r = nFirst; r != nLast + nStep; r += nStep)
            if (IsRowMarked(r))
                return r;
        return -1;
    };
    // From an end every row is examined; from the selection, every row but
    // the selected one.
    const int nFound = bFromEnd ? markedBetween(bForward ? 0 : nRows - 1, bForward ? nRows - 1 : 0)
                                : FindWrappingAround(nSel, nRows, bForward, markedBetween);
    if (nFound < 0)
        return;
    m_nSelRow = nFound;
    ClearTextSelection();
    if (nFound < m_nTopRow || nFound > m_nTopRow + Page())
        EnsureRowVisible(nFound);
    Repaint();
}
