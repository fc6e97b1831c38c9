// SPDX-License-Identifier: MIT
#include "logstore/PipeSource.h"

#include <cerrno>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace {

// A larger pipe lets a fast writer run on between two reads.
constexpr int kPipeBytes = 1 << 20;

} // namespace

CPipeSource::CPipeSource(int nHandle)
    : m_nHandle(nHandle)
{
#ifdef F_SETPIPE_SZ
    // Refused beyond the system's limit, or for what is no pipe: no harm.
    ::fcntl(m_nHandle, F_SETPIPE_SZ, kPipeBytes);
#endif
}

CPipeSource::~CPipeSource()
{
    ::close(m_nHandle);
}

qint64 CPipeSource::Read(char* buffer, qint64 nMax)
{
    qint64 nRead = 0;
    // Only what poll says is there: a read of a FIFO opened without
    // waiting for its writer would say the end before the writer came.
    while (nRead < nMax && !Ended() && WaitReady(0)) {
        const ssize_t n = ::read(m_nHandle, buffer + nRead, std::size_t(nMax - nRead));
        if (n > 0)
            nRead += n;
        else if (n == 0)
            End();
        else if (errno == EAGAIN || errno == EWOULDBLOCK)
            break;
        else if (errno != EINTR)
            End(EEnd::ReadFailed, errno);
    }
    return nRead;
}

bool CPipeSource::WaitReady(int nMs)
{
    if (Ended())
        return true;
    pollfd ready{m_nHandle, POLLIN, 0};
    const int nReady = ::poll(&ready, 1, nMs);
    return nReady > 0;
}
