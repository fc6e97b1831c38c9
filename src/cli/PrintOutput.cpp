#include "cli/PrintOutput.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <utility>

namespace {

constexpr qsizetype kBufferBytes = 1 << 20;
constexpr int kNumberWidth = 7;

} // namespace

CPrintOutput::CPrintOutput(std::FILE* pStream)
    : m_pStream(pStream)
    , m_buffer(kBufferBytes, Qt::Uninitialized)
    , m_writing(kBufferBytes, Qt::Uninitialized)
{
    // These buffers are the only ones: another would copy every byte again.
    std::setvbuf(m_pStream, nullptr, _IONBF, 0);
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
    if (m_nBuffered + bytes.size() > kBufferBytes)
        HandOver();
    // A piece larger than the buffer would only be copied for nothing.
    if (bytes.size() >= kBufferBytes) {
        Flush();
        WriteOut(bytes.data(), bytes.size());
    } else {
        std::memcpy(m_buffer.data() + m_nBuffered, bytes.data(), std::size_t(bytes.size()));
        m_nBuffered += bytes.size();
    }
}

void CPrintOutput::WriteLineNumber(int nNumber)
{
    char digits[16];
    const auto result = std::to_chars(digits, digits + sizeof digits, unsigned(nNumber));
    const qsizetype nDigits = result.ptr - digits;
    char field[32];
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
    m_changed.wait(lock, [this] { return !m_bHanded; });
}

void CPrintOutput::HandOver()
{
    if (m_nBuffered == 0)
        return;
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return !m_bHanded; });
        m_buffer.swap(m_writing);
        m_nWriting = std::exchange(m_nBuffered, 0);
        m_bHanded = true;
    }
    m_changed.notify_all();
}

void CPrintOutput::WriteLoop()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_changed.wait(lock, [this] { return m_bHanded || m_bQuit; });
        if (!m_bHanded)
            return;
        lock.unlock();
        WriteOut(m_writing.constData(), m_nWriting);
        lock.lock();
        m_bHanded = false;
        m_changed.notify_all();
    }
}

void CPrintOutput::WriteOut(const char* data, qsizetype nBytes)
{
    if (m_eState != EState::Open || nBytes == 0)
        return;
    if (std::fwrite(data, 1, std::size_t(nBytes), m_pStream) == std::size_t(nBytes))
        return;
    m_nError = errno;
    m_eState = m_nError == EPIPE ? EState::Closed : EState::Failed;
}
