// SPDX-License-Identifier: MIT
#pragma once

#include "logstore/ByteSource.h"

#include <QByteArray>

#include <zlib.h>

// A gzip file, decompressed as it is read; members written one after the
// other (as `cat a.gz b.gz` makes) read as one text. What decompressed
// before a truncated or corrupt part is given, then the source ends with
// CorruptArchive.
class CGzipSource : public CByteSource
{
public:
    // Takes the descriptor of the file, at its start, closed with the source.
    explicit CGzipSource(int nHandle);
    ~CGzipSource() override;
    CGzipSource(const CGzipSource&) = delete;
    CGzipSource& operator=(const CGzipSource&) = delete;

    qint64 Read(char* buffer, qint64 nMax) override;
    bool WaitReady(int) override { return true; }
    int Percent() const override;

private:
    // Refills the compressed input; false at the file's end or on an error.
    bool ReadCompressed();
    // After a member's end: whether another one follows.
    bool NextMemberFollows();

    int m_nHandle;
    qint64 m_nSize = 0;
    qint64 m_nConsumed = 0;
    z_stream m_stream{};
    bool m_bInflating = false;
    // Within a member: its end not yet reached.
    bool m_bInMember = false;
    QByteArray m_input;
};
