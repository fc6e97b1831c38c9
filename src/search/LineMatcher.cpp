#include "search/LineMatcher.h"

#include "logstore/ByteMasks.h"
#include "logstore/LogStore.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <memory>
#include <string_view>
#include <thread>

namespace {

constexpr qint64 kBlockBytes = 1 << 20;
// A longer key is cut: its start is as good a filter, and a long line is
// searched in blocks that overlap by the key's length.
constexpr qsizetype kMaxKeyBytes = 1 << 16;
// A scan this short is not worth a second thread.
constexpr int kMinSplitLines = 1 << 15;
// FindLine reads growing stretches: a near hit costs little, a far one
// few thread starts.
constexpr int kFirstStretchLines = 1 << 12;
constexpr int kMaxStretchLines = 1 << 20;

// Bytes of a line's text: without its line end.
qint64 TextBytes(qint64 nLineBytes, quint8 nFlags, EEncoding encoding)
{
    const int nEnd = nFlags & CLineIndex::CrLf ? 2 : 1;
    return nLineBytes - nEnd * TextCodec::UnitBytes(encoding);
}

// How rare a byte is in log text, roughly: higher is rarer.
int Rarity(char c)
{
    static constexpr std::string_view kByFrequency = " e0t1a2o3i4n5s6r7l8d9c.:-u=mhpg_/EIfNOR[]STAbC,ykwvD()xjqzLP";
    const std::size_t n = kByFrequency.find(c);
    return n == std::string_view::npos ? int(kByFrequency.size()) : int(n);
}

// A line's decoded text seen a piece at a time: each piece after the end
// of the one before that an occurrence across the cut would start in.
struct SPieceWindow
{
    QString strText;
    qint64 nColumn = 0;  // of strText's first character

    void Push(QStringView piece, qsizetype nNeedle)
    {
        const qsizetype nKeep = std::min(strText.size(), nNeedle - 1);
        nColumn += strText.size() - nKeep;
        strText = strText.right(nKeep);
        strText += piece;
    }
};

} // namespace

struct CLineMatcher::SScan
{
    CLogFile* pFile = nullptr;
    std::unique_ptr<CLogFile> pOwnFile;
    EEncoding encoding = EEncoding::Utf8;
    QByteArray buffer;
    std::vector<qint64> ends;  // where each line of the block ends, from its start
};

CLineMatcher::CLineMatcher(const CLogStore& store, const QString& strNeedle)
    : m_store(store)
    , m_strNeedle(strNeedle)
    , m_needleBytes(strNeedle.toUtf8())
{
    ChooseKey();
    ChooseRareBytes();
}

// Splits the needle where its bytes may not show in the file: a space may
// come from a TAB, U+FFFD from any invalid byte, a leading U+FEFF is
// dropped, a lone surrogate may be half of a pair, a TAB never shows. The
// longest run in between is the key that the file's bytes are searched for.
void CLineMatcher::ChooseKey()
{
    const QStringView needle(m_strNeedle);
    QStringView run;
    qsizetype nRunStart = 0;
    for (qsizetype i = 0; i <= needle.size(); ++i) {
        const bool bEnd = i == needle.size();
        const char16_t c = bEnd ? u' ' : needle[i].unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < needle.size() && needle[i + 1].isLowSurrogate()) {
            ++i;
            continue;
        }
        const bool bSpace = c == u' ';
        if (!bSpace && c != u'\t' && c != 0xFFFD && c != 0xFEFF && !QChar::isSurrogate(c))
            continue;
        if (!bEnd)
            m_eNeedle = std::max(m_eNeedle, bSpace ? ENeedle::Spaced : ENeedle::Decoded);
        if (i - nRunStart > run.size())
            run = needle.sliced(nRunStart, i - nRunStart);
        nRunStart = i + 1;
    }
    m_key = run.toUtf8().left(kMaxKeyBytes);
}

// Two positions of the key with rare bytes, different bytes where the key
// has them.
void CLineMatcher::ChooseRareBytes()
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

void CLineMatcher::FindMatchColumns(QList<int>& arrCols, QStringView strText, QStringView strNeedle)
{
    arrCols.clear();
    if (strNeedle.isEmpty())
        return;
    for (qsizetype c = strText.indexOf(strNeedle); c >= 0; c = strText.indexOf(strNeedle, c + 1))
        arrCols.append(int(c));
}

bool CLineMatcher::FindMatchColumns(QList<int>& arrCols, const CLogStore& store, int nLine, QStringView strNeedle)
{
    arrCols.clear();
    if (strNeedle.isEmpty())
        return true;
    SPieceWindow window;
    bool bFits = true;
    store.ForEachTextPiece(nLine, 0, [&](qint64, QStringView text) {
        window.Push(text, strNeedle.size());
        const QString& strText = window.strText;
        for (qsizetype c = strText.indexOf(strNeedle); c >= 0; c = strText.indexOf(strNeedle, c + 1)) {
            if (window.nColumn + c + strNeedle.size() > CLogStore::kMaxColumns) {
                bFits = false;
                return false;
            }
            arrCols.append(int(window.nColumn + c));
        }
        return true;
    });
    return bFits;
}

bool CLineMatcher::LineMatches(int nLine, int nPos) const
{
    const CLineIndex& index = m_store.m_arrLines;
    if (m_strNeedle.isEmpty() || nLine < 0 || nLine >= index.size() || !m_store.m_pFile)
        return false;
    const EEncoding encoding = m_store.m_lineScanner.Encoding();
    const quint8 nFlags = index.Flags(nLine);
    if (index.LineBytes(nLine) > kBlockBytes) {
        SScan scan;
        scan.pFile = m_store.m_pFile.get();
        scan.encoding = encoding;
        return LongLineMatches(scan, nLine, index.LineStart(nLine), nPos);
    }
    const qint64 nText = TextBytes(index.LineBytes(nLine), nFlags, encoding);
    QByteArray text(nText, Qt::Uninitialized);
    if (m_store.m_pFile->ReadAt(index.LineStart(nLine), text.data(), nText) != nText)
        return false;
    return TextMatches(text, encoding, nFlags, nPos);
}

QList<int> CLineMatcher::MatchingLines(int nPos) const
{
    return MatchingLinesIn(0, m_store.m_arrLines.size(), nPos);
}

QList<int> CLineMatcher::MatchingLinesIn(int nFrom, int nTo, int nPos) const
{
    std::vector<SScan> scans = OpenScans(nTo - nFrom);
    if (scans.empty())
        return {};
    return MatchingIn(scans, nFrom, nTo, nPos);
}

int CLineMatcher::FindLine(int nFrom, int nTo, const std::function<bool(int)>& accept) const
{
    const int nLast = m_store.m_arrLines.size() - 1;
    std::vector<SScan> scans = OpenScans(qAbs(qint64(nTo) - nFrom) + 1);
    if (scans.empty() || nLast < 0)
        return -1;
    nFrom = std::clamp(nFrom, 0, nLast);
    nTo = std::clamp(nTo, 0, nLast);
    const bool bDown = nFrom <= nTo;
    int nStretch = kFirstStretchLines;
    for (int nNear = nFrom;;) {
        const int nFar = int(bDown ? std::min<qint64>(nTo, qint64(nNear) + nStretch - 1)
                                   : std::max<qint64>(nTo, qint64(nNear) - nStretch + 1));
        const QList<int> arrLines = MatchingIn(scans, std::min(nNear, nFar), std::max(nNear, nFar) + 1, -1);
        if (bDown) {
            for (int nLine : arrLines)
                if (accept(nLine))
                    return nLine;
        } else {
            for (auto it = arrLines.crbegin(); it != arrLines.crend(); ++it)
                if (accept(*it))
                    return *it;
        }
        if (nFar == nTo || Cancelled())
            return -1;
        nNear = bDown ? nFar + 1 : nFar - 1;
        nStretch = std::min(nStretch * 2, kMaxStretchLines);
    }
}

// Each scan reads through a handle of its own on the store's file: the
// store's handle stays with the thread that shows it.
std::vector<CLineMatcher::SScan> CLineMatcher::OpenScans(qint64 nLines) const
{
    std::vector<SScan> scans;
    if (m_strNeedle.isEmpty() || !m_store.m_pFile)
        return scans;
    const std::size_t nWanted = nLines >= kMinSplitLines ? 2 : 1;
    while (scans.size() < nWanted) {
        SScan scan;
        scan.pOwnFile = m_store.m_pFile->Duplicate();
        scan.pFile = scan.pOwnFile.get();
        if (!scan.pFile)
            break;
        scan.encoding = m_store.m_lineScanner.Encoding();
        scans.push_back(std::move(scan));
    }
    return scans;
}

QList<int> CLineMatcher::MatchingIn(std::vector<SScan>& scans, int nFrom, int nTo, int nPos) const
{
    QList<int> arrLines;
    if (scans.size() < 2 || nTo - nFrom < kMinSplitLines) {
        ScanLines(scans[0], nFrom, nTo, nPos, arrLines);
        return arrLines;
    }
    const int nMid = nFrom + (nTo - nFrom) / 2;
    QList<int> arrUpper;
    std::thread worker([&] { ScanLines(scans[1], nMid, nTo, nPos, arrUpper); });
    ScanLines(scans[0], nFrom, nMid, nPos, arrLines);
    worker.join();
    arrLines.append(arrUpper);
    return arrLines;
}

// Reads whole lines in blocks; a line longer than a block is read on its own.
void CLineMatcher::ScanLines(SScan& scan, int nFrom, int nTo, int nPos, QList<int>& arrOut) const
{
    const CLineIndex& index = m_store.m_arrLines;
    if (nFrom >= nTo)
        return;
    if (scan.buffer.isEmpty())
        scan.buffer.resize(kBlockBytes);
    qint64 nStart = index.LineStart(nFrom);
    for (int i = nFrom; i < nTo;) {
        if (index.LineBytes(i) > kBlockBytes) {
            if (IsCandidate(index.Flags(i), nPos) && LongLineMatches(scan, i, nStart, nPos))
                arrOut.append(i);
            nStart += index.LineBytes(i++);
            continue;
        }
        scan.ends.clear();
        qint64 nBytes = 0;
        for (; i < nTo && nBytes + index.LineBytes(i) <= kBlockBytes; ++i) {
            nBytes += index.LineBytes(i);
            scan.ends.push_back(nBytes);
        }
        // A file cut shorter no longer holds these lines.
        if (scan.pFile->ReadAt(nStart, scan.buffer.data(), nBytes) != nBytes)
            return;
        ScanBlock(scan, i - int(scan.ends.size()), nPos, arrOut);
        nStart += nBytes;
        if (m_pProgress)
            m_pProgress->nDone += qint64(scan.ends.size());
        if (Cancelled())
            return;
    }
}

void CLineMatcher::ScanBlock(const SScan& scan, int nFirst, int nPos, QList<int>& arrOut) const
{
    const CLineIndex& index = m_store.m_arrLines;
    const char* data = scan.buffer.constData();
    const std::vector<qint64>& ends = scan.ends;
    const auto textOf = [&](int k, quint8 nFlags) {
        const qint64 nStart = k > 0 ? ends[k - 1] : 0;
        return QByteArrayView(data + nStart, TextBytes(ends[k] - nStart, nFlags, scan.encoding));
    };
    if (scan.encoding != EEncoding::Utf8 || m_key.isEmpty()) {
        for (int k = 0; k < int(ends.size()); ++k) {
            const quint8 nFlags = index.Flags(nFirst + k);
            if (IsCandidate(nFlags, nPos) && TextMatches(textOf(k, nFlags), scan.encoding, nFlags, nPos))
                arrOut.append(nFirst + k);
        }
        return;
    }
    // Only the lines that hold the key are looked at, each once.
    auto itLine = ends.begin();
    qint64 nFrom = 0;
    for (;;) {
        qint64 nHit = FindKey(data + nFrom, ends.back() - nFrom);
        if (nHit < 0)
            return;
        nHit += nFrom;
        itLine = std::upper_bound(itLine, ends.end(), nHit);
        const int k = int(itLine - ends.begin());
        const quint8 nFlags = index.Flags(nFirst + k);
        const QByteArrayView text = textOf(k, nFlags);
        // A later hit in the line would reach past its text too.
        const bool bInText = nHit + m_key.size() <= text.data() + text.size() - data;
        if (bInText && IsCandidate(nFlags, nPos)
            && (KeyHitDecides(nPos) || TextMatches(text, scan.encoding, nFlags, nPos)))
            arrOut.append(nFirst + k);
        nFrom = *itLine;
    }
}

bool CLineMatcher::LongLineMatches(SScan& scan, int nLine, qint64 nStart, int nPos) const
{
    const quint8 nFlags = m_store.m_arrLines.Flags(nLine);
    const qint64 nText = TextBytes(m_store.m_arrLines.LineBytes(nLine), nFlags, scan.encoding);
    if (scan.buffer.isEmpty())
        scan.buffer.resize(kBlockBytes);
    if (scan.encoding == EEncoding::Utf8 && !m_key.isEmpty()) {
        // Blocks overlap by the key's length less one: a hit cut by the end
        // of one block lies whole in the next.
        const qint64 nOverlap = m_key.size() - 1;
        bool bFound = false;
        for (qint64 nDone = 0; !bFound && nDone + nOverlap < nText; nDone += kBlockBytes - nOverlap) {
            if (Cancelled())
                return false;
            const qint64 nBytes = std::min(kBlockBytes, nText - nDone);
            if (scan.pFile->ReadAt(nStart + nDone, scan.buffer.data(), nBytes) != nBytes)
                return false;
            bFound = FindKey(scan.buffer.constData(), nBytes) >= 0;
        }
        if (!bFound)
            return false;
        if (KeyHitDecides(nPos))
            return true;
    }
    CTextPieces pieces(CTextPieces::FileReader(*scan.pFile), nStart, nText, scan.encoding);
    return PiecesMatch(pieces, nPos);
}

bool CLineMatcher::PiecesMatch(CTextPieces& pieces, int nPos) const
{
    const qsizetype nNeedle = m_strNeedle.size();
    SPieceWindow window;
    for (QByteArray bytes = pieces.Next(); !bytes.isEmpty(); bytes = pieces.Next()) {
        window.Push(TextCodec::Decode(pieces.Encoding(), bytes), nNeedle);
        const QStringView text(window.strText);
        if (nPos < 0) {
            if (text.contains(m_strNeedle))
                return true;
        } else if (window.nColumn + text.size() >= nPos + nNeedle) {
            // The window starts at nPos or before: nothing from nPos was dropped.
            return text.sliced(nPos - window.nColumn).startsWith(m_strNeedle);
        }
    }
    return false;
}

bool CLineMatcher::TextMatches(QByteArrayView text, EEncoding encoding, quint8 nFlags, int nPos) const
{
    if (encoding == EEncoding::Utf8) {
        if (nFlags & CLineIndex::Plain) {
            // Byte k is column k; the needle's odd characters are never plain.
            if (m_eNeedle == ENeedle::Decoded)
                return false;
            if (nPos < 0)
                return text.indexOf(m_needleBytes) >= 0;
            return nPos <= text.size() - m_needleBytes.size() && text.sliced(nPos).startsWith(m_needleBytes);
        }
        const bool bBytesTell = m_eNeedle == ENeedle::Exact || (m_eNeedle == ENeedle::Spaced && !text.contains('\t'));
        if (nPos < 0 && bBytesTell)
            return text.indexOf(m_needleBytes) >= 0;
    }
    const QString strText = TextCodec::Decode(encoding, text);
    if (nPos < 0)
        return strText.contains(m_strNeedle);
    return nPos <= strText.size() - m_strNeedle.size() && QStringView(strText).sliced(nPos).startsWith(m_strNeedle);
}

bool CLineMatcher::IsCandidate(quint8 nFlags, int nPos) const
{
    return nPos < 0 || (nFlags & CLineIndex::FirstOfEntry);
}

// Compares the key's two rarest bytes at sixteen places at once and the
// whole key only where both fit; elsewhere memchr finds the rarest byte.
qsizetype CLineMatcher::FindKey(const char* p, qsizetype n) const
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
