// SPDX-License-Identifier: MIT
#include "logstore/PassLock.h"

#include <thread>

std::unique_lock<std::recursive_mutex> CPassLock::LockToRead()
{
    ++m_nWaitingReaders;
    std::unique_lock lock(m_mutex);
    --m_nWaitingReaders;
    return lock;
}

std::unique_lock<std::recursive_mutex> CPassLock::LockForPass()
{
    // A reader gets the lock within microseconds of asking: yielding costs
    // the worker next to nothing.
    while (m_nWaitingReaders.load() > 0)
        std::this_thread::yield();
    return std::unique_lock(m_mutex);
}
