#include "logstore/LongLineCache.h"

#include <algorithm>

namespace {

// Where a piece may end at or before nCut: never inside a character, nor
// right before a byte-order mark, which decoding drops at a text's start.
qint64 PieceEnd(const QByteArray& bytes, qint64 nCut, EEncoding encoding)
{
    const auto byteAt = [&bytes](qint64 i) { return uchar(bytes[i]); };
    if (encoding != EEncoding::Utf8) {
        nCut &= ~qint64(1);
        const int nHigh = encoding == EEncoding::Utf16BE ? 0 : 1;
        const auto unitBefore = [&](qint64 i) { return char16_t(byteAt(i - 2 + nHigh) << 8 | byteAt(i - 1 - nHigh)); };
        while (nCut > 2 && (QChar::isHighSurrogate(unitBefore(nCut))
                            || (nCut + 2 <= bytes.size() && unitBefore(nCut + 2) == 0xFEFF)))
            nCut -= 2;
        return nCut;
    }
    const auto startsBom = [&](qint64 i) { return bytes.mid(i, 3) == "\xEF\xBB\xBF"; };
    while (nCut > 1 && ((byteAt(nCut) & 0xC0) == 0x80 || startsBom(nCut)))
        --nCut;
    return nCut;
}

} // namespace

const QList<CLongLineCache::SPiece>& CLongLineCache::Pieces(const SLine& line, const Reader& read)
{
    const auto it = m_pieces.constFind(line.nIndex);
    if (it != m_pieces.constEnd())
        return *it;
    QList<SPiece> pieces;
    qint64 nColumn = 0;
    for (qint64 nByte = 0; nByte < line.nBytes;) {
        pieces.append({nByte, nColumn});
        // A little beyond the piece, to see where a character ends.
        const QByteArray bytes = read(line.nStart + nByte, std::min(kPieceBytes + 4, line.nBytes - nByte));
        if (bytes.isEmpty())
            break;  // the file changed under us: the next pass resets it
        const qint64 nEnd = bytes.size() <= kPieceBytes ? bytes.size() : PieceEnd(bytes, kPieceBytes, line.encoding);
        nColumn += TextCodec::Decode(line.encoding, QByteArrayView(bytes).first(nEnd)).size();
        nByte += nEnd;
    }
    pieces.append({line.nBytes, nColumn});
    return *m_pieces.insert(line.nIndex, pieces);
}

qint64 CLongLineCache::Length(const SLine& line, const Reader& read)
{
    return Pieces(line, read).constLast().nColumn;
}

QString CLongLineCache::Slice(const SLine& line, qint64 nFirstCol, qint64 nCols, const Reader& read)
{
    const QList<SPiece>& pieces = Pieces(line, read);
    // The last piece starting at or before the first column wanted.
    auto it = std::upper_bound(pieces.cbegin(), pieces.cend() - 1, nFirstCol,
                               [](qint64 nCol, const SPiece& piece) { return nCol < piece.nColumn; });
    if (it != pieces.cbegin())
        --it;
    QString strText;
    const qint64 nSkip = nFirstCol - it->nColumn;
    for (; it + 1 != pieces.cend() && strText.size() < nSkip + nCols; ++it)
        strText += TextCodec::Decode(line.encoding, read(line.nStart + it->nByte, (it + 1)->nByte - it->nByte));
    return strText.mid(nSkip, nCols);
}
