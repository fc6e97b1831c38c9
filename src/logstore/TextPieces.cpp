// SPDX-License-Identifier: MIT
#include "logstore/TextPieces.h"

#include "logstore/LogFile.h"

#include <algorithm>
#include <utility>

// Walks a byte range of text from front to back: each Next asks the reader for the bytes after
// those already handed out, until the range is used up or a read yields nothing.
CTextPieces::CTextPieces(Reader read, qint64 nStart, qint64 nBytes, EEncoding encoding)
    : m_read(std::move(read))
    , m_nStart(nStart)
    , m_nBytes(nBytes)
    , m_encoding(encoding)
{
}

CTextPieces::Reader CTextPieces::FileReader(CLogFile& file)
{
    return [&file](qint64 nOffset, qint64 nBytes) {
        QByteArray bytes(nBytes, Qt::Uninitialized);
        bytes.truncate(std::max<qint64>(0, file.ReadAt(nOffset, bytes.data(), nBytes)));
        return bytes;
    };
}

QByteArray CTextPieces::Next()
{
    if (AtEnd())
        return {};
    // A little beyond the piece, to see where a character ends.
    QByteArray bytes = m_read(m_nStart + m_nDone, std::min(kPieceBytes + 4, m_nBytes - m_nDone));
    if (bytes.size() > kPieceBytes)
        bytes.truncate(TextCodec::PieceEnd(bytes, kPieceBytes, m_encoding));
    m_nDone += bytes.size();
    // An empty read ends the walk for good, so a loop on AtEnd finishes even though m_nDone stays
    // below m_nBytes.
    m_bCut = bytes.isEmpty();
    return bytes;
}
