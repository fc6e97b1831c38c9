#pragma once

#include "logstore/ChunkedArray.h"

#include <QHash>
#include <QtGlobal>

// Compact index of the lines of a file: about three bytes a line. Lines are
// contiguous in the file, so each line keeps only its byte length (with its
// line end) and a few flags; every 64th line anchors the absolute offset and
// the entry it belongs to, from which everything else is derived.
class CLineIndex
{
public:
    enum Flag : quint8 {
        FirstOfEntry = 0x01, // the line starts an entry
        CrLf = 0x02,         // the line ends with CR LF, not LF alone
        Plain = 0x04,        // UTF-8 bytes all printable ASCII: byte k is column k
        Marked = 0x08,       // marked by the user
    };

    // Inline: it runs once per line of every file read.
    void Append(qint64 nStart, qint64 nBytes, quint8 nFlags);
    void Clear();

    int size() const { return int(m_flags.size()); }
    quint8 Flags(int i) const { return m_flags[i]; }
    bool HasFlag(int i, Flag flag) const { return m_flags[i] & flag; }
    void SetFlag(int i, Flag flag, bool bOn);

    qint64 LineStart(int i) const;
    // Bytes of the line including its line end.
    qint64 LineBytes(int i) const;
    qint64 EndOffset() const { return m_nEnd; }

    // Index of the first line of the entry holding line i.
    int EntryStart(int i) const;
    // Index of the first entry start after line i, or size() when none.
    int NextEntryStart(int i) const;

    std::size_t MemoryBytes() const;

private:
    static constexpr int kAnchorBits = 6;
    static constexpr quint16 kLongLine = 0xFFFF;

    struct Anchor
    {
        qint64 nStart;
        int nEntryStart;
    };

    CChunkedArray<quint16> m_lengths;
    CChunkedArray<quint8> m_flags;
    CChunkedArray<Anchor, 12> m_anchors;
    QHash<int, qint64> m_longLengths; // lengths that do not fit 16 bits
    int m_nLastEntryStart = -1;
    qint64 m_nEnd = 0;
};

inline void CLineIndex::Append(qint64 nStart, qint64 nBytes, quint8 nFlags)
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
