// SPDX-License-Identifier: MIT
#include "logstore/GzipSource.h"

#include <cerrno>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Decompresses a gzip descriptor straight into the caller's buffer. Read drives the rest: it
// refills the compressed input once zlib has used it up, checks at each member boundary that
// another member begins, then inflates. The zlib stream and the in-member flag persist between
// calls, so a member may span many reads.
constexpr int kInputBytes = 256 << 10;
// inflateInit2's window bits for a gzip header and trailer only.
constexpr int kGzipWindowBits = 15 + 16;
constexpr char kGzipMagic = char(0x1F);

} // namespace

CGzipSource::CGzipSource(int nHandle)
    : m_nHandle(nHandle)
    , m_input(kInputBytes, Qt::Uninitialized)
{
    struct stat info;
    if (::fstat(m_nHandle, &info) == 0)
        m_nSize = qint64(info.st_size);
    // Remembered so that the destructor calls inflateEnd only on a stream that was set up.
    m_bInflating = inflateInit2(&m_stream, kGzipWindowBits) == Z_OK;
    if (!m_bInflating)
        End(EEnd::ReadFailed, ENOMEM);
}

CGzipSource::~CGzipSource()
{
    if (m_bInflating)
        inflateEnd(&m_stream);
    ::close(m_nHandle);
}

int CGzipSource::Percent() const
{
    // The cap matters when the file has grown since its size was taken; an unknown or zero size
    // gives 100.
    return m_nSize > 0 ? int(std::min<qint64>(100, m_nConsumed * 100 / m_nSize)) : 100;
}

qint64 CGzipSource::Read(char* buffer, qint64 nMax)
{
    m_stream.next_out = reinterpret_cast<Bytef*>(buffer);
    // zlib counts in 32 bits, so one call gives at most 1 GiB.
    m_stream.avail_out = uInt(std::min<qint64>(nMax, 1 << 30));
    const uInt nWanted = m_stream.avail_out;
    while (m_stream.avail_out > 0 && !Ended()) {
        if (m_stream.avail_in == 0 && !ReadCompressed()) {
            // A file that ends within a member was cut short.
            if (!Ended())
                End(m_bInMember ? EEnd::CorruptArchive : EEnd::Input);
            break;
        }
        if (!m_bInMember && !NextMemberFollows()) {
            End();  // what follows the last member is no text of the log
            break;
        }
        m_bInMember = true;
        const int nResult = inflate(&m_stream, Z_NO_FLUSH);
        if (nResult == Z_STREAM_END) {
            // The reset leaves next_in and avail_in alone, so a next member already in the buffer
            // is decoded from there.
            inflateReset(&m_stream);
            m_bInMember = false;
        } else if (nResult != Z_OK && nResult != Z_BUF_ERROR) {
            End(EEnd::CorruptArchive);
        }
    }
    return qint64(nWanted - m_stream.avail_out);
}

bool CGzipSource::ReadCompressed()
{
    for (;;) {
        const ssize_t n = ::read(m_nHandle, m_input.data(), std::size_t(m_input.size()));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            End(EEnd::ReadFailed, errno);
        if (n <= 0)
            return false;
        m_nConsumed += n;
        m_stream.next_in = reinterpret_cast<Bytef*>(m_input.data());
        m_stream.avail_in = uInt(n);
        return true;
    }
}

bool CGzipSource::NextMemberFollows()
{
    return m_stream.avail_in > 0 && char(*m_stream.next_in) == kGzipMagic;
}
