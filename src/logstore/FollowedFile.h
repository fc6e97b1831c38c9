// SPDX-License-Identifier: MIT
#pragma once

#include "logstore/LogFile.h"
#include "logstore/PageBuffer.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>

class CAheadWork;

// The log file at a path, read from its start and then as it grows, a
// bounded pass at a time, with the checks that tell when the path no longer
// holds the text read: the file grew shorter, its text was rewritten, or
// another file took its place (rotation), the one open being read to its
// end first. Both the store and the printer read through it.
class CFollowedFile
{
public:
    // One pass reads at most this many bytes (and stops sooner once it has
    // read for a few tens of milliseconds): the rest waits for the next pass.
    static constexpr qint64 kPassBytes = 32 << 20;
    // Reads of a file that keeps changing while it is read, before giving up.
    static constexpr int kReadStarts = 5;

    // bStreams: standard input, a FIFO or a compressed file opens too, read
    // as a stream (see CLogFile::OpenSource); it has no path to check.
    explicit CFollowedFile(bool bStreams = false);
    ~CFollowedFile();
    CFollowedFile(const CFollowedFile&) = delete;
    CFollowedFile& operator=(const CFollowedFile&) = delete;

    // Opens the file at strPath to be read from its start; false when it
    // cannot be opened (the path then stays the one before).
    bool Open(const QString& strPath);
    // Reads on from nOffset, a line start of the file just opened: the bytes
    // before it are never read, and a file grown shorter than it is reset.
    void StartAt(qint64 nOffset);
    void Close();
    // Exchanges the files and read positions of two of them.
    void Swap(CFollowedFile& other);
    bool IsOpen() const { return m_pFile != nullptr; }
    bool IsStream() const { return m_pFile && m_pFile->IsStream(); }
    // Why the last Open failed, as CLogFile::Open tells it; 0 after one
    // that did not.
    int OpenError() const { return m_nOpenError; }
    // The path last opened, kept once closed, to open it again.
    const QString& Path() const { return m_strPath; }
    // The open file, null when closed.
    CLogFile* File() const { return m_pFile.get(); }
    // Where the next pass reads: the bytes before it were used.
    qint64 Offset() const { return m_nOffset; }
    // The size at the path at the last pass.
    qint64 Size() const { return m_nSize; }
    // procfs and the like: the size says empty, reading gives text. Such a
    // file gives other text at each read: it is read once, not followed.
    bool IsGenerated() const { return m_bGenerated; }

    // Takes the bytes read at Offset(); returns how many it used, 0 to end
    // the pass (it wants no more, or cannot use them before more come).
    using Feeder = std::function<qint64(const char* data, qint64 nBytes)>;
    enum class EPass { Unchanged, Read, Reset };
    // Whether a pass over a long stretch of a regular file reads ahead on a
    // thread of its own (CReadAhead): worth it when feed does much with each
    // byte, as the store's scan does; a feed that only skims the bytes
    // gains less than it loses to their passing between processors.
    void SetReadAhead(bool bReadAhead) { m_bReadAhead = bReadAhead; }
    // Work that the reading thread does on each block read ahead, before
    // feed gets it; it stays with this object through Swap.
    void SetAheadWork(CAheadWork* pWork) { m_pAheadWork = pWork; }
    // The pages of the buffer it reads into, for the reads that are not
    // ahead: huge ones for a process that reads a file once and ends.
    void SetReadPages(CPageBuffer::EPages pages) { m_readPages = pages; }
    // Reads what the file holds beyond Offset(), up to one pass's worth, into
    // feed, once the path was checked: Reset (the file then closed) when the
    // text read so far is no longer there. A generated file, once read, is
    // Unchanged.
    EPass ReadPass(const Feeder& feed);
    // From now on the file reads as if it ended with lineEnd at Offset(),
    // which moves past it: the line end a finished file's last line lacks.
    void EndWith(QByteArrayView lineEnd);

private:
    // Reads up to a pass's worth at Offset() into feed; whether it read.
    bool ReadBlocks(const Feeder& feed);
    // Whether the file at the path still holds, up to Offset(), what was read.
    bool StillHoldsWhatWasRead(qint64 nSizeAtPath);
    void RememberTail(const char* data, qint64 nBytes);

    const bool m_bStreams;
    bool m_bReadAhead = false;
    CAheadWork* m_pAheadWork = nullptr;
    CPageBuffer::EPages m_readPages = CPageBuffer::EPages::Small;
    std::unique_ptr<CLogFile> m_pFile;
    QString m_strPath;
    qint64 m_nOffset = 0;
    qint64 m_nSize = 0;
    bool m_bGenerated = false;
    int m_nOpenError = 0;
    CPageBuffer m_readBuf;  // one reused block buffer for every read
    // The last bytes read, compared at each pass to notice a file
    // rewritten in place.
    QByteArray m_tailSample;
};
