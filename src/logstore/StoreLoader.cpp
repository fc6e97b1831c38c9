// SPDX-License-Identifier: MIT
#include "logstore/StoreLoader.h"

CStoreLoader::CStoreLoader(CLogStore& store, CPassLock& lock)
    : m_store(store)
    , m_lock(lock)
{
    m_worker.Progress().nTotal = CLogFile::SizeAtPath(store.Path());
    m_worker.Start([this](SWorkProgress& progress) {
        const CLogStore::SSharing sharing{m_lock, progress.bCancel};
        // Only this thread changes the store while it runs: reading its
        // fields here needs no lock.
        const auto afterPass = [this, &progress] {
            progress.nDone = m_store.ReadOffset();
            progress.nTotal = std::max(m_store.FileSize(), progress.nDone.load());
        };
        m_result = m_store.ReadWhole(afterPass, &sharing);
    });
}

CLogStore::EWholeRead CStoreLoader::Result()
{
    m_worker.Join();
    return m_result;
}
