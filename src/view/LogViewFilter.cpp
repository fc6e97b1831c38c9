#include "view/LogView.h"

#include "search/LineMatcher.h"
#include "view/LogViewHost.h"

#include <algorithm>

// The filter keeps whole entries: every stored line of each entry that has
// a qualifying line, in file order.
void CLogView::ApplyFilter(int nPos)
{
    const int nSel = m_nSelRow;
    const int nSelLine = RowToLine(qMax(0, nSel));
    const int nSelEntry = EntryStart(nSelLine);
    const int nOffset = nSel - (nSelLine - nSelEntry) - m_nTopRow;

    const QList<int> qualifying = CLineMatcher(*this, m_host.FilterText()).MatchingLines(nPos);
    m_arrFiltered = QList<int>();
    m_bFiltered = true;
    const int nLines = m_arrLines.size();
    for (int nLine : qualifying) {
        const int nEntry = EntryStart(nLine);
        if (!m_arrFiltered.isEmpty() && EntryStart(m_arrFiltered.constLast()) == nEntry)
            continue;
        const int nEnd = nEntry == m_nCurEntryStart ? nLines : m_arrLines.NextEntryStart(nEntry);
        for (int i = nEntry; i < nEnd; ++i)
            m_arrFiltered.append(i);
    }

    m_nSelRow = LineToRow(nSelLine);
    if (m_nSelRow < 0) {
        // The last kept row of an earlier entry, else the first row.
        const auto itEntry = std::lower_bound(m_arrFiltered.cbegin(), m_arrFiltered.cend(), nSelEntry);
        m_nSelRow = qMax(0, int(itEntry - m_arrFiltered.cbegin()) - 1);
        ClearTextSelection();
    }
    if (m_bFollow)
        ScrollToRow(nLines);
    else
        PlaceRowAt(m_nSelRow, nOffset);
}

void CLogView::RemoveFilter()
{
    const int nSel = m_nSelRow;
    const int nOffset = nSel - m_nTopRow;
    const int nLine = RowToLine(qMax(0, nSel));
    m_nSelRow = nLine;
    m_arrFiltered = QList<int>();
    m_bFiltered = false;
    const int nLines = m_arrLines.size();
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

void CLogView::FilterAppendedLine(int nLine)
{
    const int nEntry = EntryStart(nLine);
    const int nPos = m_host.FilterPos();
    const CLineMatcher matcher(*this, m_host.FilterText());
    if (nEntry == nLine) {
        if (matcher.LineMatches(nLine, nPos))
            m_arrFiltered.append(nLine);
    } else if (!m_arrFiltered.isEmpty() && m_arrFiltered.constLast() == nLine - 1) {
        m_arrFiltered.append(nLine);
    } else if (nPos < 0 && matcher.LineMatches(nLine)) {
        // A continuation line brings its whole entry in, earlier lines first.
        for (int i = nEntry; i <= nLine; ++i)
            m_arrFiltered.append(i);
    }
}
