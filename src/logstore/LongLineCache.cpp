// SPDX-License-Identifier: MIT
#include "logstore/LongLineCache.h"

#include <algorithm>

// A long line is cut once, the byte and column where each piece starts being cached under the
// line's index, and lengths and slices are worked out from that list. The index alone is the key,
// so Clear must be called before an index comes to stand for other text. The list ends with a
// marker, so it is not empty even for a line without bytes.
const QList<CLongLineCache::SPiece>& CLongLineCache::Pieces(const SLine& line, const Reader& read)
{
    const auto it = m_pieces.constFind(line.nIndex);
    if (it != m_pieces.constEnd())
        return *it;
    QList<SPiece> pieces;
    qint64 nColumn = 0;
    CTextPieces text(read, line.nStart, line.nBytes, line.encoding);
    while (!text.AtEnd()) {
        pieces.append({text.Done(), nColumn});
        const QByteArray bytes = text.Next();
        if (bytes.isEmpty())
            break;  // the file changed under us: the next pass resets it
        nColumn += TextCodec::Decode(line.encoding, bytes).size();
    }
    pieces.append({line.nBytes, nColumn});
    return *m_pieces.insert(line.nIndex, pieces);
}

qint64 CLongLineCache::Length(const SLine& line, const Reader& read)
{
    return Pieces(line, read).constLast().nColumn;
}

void CLongLineCache::ForEachPiece(const SLine& line, qint64 nFromCol, const Reader& read, const PieceTaker& take)
{
    const QList<SPiece>& pieces = Pieces(line, read);
    // The last piece starting at or before the first column wanted.
    auto it = std::upper_bound(pieces.cbegin(), pieces.cend() - 1, nFromCol,
                               [](qint64 nCol, const SPiece& piece) { return nCol < piece.nColumn; });
    // The search gives the first piece starting after nFromCol, hence the step back: with starts
    // 0, 1000 and 2000, column 1500 finds 2000 and goes back to 1000.
    if (it != pieces.cbegin())
        --it;
    for (; it + 1 != pieces.cend(); ++it) {
        const QString strText = TextCodec::Decode(line.encoding, read(line.nStart + it->nByte, (it + 1)->nByte - it->nByte));
        if (!take(it->nColumn, strText))
            return;
    }
}

QString CLongLineCache::Slice(const SLine& line, qint64 nFirstCol, qint64 nCols, const Reader& read)
{
    QString strText;
    qint64 nTextCol = -1;
    ForEachPiece(line, nFirstCol, read, [&](qint64 nColumn, QStringView text) {
        if (nTextCol < 0)
            nTextCol = nColumn;
        strText += text;
        return nTextCol + strText.size() < nFirstCol + nCols;
    });
    // The text gathered starts at its first piece's column, not at nFirstCol: for column 1500 in a
    // piece from 1000, the first 500 are dropped.
    return strText.mid(nFirstCol - std::max<qint64>(nTextCol, 0), nCols);
}
