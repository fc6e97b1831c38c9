// SPDX-License-Identifier: MIT
#include "logstore/ReadAhead.h"

#include "logstore/LogFile.h"

CReadAhead::~CReadAhead()
{
    {
        std::lock_guard lock(m_mutex);
        m_bQuit = true;
    }
    m_changed.notify_all();
    if (m_thread.joinable())
        m_thread.join();
}

void CReadAhead::Start(CLogFile& file, qint64 nOffset, qint64 nBytes)
{
    {
        std::lock_guard lock(m_mutex);
        m_pFile = &file;
        m_nOffset = nOffset;
        m_nBytes = nBytes;
        m_bRequested = true;
        m_bDone = false;
        m_nFilling = 1 - m_nFilling;
        if (m_buffers[m_nFilling].size() < nBytes)
            m_buffers[m_nFilling].resize(nBytes);
    }
    if (!m_thread.joinable())
        m_thread = std::thread([this] { Run(); });
    m_changed.notify_all();
}

QByteArrayView CReadAhead::Take()
{
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [this] { return m_bDone; });
    m_bRequested = false;
    return QByteArrayView(m_buffers[m_nFilling].constData(), m_nRead);
}

void CReadAhead::Run()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_changed.wait(lock, [this] { return m_bQuit || (m_bRequested && !m_bDone); });
        if (m_bQuit)
            return;
        CLogFile* pFile = m_pFile;
        char* buffer = m_buffers[m_nFilling].data();
        const qint64 nOffset = m_nOffset;
        const qint64 nBytes = m_nBytes;
        lock.unlock();
        const qint64 nRead = pFile->ReadAt(nOffset, buffer, nBytes);
        lock.lock();
        m_nRead = nRead;
        m_bDone = true;
        m_changed.notify_all();
    }
}
