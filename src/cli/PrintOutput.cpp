// SPDX-License-Identifier: MIT
#include "cli/PrintOutput.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>

namespace {

// Output passes through a ring of blocks: the caller copies pieces into one block while a writing
// thread sends the queued ones to the stream, oldest first. The mutex guards the queue count, but
// block contents are touched without it, since a block belongs to one thread at a time. After a
// failed write further bytes are dropped, yet blocks keep cycling, so neither thread waits
// forever.
constexpr qsizetype kBufferBytes = 128 << 10;
constexpr int kNumberWidth = 7;

} // namespace

CPrintOutput::CPrintOutput(std::FILE* pStream)
    : m_pStream(pStream)
{
    // These blocks are the only buffers: another would copy every byte again.
    std::setvbuf(m_pStream, nullptr, _IONBF, 0);
    m_memory = CPageBuffer(m_blocks.size() * std::size_t(kBufferBytes), CPageBuffer::EPages::Huge);
    for (std::size_t i = 0; i < m_blocks.size(); ++i)
        m_blocks[i].data = m_memory.data() + i * std::size_t(kBufferBytes);
    m_writer = std::thread([this] { WriteLoop(); });
}

// What was not flushed is dropped, as before the thread: the caller flushes.
CPrintOutput::~CPrintOutput()
{
    {
        const std::lock_guard lock(m_mutex);
        m_bQuit = true;
    }
    m_changed.notify_all();
    m_writer.join();
}

void CPrintOutput::Write(QByteArrayView bytes)
{
    SBlock* pBlock = &m_blocks[m_nFilling];
    if (pBlock->nUsed + bytes.size() > kBufferBytes) {
        HandOver();
        pBlock = &m_blocks[m_nFilling];
    }
    // A piece larger than a block would only be copied for nothing.
    if (bytes.size() >= kBufferBytes) {
        // Emptying the queue first keeps the bytes in order and leaves the writing thread idle
        // while this one uses the stream.
        Flush();
        WriteOut(bytes.data(), bytes.size());
    } else {
        std::memcpy(pBlock->data + pBlock->nUsed, bytes.data(), std::size_t(bytes.size()));
        pBlock->nUsed += bytes.size();
    }
}

void CPrintOutput::WriteLineNumber(int nNumber)
{
    char digits[16];
    const auto result = std::to_chars(digits, digits + sizeof digits, unsigned(nNumber));
    const qsizetype nDigits = result.ptr - digits;
    char field[32];
    // 42 gets five spaces before it; a number of more than seven digits gets none and is not cut.
    const qsizetype nPad = qMax<qsizetype>(0, kNumberWidth - nDigits);
    std::fill_n(field, nPad, ' ');
    std::copy(digits, result.ptr, field + nPad);
    field[nPad + nDigits] = '\t';
    Write(QByteArrayView(field, nPad + nDigits + 1));
}

void CPrintOutput::Flush()
{
    HandOver();
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [this] { return m_nQueued == 0; });
}

void CPrintOutput::HandOver()
{
    if (m_blocks[m_nFilling].nUsed == 0)
        return;
    {
        std::unique_lock lock(m_mutex);
        // At most three of the four blocks are queued, so one is left to fill.
        m_changed.wait(lock, [this] { return m_nQueued + 1 < m_blocks.size(); });
        ++m_nQueued;
        m_nFilling = (m_nFilling + 1) % m_blocks.size();
    }
    m_changed.notify_all();
    m_blocks[m_nFilling].nUsed = 0;
}

// Writes the queued blocks, oldest first.
void CPrintOutput::WriteLoop()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_changed.wait(lock, [this] { return m_nQueued > 0 || m_bQuit; });
        // Quitting waits for an empty queue, so blocks already handed over are still written.
        if (m_nQueued == 0)
            return;
        // With m_nFilling 1 and three queued, (1 + 4 - 3) % 4 gives block 2, then 3 and 0 follow.
        const SBlock& block = m_blocks[(m_nFilling + m_blocks.size() - m_nQueued) % m_blocks.size()];
        lock.unlock();
        WriteOut(block.data, block.nUsed);
        lock.lock();
        // Counted down only after the write, or the caller could refill the block during it.
        --m_nQueued;
        m_changed.notify_all();
    }
}

void CPrintOutput::WriteOut(const char* data, qsizetype nBytes)
{
    if (m_eState != EState::Open || nBytes == 0)
        return;
    if (std::fwrite(data, 1, std::size_t(nBytes), m_pStream) == std::size_t(nBytes))
        return;
    // Stored before the state, so whoever sees Failed finds its errno.
    m_nError = errno;
    m_eState = m_nError == EPIPE ? EState::Closed : EState::Failed;
}
