// SPDX-License-Identifier: MIT
#pragma once

#include "logstore/PageBuffer.h"

#include <QByteArrayView>

#include <array>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

class CAheadWork;
class CLogFile;

// Reads a range of a file in blocks on a thread of its own, a few blocks
// ahead of the one being used, so that copying from the disk or the page
// cache overlaps the scan of the block before.
//
// Shared between the two threads: each slot's state and m_bStop, atomic,
// changed under m_mutex when the change can end the other's wait; m_nShare,
// atomic. The reading thread alone touches pFile and writes a slot's bytes
// and length (and what the work prepares for the slot) while the slot is
// Free; the caller reads them only once the slot is Full, until its next
// call of Next. Either side polls a little before it sleeps: in a virtual
// machine a sleep and its wake-up cost more than a block's wait.
class CReadAhead
{
public:
    static constexpr qint64 kBlock = 128 << 10;
    static constexpr int kSlots = 6;
    // The most of a block's work, in CAheadWork::kShareParts, the reader
    // may take on.
    static constexpr int kMaxShare = 12;

    // Starts reading [nOffset, nOffset + nBytes) of pFile, a handle of its
    // own (CLogFile::Duplicate); pWork, when given, prepares each block.
    CReadAhead(std::unique_ptr<CLogFile> pFile, qint64 nOffset, qint64 nBytes, CAheadWork* pWork = nullptr);
    // Stops the reading: what was read ahead and not taken is dropped.
    ~CReadAhead();
    CReadAhead(const CReadAhead&) = delete;
    CReadAhead& operator=(const CReadAhead&) = delete;

    // The next block of the range, waiting for it to be read; valid until
    // the next call. Shorter than kBlock only where the file or the range
    // ends, empty after that.
    QByteArrayView Next();

private:
    enum class ESlot { Free, Full, Taken };
    struct SSlot
    {
        char* pBytes = nullptr;  // kBlock bytes of m_buffer
        qint64 nLength = 0;
        std::atomic<ESlot> state = ESlot::Free;
    };
    void Read(qint64 nOffset, qint64 nBytes);
    // Moves the reader's share by nStep, within [0, kMaxShare]; either
    // thread may.
    void MoveShare(int nStep);

    std::unique_ptr<CLogFile> m_pFile;
    CAheadWork* const m_pWork;
    // Mapped on its own: made and dropped by every long pass, between
    // the index's chunks, it would leave holes in the heap.
    CPageBuffer m_buffer{std::size_t(kSlots * kBlock), CPageBuffer::EPages::Mapped};
    std::array<SSlot, kSlots> m_slots;
    int m_nNext = 0;  // the slot Next gives; the caller's alone
    bool m_bEnded = false;  // a short block was given: the caller's alone
    std::atomic<bool> m_bStop = false;
    std::atomic<int> m_nShare = kMaxShare / 2;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::thread m_thread;
};
