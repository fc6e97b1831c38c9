// SPDX-License-Identifier: MIT
#pragma once

#include <atomic>
#include <mutex>

// The lock that a store read on a worker thread shares with the thread that
// shows the store: the worker holds it for each read pass, the other thread
// while it reads the store. Before each pass the worker lets a waiting
// reader in first; with a plain mutex it would take the lock back at once,
// pass after pass, and the window would wait for the whole read.
class CPassLock
{
public:
    // Reentrant: a reader already holding it may take it again.
    std::unique_lock<std::recursive_mutex> LockToRead();
    std::unique_lock<std::recursive_mutex> LockForPass();

private:
    std::recursive_mutex m_mutex;
    std::atomic_int m_nWaitingReaders = 0;
};
