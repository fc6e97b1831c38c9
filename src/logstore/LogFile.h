#pragma once

#include <QFile>
#include <QString>

#include <memory>

// The open log file, read at given offsets without buffering and without
// locking it against the program that writes it.
class CLogFile
{
public:
    // Null when the path names no readable regular file; a FIFO or a device
    // is refused before it is opened, since opening or reading it may block.
    static std::unique_ptr<CLogFile> Open(const QString& strPath);

    // Current size of the file at this path, -1 when it cannot be queried.
    static qint64 SizeAtPath(const QString& strPath);

    // Reads up to nMax bytes at nOffset; returns the count, 0 at the end.
    qint64 ReadAt(qint64 nOffset, char* buffer, qint64 nMax);
    // The most bytes one read asked for: a reader's buffer is that large.
    qint64 LargestRead() const { return m_nLargestRead; }

    // False when the path now names another file than the open one, as after
    // a log rotation by rename; reading on would silently stop following.
    bool IsStillAt(const QString& strPath) const;

private:
    explicit CLogFile(const QString& strPath);

    QFile m_file;
    quint64 m_nDevice = 0;
    quint64 m_nInode = 0;
    qint64 m_nLargestRead = 0;
};
