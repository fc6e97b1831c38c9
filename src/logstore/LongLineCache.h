#pragma once

#include "logstore/TextCodec.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

#include <functional>

// Columns of very long lines without decoding them whole at every paint or
// pointer move: such a line is cut once into pieces of about 1 MiB at
// character boundaries, and the column each piece starts at is kept. A
// slice then decodes only the pieces it covers.
class CLongLineCache
{
public:
    static constexpr qint64 kPieceBytes = 1 << 20;

    // Reads nBytes of the file at nOffset.
    using Reader = std::function<QByteArray(qint64 nOffset, qint64 nBytes)>;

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
