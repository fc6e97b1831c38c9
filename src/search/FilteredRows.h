// SPDX-License-Identifier: MIT
#pragma once

#include "search/EntryFilter.h"

#include <QList>
#include <QString>

#include <memory>

class CLogStore;
struct SWorkProgress;

// The rows a view shows: every stored line, or, while a filter is on, the
// lines of the entries it keeps, in file order. Lines stored later are kept
// by the same rule as they arrive.
class CFilteredRows
{
public:
    explicit CFilteredRows(const CLogStore& store);
    ~CFilteredRows();
    CFilteredRows(const CFilteredRows&) = delete;
    CFilteredRows& operator=(const CFilteredRows&) = delete;

    // Turns the filter on with strText, at 0-based column nPos of entries'
    // first lines when nPos >= 0, or rebuilds it from every stored line.
    void Apply(const QString& strText, int nPos);

    // A filter and the lines it keeps of the whole log.
    struct SKept
    {
        std::unique_ptr<CEntryFilter> pFilter;
        QList<int> arrLines;
    };
    // Apply in two steps: Scan only reads the store, so it may run on
    // another thread (counting into pProgress, stopping early once it is
    // cancelled); Show then makes its result the rows.
    SKept Scan(const QString& strText, int nPos, SWorkProgress* pProgress) const;
    void Show(SKept kept);
    // Every line is a row again.
    void Remove();
    // Lines [nFrom, nTo) were just stored: those the filter keeps become rows.
    void OnLinesStored(int nFrom, int nTo);

    bool IsFiltered() const { return m_bFiltered; }
    int GetRowCount() const;
    int RowToLine(int nRow) const;
    // The row that shows line nLine, -1 when the filter hides it.
    int LineToRow(int nLine) const;
    // The first row that shows line nLine or a later one; GetRowCount()
    // when there is none.
    int FirstRowAtOrAfter(int nLine) const;
    // The lines shown, in row order, while the filter is on.
    const QList<int>& FilteredLines() const { return m_arrFiltered; }

private:
    static void Keep(QList<int>& arrLines, int nFirst, int nEnd);

    const CLogStore& m_store;
    std::unique_ptr<CEntryFilter> m_pFilter;
    bool m_bFiltered = false;
    QList<int> m_arrFiltered;
};
