// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>

#include <memory>

class CByteSource;
class CSpool;

// The open log file, read at given offsets without buffering and without
// locking it against the program that writes it.
//
// A file name on Unix is bytes, not always UTF-8, and Qt turns bytes that
// are no UTF-8 into U+FFFD, a name that opens nothing. The names here keep
// each such byte as a lone surrogate U+DC80..U+DCFF, which decoding UTF-8
// never yields, and every access to the file system gives the bytes back.
class CLogFile
{
public:
    // Why a path could not be opened when it names something other than a
    // regular file; otherwise the system's errno.
    static constexpr int kNotRegularFile = -1;

    // Null when the path names no readable regular file, *pnError then
    // telling why; a FIFO or a device is refused before it is opened, since
    // opening or reading it may block.
    static std::unique_ptr<CLogFile> Open(const QString& strPath, int* pnError = nullptr);
    // The same, but standard input ("-"), a FIFO or a compressed file
    // opens too, as a stream: its bytes come as they are read from it, and
    // are kept in a spool without a name to be read again.
    static std::unique_ptr<CLogFile> OpenSource(const QString& strPath, int* pnError = nullptr);
    ~CLogFile();

    // Another handle on this open file, read apart from this one: for a
    // reader on another thread. Null when the system refuses one, and for
    // a stream.
    std::unique_ptr<CLogFile> Duplicate() const;

    // Current size of the file at this path, -1 when it cannot be queried.
    static qint64 SizeAtPath(const QString& strPath);

    // A name from the system's bytes, and the bytes of a name.
    static QString NameFromNative(QByteArrayView native);
    static QByteArray NativeName(const QString& strName);
    // The command line with file names as the system gave them, once the
    // application has taken its own options: Qt's arguments() would turn
    // bytes that are no UTF-8 into U+FFFD; on Windows it has the wide
    // command line.
    static QStringList CommandLine(int argc, char** argv);
    // The name to show: the bytes that are no UTF-8 as U+FFFD.
    static QString DisplayName(const QString& strName);
    // The name made absolute from the current folder, and cleaned; only
    // cleaned when the absolute name would be too long to open.
    static QString AbsoluteName(const QString& strName);

    // Reads up to nMax bytes at nOffset; returns the count, 0 at the end.
    qint64 ReadAt(qint64 nOffset, char* buffer, qint64 nMax);
#ifdef Q_OS_UNIX
    // Up to nBytes at nOffset of a descriptor, fewer only at its end,
    // without moving its position.
    static qint64 ReadHandleAt(int nHandle, qint64 nOffset, char* buffer, qint64 nBytes);
#endif
    // The most bytes one read asked for: a reader's buffer is that large.
    qint64 LargestRead() const { return m_nLargestRead; }

    // From now on the file reads as if it ended with lineEnd at nOffset:
    // the line end that the last line of a finished file lacks.
    void EndWith(qint64 nOffset, QByteArrayView lineEnd);

    // False when the path now names another file than the open one, as after
    // a log rotation by rename; reading on would silently stop following.
    bool IsStillAt(const QString& strPath) const;

    // A stream, read as it comes, has no path to look at: it cannot be
    // replaced nor rewritten, and its size is what was read of it.
    bool IsStream() const { return m_pSource != nullptr; }
    // For a stream: whether nothing more will come, why (see CByteSource),
    // a wait of up to nMs for more, and the offset before which nothing
    // will be read again.
    const CByteSource* Source() const { return m_pSource.get(); }
    bool WaitForStream(int nMs);
    void ReleaseStreamBefore(qint64 nOffset);

private:
    CLogFile();
    qint64 ReadFromFile(qint64 nOffset, char* buffer, qint64 nBytes);
    // What the spool holds at nOffset, then what the source has ready
    // beyond, kept in the spool.
    qint64 ReadFromStream(qint64 nOffset, char* buffer, qint64 nBytes);

    QFile m_file;
    quint64 m_nDevice = 0;
    quint64 m_nInode = 0;
    qint64 m_nAddedAt = 0;
    QByteArray m_added;
    qint64 m_nLargestRead = 0;
    std::unique_ptr<CByteSource> m_pSource;
    std::unique_ptr<CSpool> m_pSpool;
};
