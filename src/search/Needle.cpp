// SPDX-License-Identifier: MIT
#include "search/Needle.h"

#include "logstore/ByteMasks.h"
#include "logstore/LineIndex.h"
#include "logstore/LogFile.h"
#include "logstore/TextPieces.h"
#include "search/PieceWindow.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <string_view>

namespace {

// A line's text longer than this is read a block at a time.
constexpr qint64 kBlockBytes = 1 << 20;
// A longer key is cut: its start is as good a filter, and a long line is
// searched in blocks that overlap by the key's length.
constexpr qsizetype kMaxKeyBytes = 1 << 16;

// How rare a byte is in log text, roughly: higher is rarer.
int Rarity(char c)
{
    static constexpr std::string_view kByFrequency = " e0t1a2o3i4n5s6r7l8d9c.:-u=mhpg_/EIfNOR[]STAbC,ykwvD()xjqzLP";
    const std::size_t n = kByFrequency.find(c);
    return n == std::string_view::npos ? int(kByFrequency.size()) : int(n);
}

} // namespace

CNeedle::CNeedle(const QString& strText)
    : m_strText(strText)
    , m_textBytes(strText.toUtf8())
{
    ChooseKey();
    ChooseRareBytes();
}

// Splits the text where its bytes may not show in the file: a space may
// come from a TAB, U+FFFD from any invalid byte, a leading U+FEFF is
// dropped, a lone surrogate may be half of a pair, a TAB never shows. The
// longest run in between is the key that the file's bytes are searched for.
void CNeedle::ChooseKey()
{
    const QStringView text(m_strText);
    QStringView run;
    qsizetype nRunStart = 0;
    for (qsizetype i = 0; i <= text.size(); ++i) {
        const bool bEnd = i == text.size();
        const char16_t c = bEnd ? u' ' : text[i].unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            ++i;
            continue;
        }
        const bool bSpace = c == u' ';
        if (!bSpace && c != u'\t' && c != 0xFFFD && c != 0xFEFF && !QChar::isSurrogate(c))
            continue;
        if (!bEnd)
            m_eKind = std::max(m_eKind, bSpace ? EKind::Spaced : EKind::Decoded);
        if (i - nRunStart > run.size())
            run = text.sliced(nRunStart, i - nRunStart);
        nRunStart = i + 1;
    }
    m_key = run.toUtf8().left(kMaxKeyBytes);
}

// Two positions of the key with rare bytes, different bytes where the key
// has them.
void CNeedle::ChooseRareBytes()
{
    const auto rarity = [this](int k) { return Rarity(m_key[k]); };
    for (int k = 0; k < m_key.size(); ++k)
        if (rarity(k) > rarity(m_nRareA))
            m_nRareA = k;
    m_nRareB = int(std::max<qsizetype>(m_key.size() - 1, 0));
    const auto differs = [this](int k) { return m_key[k] != m_key[m_nRareA]; };
    for (int k = 0; k < m_key.size(); ++k)
        if (differs(k) && (!differs(m_nRareB) || rarity(k) > rarity(m_nRareB)))
            m_nRareB = k;
}

bool CNeedle::LongTextMatches(CLogFile& file, qint64 nStart, qint64 nBytes, EEncoding encoding, int nPos,
                              QByteArray& buffer, const std::function<bool()>& stopped) const
{
    if (buffer.size() < kBlockBytes)
        buffer.resize(kBlockBytes);
    if (encoding == EEncoding::Utf8 && HasKey()) {
        // Blocks overlap by the key's length less one: a hit cut by the end
        // of one block lies whole in the next.
        const qint64 nOverlap = m_key.size() - 1;
        bool bFound = false;
        for (qint64 nDone = 0; !bFound && nDone + nOverlap < nBytes; nDone += kBlockBytes - nOverlap) {
            if (stopped())
                return false;
            const qint64 nRead = std::min(kBlockBytes, nBytes - nDone);
            if (file.ReadAt(nStart + nDone, buffer.data(), nRead) != nRead)
                return false;
            bFound = FindKey(buffer.constData(), nRead) >= 0;
        }
        if (!bFound)
            return false;
        if (KeyHitDecides(nPos))
            return true;
    }
    CTextPieces pieces(CTextPieces::FileReader(file), nStart, nBytes, encoding);
    return PiecesMatch(pieces, nPos);
}

bool CNeedle::PiecesMatch(CTextPieces& pieces, int nPos) const
{
    const qsizetype nNeedle = m_strText.size();
    SPieceWindow window;
    for (QByteArray bytes = pieces.Next(); !bytes.isEmpty(); bytes = pieces.Next()) {
        window.Push(TextCodec::Decode(pieces.Encoding(), bytes), nNeedle);
        const QStringView text(window.strText);
        if (nPos < 0) {
            if (text.contains(m_strText))
                return true;
        } else if (window.nColumn + text.size() >= nPos + nNeedle) {
            // The window starts at nPos or before: nothing from nPos was dropped.
            return text.sliced(nPos - window.nColumn).startsWith(m_strText);
        }
    }
    return false;
}

bool CNeedle::TextMatches(QByteArrayView text, EEncoding encoding, quint8 nFlags, int nPos) const
{
    if (encoding == EEncoding::Utf8) {
        if (nFlags & CLineIndex::Plain) {
            // Byte k is column k; the text's odd characters are never plain.
            if (m_eKind == EKind::Decoded)
                return false;
            if (nPos < 0)
                return text.indexOf(m_textBytes) >= 0;
            return nPos <= text.size() - m_textBytes.size() && text.sliced(nPos).startsWith(m_textBytes);
        }
        const bool bBytesTell = m_eKind == EKind::Exact || (m_eKind == EKind::Spaced && !text.contains('\t'));
        if (nPos < 0 && bBytesTell)
            return text.indexOf(m_textBytes) >= 0;
    }
    const QString strText = TextCodec::Decode(encoding, text);
    if (nPos < 0)
        return strText.contains(m_strText);
    return nPos <= strText.size() - m_strText.size() && QStringView(strText).sliced(nPos).startsWith(m_strText);
}

// Compares the key's two rarest bytes at sixteen places at once and the
// whole key only where both fit; elsewhere memchr finds the rarest byte.
qsizetype CNeedle::FindKey(const char* p, qsizetype n) const
{
    const qsizetype nKey = m_key.size();
    const char* key = m_key.constData();
    qsizetype i = 0;
#ifdef TARNWELL_SCANNER_SSE2
    const __m128i rareA = _mm_set1_epi8(key[m_nRareA]);
    const __m128i rareB = _mm_set1_epi8(key[m_nRareB]);
    for (; i + nKey + 15 <= n; i += 16) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i + m_nRareA));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i + m_nRareB));
        const __m128i both = _mm_and_si128(_mm_cmpeq_epi8(a, rareA), _mm_cmpeq_epi8(b, rareB));
        for (unsigned nMask = unsigned(_mm_movemask_epi8(both)); nMask != 0; nMask &= nMask - 1) {
            const qsizetype c = i + std::countr_zero(nMask);
            if (std::memcmp(p + c, key, std::size_t(nKey)) == 0)
                return c;
        }
    }
#endif
    while (i + nKey <= n) {
        const std::size_t nPlaces = std::size_t(n - nKey + 1 - i);
        const auto* rare = static_cast<const char*>(std::memchr(p + i + m_nRareA, key[m_nRareA], nPlaces));
        if (!rare)
            return -1;
        const qsizetype c = rare - p - m_nRareA;
        if (std::memcmp(p + c, key, std::size_t(nKey)) == 0)
            return c;
        i = c + 1;
    }
    return -1;
}
