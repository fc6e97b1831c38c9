// SPDX-License-Identifier: MIT
#include "logstore/FollowedFile.h"

#include "logstore/ReadAhead.h"

#include <QElapsedTimer>

#include <algorithm>
#include <optional>
#include <utility>

namespace {

constexpr qint64 kReadBlock = 1 << 20;
// A pass that has read for this long stops after its current block, so
// that a tick of the window's timer stays short however fast the log grows.
constexpr qint64 kPassMs = 30;
constexpr qint64 kTailSample = 4096;
// A pass with at least this much known to be there reads ahead.
constexpr qint64 kReadAheadFrom = 4 * CReadAhead::kBlock;

} // namespace

CFollowedFile::CFollowedFile(bool bStreams)
    : m_bStreams(bStreams)
{
}

CFollowedFile::~CFollowedFile() = default;

bool CFollowedFile::Open(const QString& strPath)
{
    std::unique_ptr<CLogFile> pFile =
        m_bStreams ? CLogFile::OpenSource(strPath, &m_nOpenError) : CLogFile::Open(strPath, &m_nOpenError);
    if (!pFile)
        return false;
    m_nOpenError = 0;
    Close();
    m_pFile = std::move(pFile);
    m_strPath = strPath;
    return true;
}

void CFollowedFile::StartAt(qint64 nOffset)
{
    m_nOffset = nOffset;
    m_nSize = nOffset;
}

void CFollowedFile::Swap(CFollowedFile& other)
{
    Q_ASSERT(m_bStreams == other.m_bStreams);
    std::swap(m_pFile, other.m_pFile);
    std::swap(m_strPath, other.m_strPath);
    std::swap(m_nOffset, other.m_nOffset);
    std::swap(m_nSize, other.m_nSize);
    std::swap(m_bGenerated, other.m_bGenerated);
    std::swap(m_nOpenError, other.m_nOpenError);
    std::swap(m_tailSample, other.m_tailSample);
}

void CFollowedFile::Close()
{
    m_pFile.reset();
    m_nOffset = 0;
    m_nSize = 0;
    m_bGenerated = false;
    m_tailSample.clear();
}

CFollowedFile::EPass CFollowedFile::ReadPass(const Feeder& feed)
{
    if (!m_pFile || m_bGenerated)
        return EPass::Unchanged;
    if (IsStream())
        return ReadBlocks(feed) ? EPass::Read : EPass::Unchanged;
    // While the path names no file (deleted, or being rotated), what was
    // read is kept, and what the open descriptor still holds is read.
    const qint64 nSize = CLogFile::SizeAtPath(m_strPath);
    const bool bAway = nSize < 0;
    // A file renamed away (rotation) is read to its end through the open
    // descriptor before the switch, so that its last lines are not lost.
    const bool bReplaced = !bAway && !m_pFile->IsStillAt(m_strPath);
    if (!bAway && !StillHoldsWhatWasRead(bReplaced ? m_nSize : nSize)) {
        Close();
        return EPass::Reset;
    }
    if (!bAway && !bReplaced)
        m_nSize = nSize;
    const bool bRead = ReadBlocks(feed);
    if (bReplaced && !bRead) {
        Close();
        return EPass::Reset;
    }
    // Still empty by its size once read: not a file written meanwhile.
    m_bGenerated = !bAway && bRead && m_nSize == 0 && CLogFile::SizeAtPath(m_strPath) == 0;
    return bRead ? EPass::Read : EPass::Unchanged;
}

bool CFollowedFile::ReadBlocks(const Feeder& feed)
{
    // A stream reads only what has come, and a short stretch is not worth
    // a thread.
    const qint64 nAhead = std::min(kPassBytes, m_nSize - m_nOffset);
    std::unique_ptr<CLogFile> pCopy =
        m_bReadAhead && !IsStream() && nAhead >= kReadAheadFrom ? m_pFile->Duplicate() : nullptr;
    std::optional<CReadAhead> ahead;
    // A file read ahead reads its short passes in blocks of the same size:
    // less memory beside its index.
    const qint64 nBlock = m_bReadAhead ? CReadAhead::kBlock : kReadBlock;
    if (pCopy)
        ahead.emplace(std::move(pCopy), m_nOffset, nAhead, m_pAheadWork);
    else if (qint64(m_readBuf.size()) != nBlock)
        m_readBuf = CPageBuffer(std::size_t(nBlock), m_readPages);
    const auto nextBlock = [this, &ahead, nBlock](qint64 nLeft) {
        if (ahead)
            return ahead->Next();
        const qint64 nRead = m_pFile->ReadAt(m_nOffset, m_readBuf.data(), std::min(nBlock, nLeft));
        return QByteArrayView(m_readBuf.data(), std::max<qint64>(nRead, 0));
    };
    QElapsedTimer clock;
    clock.start();
    bool bRead = false;
    for (qint64 nLeft = ahead ? nAhead : kPassBytes; nLeft > 0 && (!bRead || clock.elapsed() < kPassMs);) {
        const qint64 nWanted = std::min(nBlock, nLeft);
        const QByteArrayView block = nextBlock(nLeft);
        const qint64 nUsed = block.isEmpty() ? 0 : feed(block.data(), block.size());
        if (nUsed == 0)
            break;
        bRead = true;
        m_nOffset += nUsed;
        RememberTail(block.data(), nUsed);
        nLeft -= nUsed;
        // What was left of a block is read again by the next pass.
        if (block.size() < nWanted || nUsed < block.size())
            break;
    }
    if (IsStream())
        m_nSize = m_nOffset;
    return bRead;
}

void CFollowedFile::EndWith(QByteArrayView lineEnd)
{
    if (!m_pFile)
        return;
    m_pFile->EndWith(m_nOffset, lineEnd);
    m_nOffset += lineEnd.size();
    RememberTail(lineEnd.data(), lineEnd.size());
}

bool CFollowedFile::StillHoldsWhatWasRead(qint64 nSizeAtPath)
{
    if (nSizeAtPath < m_nSize)
        return false;
    if (m_tailSample.isEmpty())
        return true;
    QByteArray bytes(m_tailSample.size(), Qt::Uninitialized);
    bytes.truncate(m_pFile->ReadAt(m_nOffset - m_tailSample.size(), bytes.data(), bytes.size()));
    return bytes == m_tailSample;
}

void CFollowedFile::RememberTail(const char* data, qint64 nBytes)
{
    if (nBytes >= kTailSample) {
        m_tailSample = QByteArray(data + nBytes - kTailSample, kTailSample);
        return;
    }
    m_tailSample.append(data, nBytes);
    if (m_tailSample.size() > kTailSample)
        m_tailSample.remove(0, m_tailSample.size() - kTailSample);
}
