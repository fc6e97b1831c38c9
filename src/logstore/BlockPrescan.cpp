// SPDX-License-Identifier: MIT
#include "logstore/BlockPrescan.h"

#include <algorithm>
#include <string_view>

CBlockPrescan::CBlockPrescan()
{
    BindScanner();
}

void CBlockPrescan::BindScanner()
{
    m_scanner.SetLineHandler([this](const SScannedLine& line) { m_cuts.Add(line); });
    m_scanner.SetCutsHandler([this](const SLineCuts& cuts) { m_cuts.Append(cuts); });
}

void CBlockPrescan::StartPass(const CLineScanner& scanner)
{
    m_scanner = scanner;
    BindScanner();
    m_nTaken = -1;
}

const CBlockPrescan::SLines* CBlockPrescan::TakeLines(qint64 nOffset, qint64 nBytes)
{
    if (m_nTaken < 0)
        return nullptr;
    const SLines& block = m_slots[std::size_t(m_nTaken)];
    m_nTaken = -1;
    const bool bThisBlock = block.nBlockOffset == nOffset && block.nBlockBytes == nBytes;
    return bThisBlock && block.nFrom < block.nTo ? &block : nullptr;
}

bool CBlockPrescan::CanCut(qint64 nOffset, QByteArrayView bytes)
{
    // Only the start of a file can still tell its encoding; a pass from
    // there reads it first.
    if (!m_scanner.BomDecided()) {
        const TextCodec::SBom bom = TextCodec::DetectBom(bytes);
        if (nOffset != 0 || bom.bUndecided)
            return false;
        m_scanner.ResumeAt(0, bom.encoding);
    }
    // In UTF-8 a line feed byte is always one.
    return m_scanner.Encoding() == EEncoding::Utf8;
}

void CBlockPrescan::Prepare(int nSlot, qint64 nOffset, QByteArrayView bytes, int nShare)
{
    SLines& block = m_slots[std::size_t(nSlot)];
    block.nBlockOffset = nOffset;
    block.nBlockBytes = bytes.size();
    block.nFrom = block.nTo = 0;
    if (nShare <= 0 || !CanCut(nOffset, bytes))
        return;
    // From the first line that starts in the share to the last that ends
    // in the block: the store cuts what comes before and after.
    const std::string_view text(bytes.data(), std::size_t(bytes.size()));
    const std::size_t nFirstLf = text.find('\n', text.size() - text.size() * std::size_t(nShare) / kShareParts);
    const std::size_t nLastLf = text.rfind('\n');
    if (nFirstLf == text.npos || nFirstLf == nLastLf)
        return;
    block.nFrom = nOffset + qint64(nFirstLf) + 1;
    block.nTo = nOffset + qint64(nLastLf) + 1;
    m_cuts.Clear(block.nFrom);
    m_scanner.ResumeAt(block.nFrom, EEncoding::Utf8);
    m_scanner.Feed(bytes.data() + nFirstLf + 1, block.nTo - block.nFrom);
    block.cuts.swap(m_cuts.cuts);
    block.nMaxUnits = m_cuts.nMaxUnits;
}
