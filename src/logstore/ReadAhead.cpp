// SPDX-License-Identifier: MIT
#include "logstore/ReadAhead.h"

#include "logstore/AheadWork.h"
#include "logstore/LogFile.h"

#include <algorithm>
#include <chrono>

namespace {

// About a block's scan: a wait longer than this is worth a sleep.
constexpr auto kPollTime = std::chrono::microseconds(100);

void CpuRelax()
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
}

// Whether ready() came true within kPollTime.
template <typename Ready>
bool PollUntil(const Ready& ready)
{
    const auto until = std::chrono::steady_clock::now() + kPollTime;
    while (!ready()) {
        if (std::chrono::steady_clock::now() >= until)
            return false;
        CpuRelax();
    }
    return true;
}

} // namespace

CReadAhead::CReadAhead(std::unique_ptr<CLogFile> pFile, qint64 nOffset, qint64 nBytes, CAheadWork* pWork)
    : m_pFile(std::move(pFile))
    , m_pWork(pWork)
{
    for (std::size_t i = 0; i < m_slots.size(); ++i)
        m_slots[i].pBytes = m_buffer.data() + i * std::size_t(kBlock);
    m_thread = std::thread([this, nOffset, nBytes] { Read(nOffset, nBytes); });
}

CReadAhead::~CReadAhead()
{
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_bStop = true;
    }
    m_changed.notify_all();
    m_thread.join();
}

QByteArrayView CReadAhead::Next()
{
    if (m_bEnded)
        return {};
    const int nSlot = m_nNext;
    SSlot& slot = m_slots[nSlot];
    SSlot& previous = m_slots[(nSlot + kSlots - 1) % kSlots];
    const bool bFirst = previous.state != ESlot::Taken;
    if (!bFirst) {
        bool bWake = false;
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            previous.state = ESlot::Free;
            // A reader that waits, waits for two free slots: waking it for
            // one would only put it back to sleep.
            bWake = m_slots[(nSlot + kSlots - 2) % kSlots].state == ESlot::Free;
        }
        if (bWake)
            m_changed.notify_all();
    }
    const auto full = [&slot] { return slot.state == ESlot::Full; };
    if (!full()) {
        // The reader is behind (past the first block, which all wait for):
        // it keeps less of the work.
        if (!bFirst)
            MoveShare(-1);
        if (!PollUntil(full)) {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_changed.wait(lock, full);
        }
    }
    slot.state = ESlot::Taken;
    m_nNext = (nSlot + 1) % kSlots;
    m_bEnded = slot.nLength < kBlock;
    if (m_pWork)
        m_pWork->Taken(nSlot);
    return QByteArrayView(slot.pBytes, slot.nLength);
}

void CReadAhead::MoveShare(int nStep)
{
    int nShare = m_nShare.load();
    while (!m_nShare.compare_exchange_weak(nShare, std::clamp(nShare + nStep, 0, kMaxShare))) {
    }
}

void CReadAhead::Read(qint64 nOffset, qint64 nBytes)
{
    const qint64 nEnd = nOffset + nBytes;
    for (int nSlot = 0;; nSlot = (nSlot + 1) % kSlots) {
        SSlot& slot = m_slots[nSlot];
        const SSlot& after = m_slots[(nSlot + 1) % kSlots];
        if (slot.state != ESlot::Free) {
            // The caller is behind: the reader takes on more of its work.
            MoveShare(+1);
            // Once it must wait, it waits until two slots are free: one
            // wake-up, a switch of threads for the caller too, per two blocks.
            const auto ready = [this, &slot, &after] {
                return m_bStop || (slot.state == ESlot::Free && after.state == ESlot::Free);
            };
            if (!PollUntil(ready)) {
                std::unique_lock<std::mutex> lock(m_mutex);
                m_changed.wait(lock, ready);
            }
        }
        if (m_bStop)
            return;
        const qint64 nWanted = std::min(kBlock, nEnd - nOffset);
        const qint64 nRead = nWanted > 0 ? m_pFile->ReadAt(nOffset, slot.pBytes, nWanted) : 0;
        if (m_pWork && nRead > 0)
            m_pWork->Prepare(nSlot, nOffset, QByteArrayView(slot.pBytes, nRead), m_nShare);
        nOffset += nRead;
        slot.nLength = nRead;
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            slot.state = ESlot::Full;
        }
        m_changed.notify_all();
        if (nRead < kBlock)
            return;
    }
}
