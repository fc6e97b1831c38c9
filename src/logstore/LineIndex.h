// SPDX-License-Identifier: MIT
#pragma once

#include "logstore/ChunkedArray.h"
#include "logstore/TextCodec.h"

#include <QHash>
#include <QtGlobal>

#include <algorithm>
#include <array>

// Compact index of the lines of a file: under a byte and a half a line.
// Lines are contiguous in the file, so each line keeps only its byte length
// (with its line end), one byte for most, and its flags as bits. Lines come
// in blocks of 128, each anchoring the absolute offset of its first line and
// the entry that line continues, from which everything else is derived.
// What few lines need is kept aside, for the blocks that need it: marks,
// line ends that differ within a block, lengths of 255 bytes and more.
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
    struct SAppended
    {
        qint64 nBytes;
        quint8 nFlags;
    };
    // Appends n lines that follow one another from nStart, line(j) giving
    // the j-th: as many Appends, with the flag bits of a word of lines
    // gathered and stored once.
    template <typename Line>
    void AppendRun(qint64 nStart, int n, const Line& line);
    void Clear();

    int size() const { return m_nSize; }
    // Inline, as LineBytes: whole-log scans ask for both on every line.
    quint8 Flags(int i) const;
    bool HasFlag(int i, Flag flag) const { return Flags(i) & flag; }
    void SetFlag(int i, Flag flag, bool bOn);

    qint64 LineStart(int i) const;
    // Bytes of the line including its line end.
    qint64 LineBytes(int i) const;
    // Bytes of the line's text, without its line end.
    qint64 TextBytes(int i, EEncoding encoding) const
    {
        return LineBytes(i) - TextCodec::LineEndBytes(HasFlag(i, CrLf), encoding);
    }
    qint64 EndOffset() const { return m_nEnd; }
    // The line that starts at byte nOffset, -1 when none does.
    int LineStartingAt(qint64 nOffset) const;

    // Index of the first line of the entry holding line i.
    int EntryStart(int i) const;
    // Index of the first entry start after line i, or size() when none.
    int NextEntryStart(int i) const;

    std::size_t MemoryBytes() const;

private:
    static constexpr int kBlockBits = 7;
    static constexpr int kBlockLines = 1 << kBlockBits;
    static constexpr int kWords = kBlockLines / 64;
    // A length byte that says the length is kept aside, in m_longLengths.
    static constexpr quint8 kEscaped = 0xFF;
    // Kept aside, a length that says it is longer still, in m_hugeLengths.
    static constexpr quint16 kHuge = 0xFFFF;

    // Bit k of word k / 64 for the block's line k.
    using Bits = std::array<quint64, kWords>;

    struct SBlock
    {
        qint64 nStart;               // offset of its first line
        int nEntryStart;             // first line of the entry before it, -1 when none
        quint32 bAllCrLf : 1;        // every line so far ends with CR LF
        quint32 nExtras : 31;        // 1 + index of its SExtras, 0 when it has none
        Bits firstOfEntry;
        Bits plain;
        quint8 lengths[kBlockLines]; // kEscaped: kept aside
    };

    // What a block with long lines, marks or line ends that differ keeps aside.
    struct SExtras
    {
        Bits escaped;        // lines whose length is kept aside, in line order
        quint32 nLongBase;   // where the first of them is in m_longLengths
        quint32 nRareFlags;  // 1 + index of its SRareFlags, 0 when it has none
    };

    // Flags that few blocks have: apart, so that long lines cost less.
    struct SRareFlags
    {
        Bits crLf;  // unless the block says all lines have one
        Bits marked;
    };

    static bool Bit(const Bits& bits, int k) { return (bits[std::size_t(k >> 6)] >> (k & 63)) & 1; }
    static void SetBit(Bits& bits, int k, bool bOn);
    // Bits of the lines before line k of a block, in word w.
    static quint64 BitsBefore(int w, int k);
    // The last entry start among the block's lines before k, or else before the block.
    static int LastEntryStart(const SBlock& block, int nFirstLine, int k);

    const SBlock& BlockOf(int i) const { return m_blocks[std::size_t(i) >> kBlockBits]; }
    SBlock& BlockOf(int i) { return m_blocks[std::size_t(i) >> kBlockBits]; }
    const SExtras& ExtrasOf(const SBlock& block) const { return m_extras[block.nExtras - 1]; }
    // The block's extras, added when it has none.
    SExtras& Extras(SBlock& block);
    bool HasRareFlags(const SBlock& block) const { return block.nExtras != 0 && ExtrasOf(block).nRareFlags != 0; }
    const SRareFlags& RareFlagsOf(const SBlock& block) const { return m_rareFlags[ExtrasOf(block).nRareFlags - 1]; }
    // The block's rare flags, added when it has none.
    SRareFlags& RareFlags(SBlock& block);

    // Out of line, the rare parts of Append: a new block, and whatever the
    // one-byte length and the block's line ends cannot say.
    Q_NEVER_INLINE void StartBlock(qint64 nStart, bool bCrLf);
    Q_NEVER_INLINE void AppendAside(SBlock& block, int k, qint64 nBytes, quint8 nFlags);
    // The rare flags of line k of a block that has them.
    quint8 FlagsAside(const SBlock& block, int k) const;
    qint64 LengthAside(const SBlock& block, int i) const;
    // Sets the line end of line k of a block whose lines before nLines exist.
    void SetCrLf(SBlock& block, int nLines, int k, bool bOn);
    // After line i's entry start changed, the blocks after it that depend on it.
    void UpdateEntryStarts(int i);

    CChunkedArray<SBlock, 9> m_blocks;
    CChunkedArray<SExtras, 8> m_extras;
    CChunkedArray<SRareFlags, 8> m_rareFlags;
    CChunkedArray<quint16, 12> m_longLengths;
    QHash<int, qint64> m_hugeLengths;  // lengths from kHuge bytes on
    SBlock* m_pTail = nullptr;         // the block lines are appended to
    int m_nSize = 0;
    qint64 m_nEnd = 0;
};

template <typename Line>
void CLineIndex::AppendRun(qint64 nStart, int n, const Line& line)
{
    Q_ASSERT(m_nSize == 0 || n == 0 || nStart == m_nEnd);
    for (int j = 0; j < n;) {
        const int k0 = m_nSize & (kBlockLines - 1);
        // A word of bits never spans two blocks.
        const int nEnd = j + std::min(n - j, 64 - (k0 & 63));
        if (k0 == 0)
            StartBlock(nStart, line(j).nFlags & CrLf);
        SBlock& block = *m_pTail;
        quint8 nBlockEnd = block.bAllCrLf ? CrLf : 0;
        quint64 nFirstBits = 0;
        quint64 nPlainBits = 0;
        for (int k = k0; j < nEnd; ++j, ++k) {
            const SAppended appended = line(j);
            nFirstBits |= quint64((appended.nFlags & FirstOfEntry) != 0) << (k & 63);
            nPlainBits |= quint64((appended.nFlags & Plain) != 0) << (k & 63);
            block.lengths[k] = quint8(std::min<qint64>(appended.nBytes, kEscaped));
            if (appended.nBytes >= kEscaped || (appended.nFlags & (CrLf | Marked)) != nBlockEnd) {
                AppendAside(block, k, appended.nBytes, appended.nFlags);
                nBlockEnd = block.bAllCrLf ? CrLf : 0;
            }
            ++m_nSize;
            nStart += appended.nBytes;
        }
        const std::size_t w = std::size_t(k0 >> 6);
        block.firstOfEntry[w] |= nFirstBits;
        block.plain[w] |= nPlainBits;
        m_nEnd = nStart;
    }
}

inline void CLineIndex::Append(qint64 nStart, qint64 nBytes, quint8 nFlags)
{
    AppendRun(nStart, 1, [nBytes, nFlags](int) { return SAppended{nBytes, nFlags}; });
}

inline quint8 CLineIndex::Flags(int i) const
{
    Q_ASSERT(i >= 0 && i < m_nSize);
    const SBlock& block = BlockOf(i);
    const int k = i & (kBlockLines - 1);
    quint8 nFlags = quint8((Bit(block.firstOfEntry, k) ? FirstOfEntry : 0) | (Bit(block.plain, k) ? Plain : 0)
                           | (block.bAllCrLf ? CrLf : 0));
    if (HasRareFlags(block))
        nFlags |= FlagsAside(block, k);
    return nFlags;
}

inline qint64 CLineIndex::LineBytes(int i) const
{
    Q_ASSERT(i >= 0 && i < m_nSize);
    const SBlock& block = BlockOf(i);
    const quint8 nLength = block.lengths[i & (kBlockLines - 1)];
    return nLength != kEscaped ? nLength : LengthAside(block, i);
}
