#pragma once

#include "logstore/LogStore.h"

#include <atomic>
#include <thread>

// Reads a store's file, just opened, to its end on a thread of its own, so
// that the thread that shows the store stays free. That thread reads the
// store only under lock, which the loader holds for each read pass.
class CStoreLoader
{
public:
    CStoreLoader(CLogStore& store, CPassLock& lock);
    // Cancels a read still running and waits for its thread.
    ~CStoreLoader();
    CStoreLoader(const CStoreLoader&) = delete;
    CStoreLoader& operator=(const CStoreLoader&) = delete;

    // Whether the read is over; Result() then tells how it ended.
    bool IsDone() const { return m_bDone.load(); }
    CLogStore::EWholeRead Result();
    // Stops the read after its current pass and waits for it: Cancelled.
    void Cancel();

    // Bytes read so far and the file's size when last looked at.
    qint64 BytesRead() const { return m_nBytesRead.load(); }
    qint64 FileSize() const { return m_nFileSize.load(); }

private:
    void Join();

    CLogStore& m_store;
    CPassLock& m_lock;
    std::atomic_bool m_bCancel = false;
    std::atomic_bool m_bDone = false;
    std::atomic<qint64> m_nBytesRead = 0;
    std::atomic<qint64> m_nFileSize = 0;
    CLogStore::EWholeRead m_result = CLogStore::EWholeRead::Cancelled;
    std::thread m_thread;
};
