// SPDX-License-Identifier: MIT
#include "view/LogView.h"

#include "view/LogViewHost.h"

// The filter keeps whole entries: every stored line of each entry that has
// a qualifying line, in file order. The dialog keeps the text and position
// while the filter is on, so lines that arrive are tested against the same.
bool CLogView::ApplyFilter(int nPos)
{
    if (IsLoading())
        return false;
    // The selected line is read through the rows of the filter that was on,
    // before they are rebuilt.
    const int nSel = m_nSelRow;
    const int nSelLine = RowToLine(qMax(0, nSel));
    const QString strText = m_host.FilterText();
    CFilteredRows::SKept kept;
    const bool bDone = RunScan([&](SWorkProgress& progress) {
        progress.nTotal = m_store.LineCount();
        kept = m_rows.Scan(strText, nPos, &progress);
    });
    if (!bDone)
        return false;
    m_rows.Show(std::move(kept));
    if (m_store.LineCount() == 0)
        return true;  // an open file without a complete line: nothing to keep
    const int nSelEntry = m_store.EntryStart(nSelLine);
    const int nOffset = nSel - (nSelLine - nSelEntry) - m_nTopRow;

    m_nSelRow = m_rows.LineToRow(nSelLine);
    if (m_nSelRow < 0) {
        // The last kept row of an earlier entry, else the first row.
        m_nSelRow = qMax(0, m_rows.FirstRowAtOrAfter(nSelEntry) - 1);
        ClearTextSelection();
    }
    if (m_bFollow)
        ScrollToRow(GetRowCount());
    else
        PlaceRowAt(m_nSelRow, nOffset);
    return true;
}

void CLogView::RemoveFilter()
{
    if (IsLoading())
        return;
    const int nSel = m_nSelRow;
    const int nOffset = nSel - m_nTopRow;
    const int nLine = RowToLine(qMax(0, nSel));
    m_nSelRow = nLine;
    m_rows.Remove();
    const int nLines = m_store.LineCount();
    m_bFollow = nLine - nOffset + Page() >= nLines;
    if (m_bFollow) {
        ClearTextSelection();
        ScrollToRow(nLines);
    } else {
        PlaceRowAt(nLine, nOffset);
    }
}

// Shows nRow nOffset rows below the top when that offset is on screen,
// else brings it into view from where the view is.
void CLogView::PlaceRowAt(int nRow, int nOffset)
{
    if (nOffset >= 0 && nOffset <= Page()) {
        m_nTopRow = nRow - nOffset;
        ScrollToRow(m_nTopRow);
    } else {
        EnsureRowVisible(nRow);
        Repaint();
    }
}
