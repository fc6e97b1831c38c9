#include "logstore/LineIndex.h"

void CLineIndex::Clear()
{
    m_lengths.clear();
    m_flags.clear();
    m_anchors.clear();
    m_longLengths = {};
    m_nLastEntryStart = -1;
    m_nEnd = 0;
}

void CLineIndex::SetFlag(int i, Flag flag, bool bOn)
{
    if (bOn)
        m_flags[i] |= flag;
    else
        m_flags[i] &= quint8(~flag);
}

qint64 CLineIndex::LineStart(int i) const
{
    const int nAnchor = i >> kAnchorBits;
    qint64 nStart = m_anchors[nAnchor].nStart;
    for (int k = nAnchor << kAnchorBits; k < i; ++k)
        nStart += LineBytes(k);
    return nStart;
}

qint64 CLineIndex::LineBytes(int i) const
{
    const quint16 nLength = m_lengths[i];
    return nLength == kLongLine ? m_longLengths.value(i) : nLength;
}

int CLineIndex::EntryStart(int i) const
{
    const int nAnchorLine = (i >> kAnchorBits) << kAnchorBits;
    for (int k = i; k > nAnchorLine; --k)
        if (m_flags[k] & FirstOfEntry)
            return k;
    return m_anchors[i >> kAnchorBits].nEntryStart;
}

int CLineIndex::NextEntryStart(int i) const
{
    const int nEntry = EntryStart(i);
    const int nCount = size();
    int k = i + 1;
    // Skip whole anchor blocks that still belong to the same entry: a long
    // entry costs one step per 64 lines, not one per line.
    while (k < nCount) {
        const int nNextAnchor = ((k >> kAnchorBits) + 1) << kAnchorBits;
        if (nNextAnchor < nCount && m_anchors[nNextAnchor >> kAnchorBits].nEntryStart == nEntry) {
            k = nNextAnchor;
            continue;
        }
        for (; k < nCount && k < nNextAnchor; ++k)
            if (m_flags[k] & FirstOfEntry)
                return k;
    }
    return nCount;
}

std::size_t CLineIndex::MemoryBytes() const
{
    return m_lengths.MemoryBytes() + m_flags.MemoryBytes() + m_anchors.MemoryBytes()
        + std::size_t(m_longLengths.capacity()) * (sizeof(int) + sizeof(qint64) + 16);
}
