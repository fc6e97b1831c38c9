// SPDX-License-Identifier: MIT
#pragma once

#include "logstore/ByteSource.h"
#include "logstore/Spool.h"
#include "logstore/Worker.h"

#include <atomic>
#include <memory>

// Copies a source into a spool with a name, on a worker thread, as fast as
// the source gives: its writer is never held up by the window, which reads
// the spool by its path as it reads a growing log.
//
// The worker alone reads the source and writes the spool until it is done;
// the window reads only the atomics below meanwhile, and the source's end
// once IsDone() said true (the worker then joined).
class CSpoolWriter
{
public:
    // Null, with errno in *pnError, when no spool could be made.
    static std::unique_ptr<CSpoolWriter> Start(std::unique_ptr<CByteSource> pSource, int* pnError);
    // Stops the copy; the spool is removed.
    ~CSpoolWriter() = default;
    CSpoolWriter(const CSpoolWriter&) = delete;
    CSpoolWriter& operator=(const CSpoolWriter&) = delete;

    const QString& Path() const { return m_pSpool->Path(); }
    // Whether the copy is over: the source ended, or the spool is full.
    bool IsDone();
    // After IsDone(): why it ended, as the source tells it.
    const CByteSource& Source() const { return *m_pSource; }
    // Bytes in the spool, all of them once IsDone().
    qint64 Written() const { return m_worker.Progress().nDone.load(); }
    // How much of the source was read, in percent; -1 when its size is unknown.
    int Percent() const { return m_nPercent.load(); }

private:
    CSpoolWriter(std::unique_ptr<CByteSource> pSource, std::unique_ptr<CSpool> pSpool);
    void Copy(SWorkProgress& progress);

    std::unique_ptr<CByteSource> m_pSource;
    std::unique_ptr<CSpool> m_pSpool;
    std::atomic_int m_nPercent = -1;
    // Last: stopped and joined before the source and the spool go.
    CWorker m_worker;
};
