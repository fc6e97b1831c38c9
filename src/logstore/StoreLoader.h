// SPDX-License-Identifier: MIT
#pragma once

#include "logstore/LogStore.h"
#include "logstore/Worker.h"

// Reads a store's file, just opened, to its end on a worker, so that the
// thread that shows the store stays free. That thread reads the store only
// under lock, which the loader holds for each read pass.
class CStoreLoader
{
public:
    CStoreLoader(CLogStore& store, CPassLock& lock);
    // Cancels a read still running and waits for its thread.
    ~CStoreLoader() = default;
    CStoreLoader(const CStoreLoader&) = delete;
    CStoreLoader& operator=(const CStoreLoader&) = delete;

    // Whether the read is over; Result() then tells how it ended.
    bool IsDone() const { return m_worker.IsDone(); }
    CLogStore::EWholeRead Result();
    // Stops the read after its current pass and waits for it: Cancelled.
    void Cancel() { m_worker.Cancel(); }

    // Bytes read so far of the file's size when last looked at.
    int Percent() const { return m_worker.Progress().Percent(); }

private:
    CLogStore& m_store;
    CPassLock& m_lock;
    // Written by the worker, read once it is joined.
    CLogStore::EWholeRead m_result = CLogStore::EWholeRead::Cancelled;
    CWorker m_worker;
};
