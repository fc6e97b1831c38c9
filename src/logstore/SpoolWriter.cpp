// SPDX-License-Identifier: MIT
#include "logstore/SpoolWriter.h"

#include <QByteArray>

namespace {

// Moves a source's bytes into a named spool through one buffer of this size, on a worker thread
// whose loop reads, appends and publishes its progress, and waits only when the source has nothing
// to give yet.
constexpr qint64 kCopyBytes = 1 << 20;
// How long the worker waits for bytes before it looks whether to stop.
constexpr int kWaitMs = 50;

} // namespace

std::unique_ptr<CSpoolWriter> CSpoolWriter::Start(std::unique_ptr<CByteSource> pSource, int* pnError)
{
    std::unique_ptr<CSpool> pSpool = CSpool::Create(true, pnError);
    if (!pSpool)
        return nullptr;
    std::unique_ptr<CSpoolWriter> pWriter(new CSpoolWriter(std::move(pSource), std::move(pSpool)));
    // The worker keeps a plain pointer: the object stays where it is on the heap when the caller
    // takes over pWriter.
    pWriter->m_worker.Start([writer = pWriter.get()](SWorkProgress& progress) { writer->Copy(progress); });
    return pWriter;
}

CSpoolWriter::CSpoolWriter(std::unique_ptr<CByteSource> pSource, std::unique_ptr<CSpool> pSpool)
    : m_pSource(std::move(pSource))
    , m_pSpool(std::move(pSpool))
    , m_nPercent(m_pSource->Percent())
{
}

bool CSpoolWriter::IsDone()
{
    if (!m_worker.IsDone())
        return false;
    m_worker.Join();
    return true;
}

void CSpoolWriter::Copy(SWorkProgress& progress)
{
    QByteArray buffer(kCopyBytes, Qt::Uninitialized);
    while (!progress.bCancel) {
        const qint64 nRead = m_pSource->Read(buffer.data(), buffer.size());
        if (nRead > 0) {
            const int nError = m_pSpool->Append(buffer.constData(), nRead);
            // Published before the error is looked at, since a failed Append may still have added
            // some of the bytes.
            progress.nDone = m_pSpool->Size();
            m_nPercent = m_pSource->Percent();
            if (nError != 0) {
                // The source carries the spool's error too, so Source() alone tells why the copy
                // ended.
                m_pSource->End(CByteSource::EEnd::SpoolFailed, nError);
                break;
            }
        } else if (m_pSource->Ended()) {
            break;
        } else {
            m_pSource->WaitReady(kWaitMs);
        }
    }
}
