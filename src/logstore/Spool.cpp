// SPDX-License-Identifier: MIT
#include "logstore/Spool.h"

#include "logstore/LogFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <cerrno>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Room is given back when at least this much can go at once.
constexpr qint64 kReleaseStep = 16 << 20;
constexpr qint64 kPageBytes = 4096;

// The user's cache folder, made private if it must be made; the temporary
// folder when it cannot be.
QString SpoolFolder()
{
    const QString strCache = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    if (!strCache.isEmpty() && QDir().mkpath(strCache)) {
        ::chmod(CLogFile::NativeName(strCache).constData(), S_IRWXU);
        return strCache;
    }
    return QDir::tempPath();
}

// Spools are named spool-PID-XXXXXX: one whose program no longer runs (it
// was killed) is left over, and goes.
void RemoveLeftOvers(const QString& strFolder)
{
    const QStringList names = QDir(strFolder).entryList({QStringLiteral("spool-*-*")}, QDir::Files);
    for (const QString& strName : names) {
        bool bNumber = false;
        const pid_t nPid = pid_t(strName.section(u'-', 1, 1).toLongLong(&bNumber));
        if (bNumber && nPid > 0 && ::kill(nPid, 0) != 0 && errno == ESRCH)
            QFile::remove(strFolder + u'/' + strName);
    }
}

} // namespace

std::unique_ptr<CSpool> CSpool::Create(bool bNamed, int* pnError)
{
    const QString strFolder = SpoolFolder();
    if (bNamed)
        RemoveLeftOvers(strFolder);
    QByteArray name =
        CLogFile::NativeName(strFolder + QStringLiteral("/spool-%1-XXXXXX").arg(QCoreApplication::applicationPid()));
    // mkstemp makes the file with mode 0600.
    const int nHandle = ::mkostemp(name.data(), O_CLOEXEC);
    if (nHandle < 0) {
        if (pnError)
            *pnError = errno;
        return nullptr;
    }
    if (!bNamed)
        ::unlink(name.constData());
    return std::unique_ptr<CSpool>(new CSpool(nHandle, bNamed ? CLogFile::NameFromNative(name) : QString()));
}

CSpool::CSpool(int nHandle, const QString& strPath)
    : m_nHandle(nHandle)
    , m_strPath(strPath)
{
}

CSpool::~CSpool()
{
    ::close(m_nHandle);
    if (!m_strPath.isEmpty())
        ::unlink(CLogFile::NativeName(m_strPath).constData());
}

int CSpool::Append(const char* data, qint64 nBytes)
{
    for (qint64 nWritten = 0; nWritten < nBytes;) {
        const ssize_t n = ::pwrite(m_nHandle, data + nWritten, std::size_t(nBytes - nWritten), off_t(m_nSize));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return n < 0 ? errno : ENOSPC;
        nWritten += n;
        m_nSize += n;
    }
    return 0;
}

qint64 CSpool::ReadAt(qint64 nOffset, char* buffer, qint64 nMax) const
{
    return CLogFile::ReadHandleAt(m_nHandle, nOffset, buffer, nMax);
}

void CSpool::Release(qint64 nOffset)
{
    const qint64 nTo = nOffset / kPageBytes * kPageBytes;
    if (nTo - m_nReleased < kReleaseStep)
        return;
#ifdef FALLOC_FL_PUNCH_HOLE
    // Refused by some file systems: the spool then only keeps its room.
    ::fallocate(m_nHandle, FALLOC_FL_PUNCH_HOLE | FALLOC_FL_KEEP_SIZE, off_t(m_nReleased), off_t(nTo - m_nReleased));
#endif
    m_nReleased = nTo;
}
