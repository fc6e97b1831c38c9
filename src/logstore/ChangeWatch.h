// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QString>

// Wakes a follower early when the file at a path may have changed: a write
// to it, or a file renamed, created or deleted at the path, so that it reads
// the old file to its end before a truncation or the next rename goes on.
// Only an early wake-up: the follower's own timer still reads, and is all
// there is where the system gives no such notice (then nothing wakes).
class CChangeWatch
{
public:
    CChangeWatch();
    ~CChangeWatch();
    CChangeWatch(const CChangeWatch&) = delete;
    CChangeWatch& operator=(const CChangeWatch&) = delete;

    // Watches the file at strPath and its folder; the file watched follows
    // the path when another file takes it.
    void Watch(const QString& strPath);
    // Readable when a change came, for a socket notifier; -1 when nothing
    // can wake.
    int Descriptor() const { return m_nFd; }
    // Whether a change came, taking the notices that said so; never waits.
    bool TakeChanges();
    // Waits for a change at most nTimeoutMs; false when none came.
    bool WaitForChange(int nTimeoutMs);

private:
    // Watches the file now at the path, in place of the one before.
    void WatchFile();

    int m_nFd = -1;
    int m_nFileWatch = -1;
    int m_nFolderWatch = -1;
    QByteArray m_path;  // the path's bytes
    QByteArray m_name;  // its last part, as the folder's notices name it
};
