// SPDX-License-Identifier: MIT
#pragma once

#include "logstore/TextCodec.h"

#include <QByteArray>

#include <functional>

class CLogFile;

// A line's text read a piece of about kPieceBytes at a time, each piece cut
// between characters so that it decodes as its part of the whole: however
// long the line, little more than a piece is held at once.
class CTextPieces
{
public:
    static constexpr qint64 kPieceBytes = 1 << 20;

    // Reads nBytes of the file at nOffset.
    using Reader = std::function<QByteArray(qint64 nOffset, qint64 nBytes)>;
    // Reads an open file; fewer bytes where it ends sooner.
    static Reader FileReader(CLogFile& file);

    // The nBytes of text at file offset nStart, in the given encoding.
    CTextPieces(Reader read, qint64 nStart, qint64 nBytes, EEncoding encoding);

    // The raw bytes of the next piece; empty at the end, or when the file no
    // longer holds them.
    QByteArray Next();
    // Bytes of the text before the next piece.
    qint64 Done() const { return m_nDone; }
    bool AtEnd() const { return m_nDone >= m_nBytes || m_bCut; }
    EEncoding Encoding() const { return m_encoding; }

private:
    Reader m_read;
    qint64 m_nStart;
    qint64 m_nBytes;
    EEncoding m_encoding;
    qint64 m_nDone = 0;
    bool m_bCut = false;  // the file ended before the text
};
