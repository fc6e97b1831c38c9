#include "cli/PrintOutput.h"

#include <algorithm>
#include <cerrno>
#include <charconv>

namespace {

constexpr qsizetype kBufferBytes = 1 << 20;
constexpr int kNumberWidth = 7;

} // namespace

CPrintOutput::CPrintOutput(std::FILE* pStream)
    : m_pStream(pStream)
{
    // This buffer is the only one: a second would copy every byte again.
    std::setvbuf(m_pStream, nullptr, _IONBF, 0);
    m_buffer.reserve(kBufferBytes);
}

void CPrintOutput::Write(QByteArrayView bytes)
{
    if (m_buffer.size() + bytes.size() > kBufferBytes)
        Flush();
    // A piece larger than the buffer would only be copied for nothing.
    if (bytes.size() >= kBufferBytes)
        WriteOut(bytes.data(), bytes.size());
    else
        m_buffer.append(bytes);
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
    WriteOut(m_buffer.constData(), m_buffer.size());
    // Keeps the allocation, unlike clear().
    m_buffer.truncate(0);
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
