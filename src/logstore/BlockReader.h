// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QByteArrayView>

class CLogFile;

// Reads a file in large blocks for a reader that goes forward through it,
// skipping parts: what a block holds is served from memory.
class CBlockReader
{
public:
    // The nBytes at nOffset, or an empty view when the file no longer holds
    // them all. The view lasts until the next call.
    QByteArrayView Read(CLogFile& file, qint64 nOffset, qint64 nBytes);
    // Forgets the block, for a file read again or changed.
    void Clear() { m_nBlockEnd = m_nBlockStart; }

private:
    QByteArray m_block;
    qint64 m_nBlockStart = 0;
    qint64 m_nBlockEnd = 0;
};
