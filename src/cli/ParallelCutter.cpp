// SPDX-License-Identifier: MIT
#include "cli/ParallelCutter.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace {

// A shorter stretch is not worth waking the helper for.
constexpr qint64 kMinSplit = 128 << 10;
// Chunks of about this many bytes: the longest the caller may wait for.
constexpr qint64 kChunkBytes = 32 << 10;
// At most this many lines wait to be handed over: beyond, the helper
// leaves its chunk to the caller.
constexpr std::size_t kMaxWaitingLines = 1 << 15;

} // namespace

CParallelCutter::CParallelCutter(CLineScanner::LineHandler take)
    : m_take(std::move(take))
{
    m_helperScanner.SetLineHandler([this](const SScannedLine& line) {
        if (m_nWaiting < Waiting().size())
            Waiting()[m_nWaiting] = line;
        ++m_nWaiting;
    });
}

CParallelCutter::~CParallelCutter()
{
    if (!m_helper.joinable())
        return;
    {
        const std::lock_guard lock(m_mutex);
        m_bQuit = true;
    }
    m_changed.notify_all();
    m_helper.join();
}

void CParallelCutter::SetPatterns(const QString& strEntryTemplate, const QStringList& markers)
{
    m_helperScanner.SetPatterns(strEntryTemplate, markers);
}

void CParallelCutter::Cut(CLineScanner& scanner, const char* data, qint64 nBytes)
{
    if (nBytes < kMinSplit) {
        scanner.Feed(data, nBytes);
        return;
    }
    const qint64 nOffset = scanner.Offset();
    {
        const std::lock_guard lock(m_mutex);
        m_nChunks = 0;
        for (qint64 nStart = 0; nStart < nBytes; ++m_nChunks) {
            const auto* pLf = nBytes - nStart > kChunkBytes
                ? static_cast<const char*>(std::memchr(data + nStart + kChunkBytes, '\n',
                                                       std::size_t(nBytes - nStart - kChunkBytes)))
                : nullptr;
            const qint64 nEnd = pLf ? pLf - data + 1 : nBytes;
            if (m_chunks.size() == m_nChunks)
                m_chunks.emplace_back();
            SChunk& chunk = m_chunks[m_nChunks];
            chunk.nStart = nStart;
            chunk.nEnd = nEnd;
            chunk.eState = EChunk::Free;
            nStart = nEnd;
        }
        m_data = data;
        m_nOffset = nOffset;
        m_nWaiting = 0;
        m_bPosted = true;
    }
    if (!m_helper.joinable()) {
        m_waiting = CPageBuffer(kMaxWaitingLines * sizeof(SScannedLine), CPageBuffer::EPages::Huge);
        std::uninitialized_default_construct(Waiting().begin(), Waiting().end());
        m_helper = std::thread([this] { HelperLoop(); });
    }
    m_changed.notify_all();

    std::unique_lock lock(m_mutex);
    for (std::size_t i = 0; i < m_nChunks; ++i) {
        SChunk& chunk = m_chunks[i];
        if (chunk.eState == EChunk::Free || chunk.eState == EChunk::Left) {
            chunk.eState = EChunk::Caller;
            lock.unlock();
            scanner.ResumeAt(nOffset + chunk.nStart, EEncoding::Utf8);
            scanner.Feed(data + chunk.nStart, chunk.nEnd - chunk.nStart);
            lock.lock();
            continue;
        }
        m_changed.wait(lock, [&chunk] { return chunk.eState != EChunk::Helper; });
        if (chunk.eState == EChunk::Left) {
            --i;  // the helper gave it up: the caller cuts it
            continue;
        }
        lock.unlock();
        for (std::size_t k = chunk.nFirstLine; k < chunk.nEndLine; ++k)
            m_take(Waiting()[k]);
        lock.lock();
    }
    // The helper takes no chunk now; it may still be looking at the stretch.
    m_bPosted = false;
    m_changed.wait(lock, [this] { return !m_bHelperIn; });
    lock.unlock();
    scanner.ResumeAt(nOffset + nBytes, EEncoding::Utf8);
}

void CParallelCutter::HelperLoop()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_changed.wait(lock, [this] { return m_bPosted || m_bQuit; });
        if (m_bQuit)
            return;
        m_bHelperIn = true;
        HelperCut(lock);
        m_bHelperIn = false;
        m_bPosted = false;
        m_changed.notify_all();
    }
}

// From the last chunk back, while the caller goes forward: the two meet
// once, rather than the caller waiting at every chunk for a helper just
// ahead of it, each wait a wake-up of a sleeping thread.
void CParallelCutter::HelperCut(std::unique_lock<std::mutex>& lock)
{
    for (std::size_t i = m_nChunks; i-- > 0 && m_chunks[i].eState == EChunk::Free;) {
        SChunk& chunk = m_chunks[i];
        chunk.eState = EChunk::Helper;
        chunk.nFirstLine = m_nWaiting;
        lock.unlock();
        m_helperScanner.ResumeAt(m_nOffset + chunk.nStart, EEncoding::Utf8);
        m_helperScanner.Feed(m_data + chunk.nStart, chunk.nEnd - chunk.nStart);
        lock.lock();
        chunk.nEndLine = m_nWaiting;
        const bool bKept = m_nWaiting <= Waiting().size();
        chunk.eState = bKept ? EChunk::Cut : EChunk::Left;
        m_changed.notify_all();
        if (!bKept)
            return;
    }
}
