#include "search/EntryFilter.h"

#include "logstore/LogStore.h"

CEntryFilter::CEntryFilter(const CLogStore& store, const QString& strText, int nPos)
    : m_store(store)
    , m_matcher(store, strText)
    , m_nPos(nPos)
{
}

void CEntryFilter::ForEachKeptEntry(const std::function<void(int nFirst, int nEnd)>& keep) const
{
    const int nLines = m_store.m_arrLines.size();
    int nLastEntry = -1;
    for (int nLine : m_matcher.MatchingLines(m_nPos)) {
        const int nEntry = m_store.EntryStart(nLine);
        if (nEntry == nLastEntry)
            continue;
        nLastEntry = nEntry;
        // The entry being read has no next entry start to look for.
        keep(nEntry, nEntry == m_store.m_nCurEntryStart ? nLines : m_store.m_arrLines.NextEntryStart(nEntry));
    }
}

int CEntryFilter::KeptFrom(int nLine, int nLastKept) const
{
    const int nEntry = m_store.EntryStart(nLine);
    if (nEntry == nLine)
        return m_matcher.LineMatches(nLine, m_nPos) ? nLine : -1;
    if (nLastKept == nLine - 1)
        return nLine;
    if (m_nPos < 0 && m_matcher.LineMatches(nLine))
        return nEntry;
    return -1;
}
