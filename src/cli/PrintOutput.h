// SPDX-License-Identifier: MIT
#pragma once

#include "logstore/PageBuffer.h"

#include <QByteArrayView>

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <thread>

// Standard output, written in large blocks by a thread of its own, so that
// the copying into the system overlaps the reading of the log; a few blocks
// may wait for it, so that a writer held up a moment does not hold up the
// reading. A reader that closed the pipe ends the output quietly, any other
// failure is reported once by the caller.
class CPrintOutput
{
public:
    enum class EState { Open, Closed, Failed };

    explicit CPrintOutput(std::FILE* pStream);
    ~CPrintOutput();
    CPrintOutput(const CPrintOutput&) = delete;
    CPrintOutput& operator=(const CPrintOutput&) = delete;

    void Write(QByteArrayView bytes);
    // The line number as the gutter shows it, "%7u", then a TAB.
    void WriteLineNumber(int nNumber);
    // Hands what is buffered to the system, and waits until it has it all.
    void Flush();

    EState State() const { return m_eState; }
    // errno of the failure, when State() is Failed.
    int Error() const { return m_nError; }

private:
    struct SBlock
    {
        char* data = nullptr;  // in m_memory
        qsizetype nUsed = 0;
    };

    // Queues the block being filled for the writing thread, once one is free.
    void HandOver();
    void WriteLoop();
    void WriteOut(const char* data, qsizetype nBytes);

    std::FILE* m_pStream;
    // The block at m_nFilling is the caller's; the m_nQueued before it, in
    // turn, the thread's.
    std::array<SBlock, 4> m_blocks;
    CPageBuffer m_memory;  // of every block
    std::size_t m_nFilling = 0;
    std::size_t m_nQueued = 0;
    bool m_bQuit = false;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::atomic<EState> m_eState = EState::Open;
    std::atomic<int> m_nError = 0;
    std::thread m_writer;  // started last, once the rest is set
};
