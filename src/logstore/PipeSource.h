// SPDX-License-Identifier: MIT
#pragma once

#include "logstore/ByteSource.h"

// Standard input, a pipe or a FIFO. Reads never wait: a pipe whose writer
// is slow does not hold the reader, which waits in WaitReady, where it can
// also notice that it should stop.
class CPipeSource : public CByteSource
{
public:
    // Takes the descriptor, closed with the source.
    explicit CPipeSource(int nHandle);
    ~CPipeSource() override;
    CPipeSource(const CPipeSource&) = delete;
    CPipeSource& operator=(const CPipeSource&) = delete;

    qint64 Read(char* buffer, qint64 nMax) override;
    bool WaitReady(int nMs) override;

private:
    int m_nHandle;
};
