// SPDX-License-Identifier: MIT
#include "search/EntryFilter.h"

#include "logstore/LogStore.h"

#include <algorithm>

CEntryFilter::CEntryFilter(const CLogStore& store, const QString& strText, int nPos)
    : m_store(store)
    , m_matcher(store, strText)
    , m_nPos(nPos)
{
}

void CEntryFilter::ForEachKeptEntry(const std::function<void(int nFirst, int nEnd)>& keep) const
{
    const int nLines = m_store.LineCount();
    int nLastEntry = -1;
    for (int nLine : m_matcher.MatchingLines(m_nPos)) {
        const int nEntry = m_store.EntryStart(nLine);
        if (nEntry == nLastEntry)
            continue;
        nLastEntry = nEntry;
        // The entry being read has no next entry start to look for.
        keep(nEntry, nEntry == m_store.CurEntryStart() ? nLines : m_store.Lines().NextEntryStart(nEntry));
    }
}

// The new lines are matched in one block scan; the entry rule then walks
// from one qualifying line to the next.
int CEntryFilter::ForEachKeptAppended(int nFrom, int nTo, int nLastKept,
                                      const std::function<void(int nFirst, int nEnd)>& keep) const
{
    const CLineIndex& index = m_store.Lines();
    const auto isFirst = [&index](int i) { return index.HasFlag(i, CLineIndex::FirstOfEntry); };
    const QList<int> arrQualifying = m_matcher.MatchingLinesIn(nFrom, nTo, m_nPos);
    auto itNext = arrQualifying.cbegin();
    for (int i = nFrom; i < nTo;) {
        int nFirst = i;
        int nEnd = i + 1;
        if (nLastKept == i - 1 && !isFirst(i)) {
            // The entry kept last goes on.
            while (nEnd < nTo && !isFirst(nEnd))
                ++nEnd;
        } else {
            itNext = std::lower_bound(itNext, arrQualifying.cend(), i);
            if (itNext == arrQualifying.cend())
                break;
            // With a position only first lines qualify; a continuation line
            // brings its entry from its first line.
            nFirst = m_store.EntryStart(*itNext);
            nEnd = *itNext + 1;
        }
        keep(nFirst, nEnd);
        nLastKept = nEnd - 1;
        i = nEnd;
    }
    return nLastKept;
}
