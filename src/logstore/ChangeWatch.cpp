// SPDX-License-Identifier: MIT
#include "logstore/ChangeWatch.h"

#include "logstore/LogFile.h"

#include <QDeadlineTimer>
#include <QThread>

#include <algorithm>

// QFileSystemWatcher needs an event loop, which the printer has not:
// inotify serves both it and the window, a plain timer elsewhere.
#ifdef Q_OS_LINUX
#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

namespace {

constexpr uint32_t kFileEvents = IN_MODIFY | IN_MOVE_SELF | IN_DELETE_SELF | IN_ATTRIB;
// The file watched is no longer the one at the path, or may not be.
constexpr uint32_t kFileGone = IN_MOVE_SELF | IN_DELETE_SELF | IN_IGNORED;
constexpr uint32_t kFolderEvents = IN_CREATE | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE | IN_ONLYDIR;

} // namespace
#endif

CChangeWatch::CChangeWatch()
{
#ifdef Q_OS_LINUX
    m_nFd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
#endif
}

CChangeWatch::~CChangeWatch()
{
#ifdef Q_OS_LINUX
    if (m_nFd >= 0)
        ::close(m_nFd);
#endif
}

void CChangeWatch::Watch(const QString& strPath)
{
#ifdef Q_OS_LINUX
    if (m_nFd < 0)
        return;
    m_path = CLogFile::NativeName(strPath);
    const qsizetype nSlash = m_path.lastIndexOf('/');
    m_name = m_path.mid(nSlash + 1);
    for (const int nWatch : {m_nFolderWatch, m_nFileWatch})
        if (nWatch >= 0)
            inotify_rm_watch(m_nFd, nWatch);
    m_nFileWatch = -1;
    const QByteArray folder = nSlash < 0 ? QByteArray(".") : nSlash == 0 ? QByteArray("/") : m_path.left(nSlash);
    m_nFolderWatch = inotify_add_watch(m_nFd, folder.constData(), kFolderEvents);
    WatchFile();
#else
    Q_UNUSED(strPath);
#endif
}

void CChangeWatch::WatchFile()
{
#ifdef Q_OS_LINUX
    // While the path names nothing, the file renamed away is still watched:
    // its writer may not have let it go yet.
    const int nWatch = inotify_add_watch(m_nFd, m_path.constData(), kFileEvents);
    if (nWatch < 0)
        return;
    if (m_nFileWatch >= 0 && m_nFileWatch != nWatch)
        inotify_rm_watch(m_nFd, m_nFileWatch);
    m_nFileWatch = nWatch;
#endif
}

bool CChangeWatch::TakeChanges()
{
#ifdef Q_OS_LINUX
    if (m_nFd < 0)
        return false;
    bool bChanged = false;
    bool bPathChanged = false;
    alignas(inotify_event) char buffer[4096];
    for (ssize_t nRead; (nRead = ::read(m_nFd, buffer, sizeof buffer)) > 0;) {
        for (ssize_t nAt = 0; nAt < nRead;) {
            const auto* pEvent = reinterpret_cast<const inotify_event*>(buffer + nAt);
            nAt += ssize_t(sizeof(inotify_event) + pEvent->len);
            const bool bOurs = pEvent->wd == m_nFileWatch;
            // The folder's notices name every file in it: only ours counts.
            const bool bOurName = pEvent->wd == m_nFolderWatch && pEvent->len > 0 && m_name == pEvent->name;
            const bool bLost = (pEvent->mask & IN_Q_OVERFLOW) != 0;
            bChanged = bChanged || bOurs || bOurName || bLost;
            bPathChanged = bPathChanged || bOurName || bLost || (bOurs && (pEvent->mask & kFileGone) != 0);
        }
    }
    if (bPathChanged)
        WatchFile();
    return bChanged;
#else
    return false;
#endif
}

bool CChangeWatch::WaitForChange(int nTimeoutMs)
{
    const QDeadlineTimer deadline(nTimeoutMs);
#ifdef Q_OS_LINUX
    while (m_nFd >= 0) {
        if (TakeChanges())
            return true;
        const qint64 nLeftMs = deadline.remainingTime();
        if (nLeftMs <= 0)
            return false;
        pollfd descriptor{m_nFd, POLLIN, 0};
        ::poll(&descriptor, 1, int(nLeftMs));
    }
#endif
    QThread::msleep(ulong(std::max<qint64>(0, deadline.remainingTime())));
    return false;
}
