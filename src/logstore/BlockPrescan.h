// SPDX-License-Identifier: MIT
#pragma once

#include "logstore/AheadWork.h"
#include "logstore/LineScanner.h"
#include "logstore/ReadAhead.h"

#include <array>

// Cuts the latter part of each block read ahead into lines on the reading
// thread, as the store's scanner would, so that the store's scan of a long
// pass is shared between two processors.
//
// Threads: m_scanner is the reading thread's during a pass and the caller's
// between passes; each slot's lines follow the rule of the slot's bytes in
// CReadAhead (the reader's while Free, the caller's once taken);
// m_nTaken is the caller's; m_cuts is the reading thread's.
class CBlockPrescan : public CAheadWork
{
public:
    static_assert(CReadAhead::kBlock <= SLineCuts::kMaxBytes, "a line of a block fits a cut");

    // Whole lines of one block: they start at nFrom and end at nTo. A
    // cache line of its own: the two threads write neighbouring slots.
    struct alignas(64) SLines : SLineCuts
    {
        qint64 nBlockOffset = -1;
        qint64 nBlockBytes = 0;
        qint64 nTo = 0;
    };

    CBlockPrescan();

    // Before a pass, on the caller's thread: the lines are cut as scanner,
    // at its offset, would cut them.
    void StartPass(const CLineScanner& scanner);
    // The lines scanned ahead in the block just taken, if it starts at
    // nOffset and holds nBytes; null when there are none. Once per block.
    const SLines* TakeLines(qint64 nOffset, qint64 nBytes);

    void Prepare(int nSlot, qint64 nOffset, QByteArrayView bytes, int nShare) override;
    void Taken(int nSlot) override { m_nTaken = nSlot; }

private:
    void BindScanner();
    // Whether the file's encoding, once known, lets a block be cut anywhere.
    bool CanCut(qint64 nOffset, QByteArrayView bytes);

    std::array<SLines, CReadAhead::kSlots> m_slots;
    int m_nTaken = -1;
    // The reading thread's during a pass, away from what the caller writes.
    alignas(64) CLineScanner m_scanner;
    SLineCuts m_cuts;  // the lines of the block being cut
};
