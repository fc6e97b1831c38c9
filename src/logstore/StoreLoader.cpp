#include "logstore/StoreLoader.h"

CStoreLoader::CStoreLoader(CLogStore& store, CPassLock& lock)
    : m_store(store)
    , m_lock(lock)
{
    m_nFileSize = CLogFile::SizeAtPath(store.Path());
    m_thread = std::thread([this] {
        const CLogStore::SSharing sharing{m_lock, m_bCancel};
        // Only this thread changes the store while it runs: reading its
        // fields here needs no lock.
        const auto afterPass = [this] {
            m_nBytesRead = m_store.ReadOffset();
            m_nFileSize = std::max(m_store.FileSize(), m_nBytesRead.load());
        };
        m_result = m_store.ReadWhole(afterPass, &sharing);
        m_bDone = true;
    });
}

CStoreLoader::~CStoreLoader()
{
    Cancel();
}

CLogStore::EWholeRead CStoreLoader::Result()
{
    Join();
    return m_result;
}

void CStoreLoader::Cancel()
{
    m_bCancel = true;
    Join();
}

void CStoreLoader::Join()
{
    if (m_thread.joinable())
        m_thread.join();
}
