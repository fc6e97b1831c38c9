// SPDX-License-Identifier: MIT
#include "logstore/BlockReader.h"

#include "logstore/LogFile.h"

namespace {

constexpr qint64 kBlockBytes = 1 << 20;

} // namespace

QByteArrayView CBlockReader::Read(CLogFile& file, qint64 nOffset, qint64 nBytes)
{
    if (nOffset < m_nBlockStart || nOffset + nBytes > m_nBlockEnd) {
        // A longer piece gets a block of its own, given back at the next read.
        const qint64 nSize = std::max(nBytes, kBlockBytes);
        if (m_block.size() != nSize)
            m_block = QByteArray(nSize, Qt::Uninitialized);
        m_nBlockStart = nOffset;
        m_nBlockEnd = nOffset + std::max<qint64>(0, file.ReadAt(nOffset, m_block.data(), nSize));
        if (nOffset + nBytes > m_nBlockEnd)
            return {};
    }
    return QByteArrayView(m_block.constData() + (nOffset - m_nBlockStart), nBytes);
}
