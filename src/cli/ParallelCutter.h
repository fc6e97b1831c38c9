// SPDX-License-Identifier: MIT
#pragma once

#include "logstore/LineScanner.h"
#include "logstore/PageBuffer.h"

#include <condition_variable>
#include <mutex>
#include <span>
#include <thread>
#include <vector>

// Cuts a stretch of whole UTF-8 lines as one scanner would, with a helper
// thread: the stretch is split into chunks at line starts, which the caller
// takes in order. The helper cuts chunks from the end meanwhile, whose lines
// the caller hands over when it reaches them; a chunk the helper has not
// taken, the caller cuts with its own scanner. A helper that starts late,
// or a stretch of very many short lines, leaves more chunks to the caller:
// it never waits for more than the chunk the helper is cutting, and the
// lines waiting to be handed over stay few.
class CParallelCutter
{
public:
    explicit CParallelCutter(CLineScanner::LineHandler take);
    ~CParallelCutter();
    CParallelCutter(const CParallelCutter&) = delete;
    CParallelCutter& operator=(const CParallelCutter&) = delete;

    // The entry rule of the scanner the helper stands in for.
    void SetPatterns(const QString& strEntryTemplate, const QStringList& markers);
    // Cuts the nBytes at data, whole lines at the offset of scanner, whose
    // line handler gets the lines that the caller cuts; the scanner goes on
    // from their end.
    void Cut(CLineScanner& scanner, const char* data, qint64 nBytes);

private:
    enum class EChunk { Free, Caller, Helper, Cut, Left };

    struct SChunk
    {
        qint64 nStart = 0;  // from the stretch's start
        qint64 nEnd = 0;
        EChunk eState = EChunk::Free;
        // Its lines in Waiting(), once the helper has cut it.
        std::size_t nFirstLine = 0;
        std::size_t nEndLine = 0;
    };

    std::span<SScannedLine> Waiting() const
    {
        return {reinterpret_cast<SScannedLine*>(m_waiting.data()), m_waiting.size() / sizeof(SScannedLine)};
    }
    void HelperLoop();
    // Cuts free chunks from the last one back, while lines may wait.
    void HelperCut(std::unique_lock<std::mutex>& lock);

    CLineScanner::LineHandler m_take;
    CLineScanner m_helperScanner;
    std::vector<SChunk> m_chunks;
    std::size_t m_nChunks = 0;  // of m_chunks, in the stretch being cut
    const char* m_data = nullptr;
    qint64 m_nOffset = 0;  // of m_data in the file
    // The lines the helper cut, of a fixed size: the caller reads some while
    // the helper writes others.
    CPageBuffer m_waiting;  // allocated when the helper starts: see Waiting()
    std::size_t m_nWaiting = 0;  // the helper's, while it cuts a stretch
    bool m_bPosted = false;       // a stretch waits for the helper
    bool m_bHelperIn = false;     // the helper works on the stretch
    bool m_bQuit = false;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::thread m_helper;  // started on first use
};
