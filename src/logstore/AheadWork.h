// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArrayView>

// The part of a feed's work on a block that the read-ahead thread can do
// once it has read the block, so that the two processors share it.
class CAheadWork
{
public:
    // A block's work is shared in this many parts.
    static constexpr int kShareParts = 16;

    virtual ~CAheadWork() = default;

    // On the reading thread, on the block just read into slot nSlot from
    // file offset nOffset, before the caller may take it. nShare: how much
    // of the block's work, in kShareParts, to take on; it grows while the
    // reader waits for the caller and shrinks while the caller waits.
    virtual void Prepare(int nSlot, qint64 nOffset, QByteArrayView bytes, int nShare) = 0;
    // On the caller's thread: the block in slot nSlot is the one it takes now.
    virtual void Taken(int nSlot) = 0;
};
