// SPDX-License-Identifier: MIT
#include "logstore/ByteSource.h"

#include "logstore/GzipSource.h"
#include "logstore/LogFile.h"
#include "logstore/PipeSource.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Tells what kind of log a path names and opens those that can be read only once. KindAt goes by
// the name, the file type and then the first two bytes; Open takes the kind as given and hands a
// new descriptor to the gzip or pipe source. End records why no more bytes come.
constexpr unsigned char kGzipMagic[] = {0x1F, 0x8B};

bool StartsWithGzipMagic(int nHandle)
{
    unsigned char head[sizeof kGzipMagic] = {};
    ssize_t n;
    do
        n = ::pread(nHandle, head, sizeof head, 0);
    while (n < 0 && errno == EINTR);
    // A file shorter than two bytes, or a failed read, gives another n and is no archive.
    return n == sizeof head && head[0] == kGzipMagic[0] && head[1] == kGzipMagic[1];
}

int OpenPath(const QString& strPath, int nFlags)
{
    return ::open(CLogFile::NativeName(strPath).constData(), nFlags | O_CLOEXEC);
}

} // namespace

CByteSource::EKind CByteSource::KindAt(const QString& strPath)
{
    if (strPath == StandardInputName())
        return EKind::Pipe;
    struct stat info;
    if (::stat(CLogFile::NativeName(strPath).constData(), &info) != 0)
        return EKind::File;
    // Settled before any open, which for a FIFO without O_NONBLOCK would wait for a writer.
    if (S_ISFIFO(info.st_mode))
        return EKind::Pipe;
    if (!S_ISREG(info.st_mode))
        return EKind::File;
    const int nHandle = OpenPath(strPath, O_RDONLY);
    if (nHandle < 0)
        return EKind::File;
    const bool bGzip = StartsWithGzipMagic(nHandle);
    ::close(nHandle);
    return bGzip ? EKind::Gzip : EKind::File;
}

std::unique_ptr<CByteSource> CByteSource::Open(const QString& strPath, EKind kind, int* pnError)
{
    int nHandle = -1;
    // A duplicate, so that closing it leaves standard input itself open.
    if (strPath == StandardInputName())
        nHandle = ::fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 0);
    else
        nHandle = OpenPath(strPath, kind == EKind::Pipe ? O_RDONLY | O_NONBLOCK : O_RDONLY);
    if (nHandle < 0) {
        if (pnError)
            *pnError = errno;
        return nullptr;
    }
    if (kind == EKind::Gzip)
        return std::make_unique<CGzipSource>(nHandle);
    return std::make_unique<CPipeSource>(nHandle);
}

// A second call overwrites the first reason and error.
void CByteSource::End(EEnd reason, int nError)
{
    m_bEnded = true;
    m_endReason = reason;
    m_nError = nError;
}
