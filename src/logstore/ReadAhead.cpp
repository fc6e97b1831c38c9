// SPDX-License-Identifier: MIT
#include "logstore/ReadAhead.h"

#include "logstore/LogFile.h"

#include <algorithm>

CReadAhead::CReadAhead(std::unique_ptr<CLogFile> pFile, qint64 nOffset, qint64 nBytes)
    : m_pFile(std::move(pFile))
{
    for (SSlot& slot : m_slots)
        slot.bytes.resize(kBlock);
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
    std::unique_lock<std::mutex> lock(m_mutex);
    SSlot& previous = m_slots[(m_nNext + kSlots - 1) % kSlots];
    if (previous.state == ESlot::Taken) {
        previous.state = ESlot::Free;
        // A sleeping reader waits for two free slots: waking it for one would
        // only put it back to sleep.
        if (m_slots[(m_nNext + kSlots - 2) % kSlots].state == ESlot::Free)
            m_changed.notify_all();
    }
    SSlot& slot = m_slots[m_nNext];
    m_changed.wait(lock, [&slot] { return slot.state == ESlot::Full; });
    slot.state = ESlot::Taken;
    m_nNext = (m_nNext + 1) % kSlots;
    m_bEnded = slot.nLength < kBlock;
    return QByteArrayView(slot.bytes.constData(), slot.nLength);
}

void CReadAhead::Read(qint64 nOffset, qint64 nBytes)
{
    const qint64 nEnd = nOffset + nBytes;
    for (int nSlot = 0;; nSlot = (nSlot + 1) % kSlots) {
        SSlot& slot = m_slots[nSlot];
        const SSlot& after = m_slots[(nSlot + 1) % kSlots];
        {
            // Once it must sleep, it sleeps until two slots are free: one
            // wake-up, a switch of threads for the caller too, per two blocks.
            std::unique_lock<std::mutex> lock(m_mutex);
            if (slot.state != ESlot::Free) {
                m_changed.wait(lock, [this, &slot, &after] {
                    return m_bStop || (slot.state == ESlot::Free && after.state == ESlot::Free);
                });
            }
            if (m_bStop)
                return;
        }
        const qint64 nWanted = std::min(kBlock, nEnd - nOffset);
        const qint64 nRead = nWanted > 0 ? m_pFile->ReadAt(nOffset, slot.bytes.data(), nWanted) : 0;
        nOffset += nRead;
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            slot.nLength = nRead;
            slot.state = ESlot::Full;
        }
        m_changed.notify_all();
        if (nRead < kBlock)
            return;
    }
}
