// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

#include <memory>

// Bytes that can be read only once, in order, as they come: standard input,
// a pipe or FIFO, or a compressed file decompressed as it is read. Such a
// log is kept in a spool file (CSpool) that is then read like any log.
class CByteSource
{
public:
    // What a path names, as a log to read.
    enum class EKind { File, Pipe, Gzip };
    // Why no more bytes come, once Ended().
    // SpoolFailed is said by the reader that could not keep the bytes.
    enum class EEnd { Input, ReadFailed, CorruptArchive, SpoolFailed };

    // The name that stands for standard input.
    static QString StandardInputName() { return QStringLiteral("-"); }
    // A compressed file is told by its first bytes, not its name; a path
    // that cannot be looked at is a File, whose open then says why.
    static EKind KindAt(const QString& strPath);
    // Opens the Pipe or Gzip source at strPath; null, with errno in
    // *pnError, when it cannot be opened. A FIFO is opened without waiting
    // for its writer.
    static std::unique_ptr<CByteSource> Open(const QString& strPath, EKind kind, int* pnError);

    virtual ~CByteSource() = default;

    // Reads up to nMax bytes without waiting: those ready now, 0 when none
    // is or the source ended.
    virtual qint64 Read(char* buffer, qint64 nMax) = 0;
    // Waits up to nMs for bytes or the end; false when none came.
    virtual bool WaitReady(int nMs) = 0;
    // How much of the source was read, in percent; -1 when its size is unknown.
    virtual int Percent() const { return -1; }

    bool Ended() const { return m_bEnded; }
    // After Ended(): why, and the system's errno for ReadFailed.
    EEnd EndReason() const { return m_endReason; }
    int Error() const { return m_nError; }
    // No more bytes are read, for reason.
    void End(EEnd reason = EEnd::Input, int nError = 0);

private:
    bool m_bEnded = false;
    EEnd m_endReason = EEnd::Input;
    int m_nError = 0;
};
