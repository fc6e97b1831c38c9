// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArrayView>

// Bytes of the file in memory, from nOffset: a block just read, from which
// the lines that lie whole in it are taken rather than read again.
struct SHeldBytes
{
    qint64 nOffset = 0;
    QByteArrayView bytes;

    bool Holds(qint64 nStart, qint64 nBytes) const
    {
        return nStart >= nOffset && nStart + nBytes <= nOffset + bytes.size();
    }
    // Precondition: Holds(nStart, nBytes).
    QByteArrayView At(qint64 nStart, qint64 nBytes) const { return bytes.sliced(nStart - nOffset, nBytes); }
    qint64 End() const { return nOffset + bytes.size(); }
};
