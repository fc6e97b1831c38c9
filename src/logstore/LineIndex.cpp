// SPDX-License-Identifier: MIT
#include "logstore/LineIndex.h"

#include <bit>
#include <numeric>

// Finds a line's offset, length, flags and entry with bit operations and short sums within its
// block. Rarer data hangs off a block in two steps, extras and then rare flags, each added on
// first need. Appending writes to the tail block and takes m_nSize as the new line's index; later
// changes go through SetFlag, which also repairs the entry starts cached in the blocks that
// follow.
void CLineIndex::Clear()
{
    m_blocks.clear();
    m_extras.clear();
    m_rareFlags.clear();
    m_longLengths.clear();
    m_hugeLengths = {};
    // StartBlock takes a null tail for an empty index; left set, it would point to a block that is
    // gone.
    m_pTail = nullptr;
    m_nSize = 0;
    m_nEnd = 0;
}

void CLineIndex::SetFlag(int i, Flag flag, bool bOn)
{
    Q_ASSERT(i >= 0 && i < m_nSize);
    SBlock& block = BlockOf(i);
    const int k = i & (kBlockLines - 1);
    switch (flag) {
    case FirstOfEntry:
        SetBit(block.firstOfEntry, k, bOn);
        UpdateEntryStarts(i);
        break;
    case Plain:
        SetBit(block.plain, k, bOn);
        break;
    case CrLf:
        // i - k is the block's first line, so the count passed is 128, or fewer for a last block
        // not yet full.
        SetCrLf(block, std::min(kBlockLines, m_nSize - (i - k)), k, bOn);
        break;
    case Marked:
        // Clearing the marks of every line adds nothing to blocks without any.
        if (bOn || HasRareFlags(block))
            SetBit(RareFlags(block).marked, k, bOn);
        break;
    }
}

int CLineIndex::LineStartingAt(qint64 nOffset) const
{
    if (m_nSize == 0 || nOffset < m_blocks[0].nStart || nOffset >= m_nEnd)
        return -1;
    // The last block that starts at or before nOffset, then its lines.
    std::size_t nLow = 0;
    std::size_t nHigh = m_blocks.size();
    // Block nLow starts at or before nOffset and block nHigh, if there is one, after it; the check
    // above makes this true at the outset.
    while (nHigh - nLow > 1) {
        const std::size_t nMid = (nLow + nHigh) / 2;
        (m_blocks[nMid].nStart <= nOffset ? nLow : nHigh) = nMid;
    }
    const int nFirst = int(nLow << kBlockBits);
    const int nEnd = std::min(m_nSize, nFirst + kBlockLines);
    qint64 nStart = m_blocks[nLow].nStart;
    for (int i = nFirst; i < nEnd && nStart <= nOffset; nStart += LineBytes(i++)) {
        if (nStart == nOffset)
            return i;
    }
    return -1;
}

qint64 CLineIndex::LineStart(int i) const
{
    Q_ASSERT(i >= 0 && i < m_nSize);
    const SBlock& block = BlockOf(i);
    const int k = i & (kBlockLines - 1);
    // Starting from the 64-bit nStart keeps the whole sum in 64 bits.
    qint64 nStart = std::accumulate(block.lengths, block.lengths + k, block.nStart);
    if (block.nExtras != 0) {
        // The sum counted kEscaped bytes for each length kept aside.
        const Bits& escaped = ExtrasOf(block).escaped;
        // Only long lines before line k count: one of 300 bytes was summed as 255, so 45 is added
        // here.
        for (int w = 0; w < kWords; ++w) {
            for (quint64 n = escaped[std::size_t(w)] & BitsBefore(w, k); n != 0; n &= n - 1)
                nStart += LengthAside(block, i - k + 64 * w + std::countr_zero(n)) - kEscaped;
        }
    }
    return nStart;
}

int CLineIndex::EntryStart(int i) const
{
    Q_ASSERT(i >= 0 && i < m_nSize);
    const int k = i & (kBlockLines - 1);
    // k + 1 lets line i itself count as the start of its entry.
    return LastEntryStart(BlockOf(i), i - k, k + 1);
}

int CLineIndex::NextEntryStart(int i) const
{
    // A block without an entry start is one step: a long entry costs one
    // step per 128 lines, not one per line. Lines not yet appended have none.
    const std::size_t nFirst = std::size_t(i) >> kBlockBits;
    for (std::size_t b = nFirst; b < m_blocks.size(); ++b) {
        // In its own block the search begins after line i, in later blocks at their first line.
        const int nFrom = b == nFirst ? (i & (kBlockLines - 1)) + 1 : 0;
        for (int w = 0; w < kWords; ++w) {
            const quint64 nBits = m_blocks[b].firstOfEntry[std::size_t(w)] & ~BitsBefore(w, nFrom);
            if (nBits != 0)
                return int(b << kBlockBits) + 64 * w + std::countr_zero(nBits);
        }
    }
    return m_nSize;
}

std::size_t CLineIndex::MemoryBytes() const
{
    return m_blocks.MemoryBytes() + m_extras.MemoryBytes() + m_rareFlags.MemoryBytes() + m_longLengths.MemoryBytes()
        + std::size_t(m_hugeLengths.capacity()) * (sizeof(int) + sizeof(qint64) + 16);
}

void CLineIndex::SetBit(Bits& bits, int k, bool bOn)
{
    const quint64 nBit = quint64(1) << (k & 63);
    quint64& nWord = bits[std::size_t(k >> 6)];
    nWord = bOn ? nWord | nBit : nWord & ~nBit;
}

quint64 CLineIndex::BitsBefore(int w, int k)
{
    const int nInWord = k - 64 * w;
    if (nInWord <= 0)
        return 0;
    // Shifting by 64 is undefined, so a full word is answered apart. For k = 70, word 0 gives all
    // its bits and word 1 its low 6.
    return nInWord >= 64 ? ~quint64(0) : (quint64(1) << nInWord) - 1;
}

int CLineIndex::LastEntryStart(const SBlock& block, int nFirstLine, int k)
{
    for (int w = kWords - 1; w >= 0; --w) {
        const quint64 nBits = block.firstOfEntry[std::size_t(w)] & BitsBefore(w, k);
        if (nBits != 0)
            return nFirstLine + 64 * w + 63 - std::countl_zero(nBits);
    }
    return block.nEntryStart;
}

CLineIndex::SExtras& CLineIndex::Extras(SBlock& block)
{
    if (block.nExtras == 0) {
        m_extras.push_back(SExtras{});
        block.nExtras = quint32(m_extras.size());
    }
    return m_extras[block.nExtras - 1];
}

CLineIndex::SRareFlags& CLineIndex::RareFlags(SBlock& block)
{
    SExtras& extras = Extras(block);
    if (extras.nRareFlags == 0) {
        m_rareFlags.push_back(SRareFlags{});
        extras.nRareFlags = quint32(m_rareFlags.size());
    }
    return m_rareFlags[extras.nRareFlags - 1];
}

void CLineIndex::StartBlock(qint64 nStart, bool bCrLf)
{
    SBlock block{};
    block.nStart = nStart;
    // The tail is full here, so its first line is m_nSize - 128. Its entry bits must already be
    // stored, as AppendRun does at the end of each word.
    block.nEntryStart = m_pTail ? LastEntryStart(*m_pTail, m_nSize - kBlockLines, kBlockLines) : -1;
    block.bAllCrLf = bCrLf;
    m_blocks.push_back(block);
    m_pTail = &m_blocks.back();
}

void CLineIndex::AppendAside(SBlock& block, int k, qint64 nBytes, quint8 nFlags)
{
    if (nBytes >= kEscaped) {
        SExtras& extras = Extras(block);
        // The block's first long line fixes where its lengths begin. Lines are only added to the
        // last block, so these lengths stay together and in line order.
        if (extras.escaped == Bits{})
            extras.nLongBase = quint32(m_longLengths.size());
        SetBit(extras.escaped, k, true);
        m_longLengths.push_back(quint16(std::min<qint64>(nBytes, kHuge)));
        // AppendRun raises m_nSize after this call, so it is still this line's own index.
        if (nBytes >= kHuge)
            m_hugeLengths.insert(m_nSize, nBytes);
    }
    // With k as the count, a block that stops being all CR LF gives the bit to the earlier lines
    // only.
    SetCrLf(block, k, k, nFlags & CrLf);
    if (nFlags & Marked)
        SetBit(RareFlags(block).marked, k, true);
}

quint8 CLineIndex::FlagsAside(const SBlock& block, int k) const
{
    const SRareFlags& rare = RareFlagsOf(block);
    return quint8((Bit(rare.crLf, k) ? CrLf : 0) | (Bit(rare.marked, k) ? Marked : 0));
}

qint64 CLineIndex::LengthAside(const SBlock& block, int i) const
{
    const SExtras& extras = ExtrasOf(block);
    const int k = i & (kBlockLines - 1);
    int nRank = 0;
    for (int w = 0; w < kWords; ++w)
        nRank += std::popcount(extras.escaped[std::size_t(w)] & BitsBefore(w, k));
    const quint16 nLength = m_longLengths[extras.nLongBase + std::size_t(nRank)];
    return nLength != kHuge ? nLength : m_hugeLengths.value(i);
}

void CLineIndex::SetCrLf(SBlock& block, int nLines, int k, bool bOn)
{
    if (block.bAllCrLf) {
        if (bOn)
            return;
        // From here on each line of the block tells its own line end.
        SRareFlags& rare = RareFlags(block);
        for (int w = 0; w < kWords; ++w)
            rare.crLf[std::size_t(w)] = BitsBefore(w, nLines);
        block.bAllCrLf = false;
        // SetFlag counts line k among the existing lines, so its bit was just set and has to be
        // cleared.
        SetBit(rare.crLf, k, false);
    } else if (bOn || HasRareFlags(block)) {
        SetBit(RareFlags(block).crLf, k, bOn);
    }
}

void CLineIndex::UpdateEntryStarts(int i)
{
    // Going forward matters: each block takes its value from the one before, which is already up
    // to date.
    for (std::size_t b = (std::size_t(i) >> kBlockBits) + 1; b < m_blocks.size(); ++b) {
        m_blocks[b].nEntryStart = LastEntryStart(m_blocks[b - 1], int((b - 1) << kBlockBits), kBlockLines);
        // The blocks after one with an entry start do not depend on those before.
        if (m_blocks[b].firstOfEntry != Bits{})
            break;
    }
}
