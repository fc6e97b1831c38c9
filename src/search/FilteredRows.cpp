// SPDX-License-Identifier: MIT
#include "search/FilteredRows.h"

#include "logstore/LogStore.h"
#include "search/EntryFilter.h"

#include <algorithm>

// Maps between the rows of a view and the stored lines. While a filter is on, m_arrFiltered holds
// the kept line numbers in ascending order, so a row is an index into it and a line is found by
// binary search. Scan builds a separate result and Show installs it; OnLinesStored then extends
// the same list with the same filter object.
CFilteredRows::CFilteredRows(const CLogStore& store)
    : m_store(store)
{
}

CFilteredRows::~CFilteredRows() = default;

void CFilteredRows::Apply(const QString& strText, int nPos)
{
    Show(Scan(strText, nPos, nullptr));
}

CFilteredRows::SKept CFilteredRows::Scan(const QString& strText, int nPos, SWorkProgress* pProgress) const
{
    SKept kept{std::make_unique<CEntryFilter>(m_store, strText, nPos), {}};
    if (m_store.LineCount() == 0)
        return kept;  // an open file without a complete line: nothing to keep
    kept.pFilter->SetProgress(pProgress);
    kept.pFilter->ForEachKeptEntry([&kept](int nFirst, int nEnd) { Keep(kept.arrLines, nFirst, nEnd); });
    // The filter outlives this scan, so it must let go of the caller's progress: scans of appended
    // lines would otherwise still count into it and obey its cancel flag.
    kept.pFilter->SetProgress(nullptr);
    return kept;
}

void CFilteredRows::Show(SKept kept)
{
    m_pFilter = std::move(kept.pFilter);
    m_arrFiltered = std::move(kept.arrLines);
    m_bFiltered = true;
}

void CFilteredRows::Remove()
{
    m_pFilter.reset();
    m_arrFiltered = QList<int>();
    m_bFiltered = false;
}

void CFilteredRows::OnLinesStored(int nFrom, int nTo)
{
    if (!m_bFiltered || nFrom >= nTo)
        return;
    const int nLastKept = m_arrFiltered.isEmpty() ? -1 : m_arrFiltered.constLast();
    m_pFilter->ForEachKeptAppended(nFrom, nTo, nLastKept,
                                   [this](int nFirst, int nEnd) { Keep(m_arrFiltered, nFirst, nEnd); });
}

void CFilteredRows::Keep(QList<int>& arrLines, int nFirst, int nEnd)
{
    for (int i = nFirst; i < nEnd; ++i)
        arrLines.append(i);
}

int CFilteredRows::GetRowCount() const
{
    return m_bFiltered ? int(m_arrFiltered.size()) : m_store.LineCount();
}

int CFilteredRows::RowToLine(int nRow) const
{
    Q_ASSERT(nRow >= 0);
    if (m_arrFiltered.isEmpty())
        return nRow;
    return m_arrFiltered[qMin<qsizetype>(nRow, m_arrFiltered.size() - 1)];
}

int CFilteredRows::LineToRow(int nLine) const
{
    if (!m_bFiltered)
        return nLine;
    const int nRow = FirstRowAtOrAfter(nLine);
    return nRow < m_arrFiltered.size() && m_arrFiltered[nRow] == nLine ? nRow : -1;
}

int CFilteredRows::FirstRowAtOrAfter(int nLine) const
{
    // The upper bound is the line count itself, the row past the end that stands for "none".
    if (!m_bFiltered)
        return qBound(0, nLine, m_store.LineCount());
    return int(std::lower_bound(m_arrFiltered.cbegin(), m_arrFiltered.cend(), nLine) - m_arrFiltered.cbegin());
}
