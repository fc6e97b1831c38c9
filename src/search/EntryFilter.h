// SPDX-License-Identifier: MIT
#pragma once

#include "search/LineMatcher.h"

#include <QString>

#include <functional>

class CLogStore;

// Which lines of a log a filter keeps: whole entries, every stored line of
// each entry that has a qualifying line. A line qualifies when it holds the
// text; with a position, only an entry's first line qualifies, and only
// with an occurrence starting exactly at that 0-based column.
class CEntryFilter
{
public:
    CEntryFilter(const CLogStore& store, const QString& strText, int nPos);

    // See CLineMatcher::SetProgress.
    void SetProgress(SWorkProgress* pProgress) { m_matcher.SetProgress(pProgress); }

    // Calls keep(nFirst, nEnd) for each kept entry of the whole log, lines
    // [nFirst, nEnd), in file order.
    void ForEachKeptEntry(const std::function<void(int nFirst, int nEnd)>& keep) const;

    // For lines [nFrom, nTo) just stored, nLastKept being the last line kept
    // before them (-1 when none): calls keep(nFirst, nEnd) for the lines
    // they make kept, in file order, and returns the last line kept then.
    // A continuation line that brings its entry in brings the entry's
    // earlier lines first; none is kept twice.
    int ForEachKeptAppended(int nFrom, int nTo, int nLastKept,
                            const std::function<void(int nFirst, int nEnd)>& keep) const;

private:
    const CLogStore& m_store;
    CLineMatcher m_matcher;
    int m_nPos;
};
