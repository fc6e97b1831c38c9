#include "logstore/LineIndex.h"

void CLineIndex::Append(qint64 nStart, qint64 nBytes, quint8 nFlags)
{
    Q_ASSERT(m_flags.empty() || nStart == m_nEnd);
    const int i = size();
    if (nFlags & FirstOfEntry)
        m_nLastEntryStart = i;
    if ((i & ((1 << kAnchorBits) - 1)) == 0)
        m_anchors.push_back({nStart, m_nLastEntryStart});
    if (nBytes >= kLongLine) {
        m_lengths.push_back(kLongLine);
        m_longLengths.insert(i, nBytes);
    } else {
        m_lengths.push_back(quint16(nBytes));
    }
    m_flags.push_back(nFlags);
    m_nEnd = nStart + nBytes;
}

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
