#pragma once

#include "logstore/LineScanner.h"

#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

// Cuts a stretch of whole UTF-8 lines as one scanner would, two halves at
// once: the first by the caller's scanner, the second meanwhile by a
// helper thread, whose lines are handed over afterwards, in order. The
// caller cuts the second half too when the helper has not started it by
// then (a busy machine), or when it holds very many short lines: the lines
// waiting to be handed over stay few.
class CParallelCutter
{
public:
    explicit CParallelCutter(CLineScanner::LineHandler take);
    ~CParallelCutter();
    CParallelCutter(const CParallelCutter&) = delete;
    CParallelCutter& operator=(const CParallelCutter&) = delete;

    // The entry rule of the scanner the halves stand in for.
    void SetPatterns(const QString& strEntryTemplate, const QStringList& markers);
    // Cuts the nBytes at data, whole lines at the offset of scanner, whose
    // line handler gets the first half's lines; the scanner goes on from
    // their end.
    void Cut(CLineScanner& scanner, const char* data, qint64 nBytes);

private:
    enum class EJob { None, Posted, Taken, Done };

    void HelperLoop();
    // Whether the helper took the job, once it is done with it; a job it
    // has not taken is withdrawn.
    bool HelperCut();

    CLineScanner::LineHandler m_take;
    CLineScanner m_helperScanner;
    std::vector<SScannedLine> m_lines;  // the second half's, cut by the helper
    const char* m_half = nullptr;
    qint64 m_nHalfBytes = 0;
    bool m_bTooMany = false;
    bool m_bQuit = false;
    EJob m_eJob = EJob::None;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::thread m_helper;  // started on first use
};
