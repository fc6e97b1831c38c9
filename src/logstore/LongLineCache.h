// SPDX-License-Identifier: MIT
#pragma once

#include "logstore/TextPieces.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringView>

#include <functional>

// Columns of very long lines without decoding them whole at every paint or
// pointer move: such a line is cut once into pieces of about 1 MiB at
// character boundaries, and the column each piece starts at is kept. A
// slice then decodes only the pieces it covers.
class CLongLineCache
{
public:
    using Reader = CTextPieces::Reader;
    // Takes a decoded piece and the column it starts at; false stops.
    using PieceTaker = std::function<bool(qint64 nColumn, QStringView text)>;

    // A line's text: nBytes at file offset nStart, in the given encoding.
    struct SLine
    {
        int nIndex;
        qint64 nStart;
        qint64 nBytes;
        EEncoding encoding;
    };

    // Columns [nFirstCol, nFirstCol + nCols) of the line's decoded text.
    QString Slice(const SLine& line, qint64 nFirstCol, qint64 nCols, const Reader& read);
    // Length of the line's decoded text.
    qint64 Length(const SLine& line, const Reader& read);
    // The line's decoded text in pieces, in order, from the piece holding
    // column nFromCol on, until take returns false.
    void ForEachPiece(const SLine& line, qint64 nFromCol, const Reader& read, const PieceTaker& take);

    void Clear() { m_pieces.clear(); }

private:
    struct SPiece
    {
        qint64 nByte;    // from the start of the line's text
        qint64 nColumn;  // where the piece's text starts
    };

    // The pieces of the line, and a last one marking its end.
    const QList<SPiece>& Pieces(const SLine& line, const Reader& read);

    QHash<int, QList<SPiece>> m_pieces;
};
