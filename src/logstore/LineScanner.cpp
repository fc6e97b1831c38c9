// SPDX-License-Identifier: MIT
#include "logstore/LineScanner.h"

#include "logstore/ByteMasks.h"

#include <algorithm>
#include <bit>
#include <string_view>
#include <type_traits>
#include <climits>
#include <cstring>
#include <functional>

namespace {

struct SUnitStats
{
    bool bHigh = false;  // a unit outside ASCII
    bool bCtl = false;   // a control character, TAB included
    qint64 nTabs = 0;
};

SUnitStats ScanUnits(const char16_t* units, qint64 nUnits)
{
    SUnitStats stats;
    for (qint64 i = 0; i < nUnits; ++i) {
        const char16_t c = units[i];
        stats.bHigh |= c >= 0x80;
        stats.bCtl |= c < 0x20 || c == 0x7F;
        stats.nTabs += c == '\t';
    }
    return stats;
}

// Eight bytes at a time; out of the loop over the lines, where only lines
// with bytes other than printable ASCII and tabs ask for it.
Q_NEVER_INLINE SUnitStats ScanUnits(const unsigned char* units, qint64 nUnits)
{
    const qint64 nWhole = nUnits & ~qint64(7);
    // The last bytes are padded with spaces, neither control nor high.
    quint64 nLast = 0x20 * kSwarOnes;
    std::memcpy(&nLast, units + nWhole, std::size_t(nUnits - nWhole));
    const auto word = [units, nWhole, nLast](qint64 i) {
        quint64 w = nLast;
        if (i < nWhole)
            std::memcpy(&w, units + i, sizeof w);
        return w;
    };
    quint64 nAll = 0;
    quint64 nCtl = 0;
    for (qint64 i = 0; i <= nWhole; i += 8) {
        const quint64 w = word(i);
        nAll |= w;
        nCtl |= (w - 0x20 * kSwarOnes) & ~w;   // a byte below 0x20
        const quint64 nDel = w ^ (0x7F * kSwarOnes);
        nCtl |= (nDel - kSwarOnes) & ~nDel;    // a DEL byte
    }
    SUnitStats stats{(nAll & kSwarHighBits) != 0, (nCtl & kSwarHighBits) != 0, 0};
    if (!stats.bCtl)
        return stats;
    for (qint64 i = 0; i <= nWhole; i += 8) {
        const quint64 nTab = word(i) ^ (0x09 * kSwarOnes);
        // Exactly the zero bytes of nTab have their high bit set here.
        stats.nTabs += std::popcount(~(((nTab & kSwarLowBits) + kSwarLowBits) | nTab | kSwarLowBits));
    }
    return stats;
}

// What the line logic needs of a word.
struct SWordMasks
{
    quint64 nLf = 0;
    quint64 nTab = 0;
    quint64 nStray = 0;   // a byte that is neither printable ASCII, a tab nor a line feed
    quint64 nMarker = 0;  // where a marker may start
};

// The masks of a word. nPrefix: how many bytes all markers start with, -1
// without markers: with none in common, a marker may start anywhere.
Q_ALWAYS_INLINE SWordMasks WordMasks(const SByteMasks& b, int nPrefix)
{
    return {b.nLf, b.nTab, b.nCtlOrHigh & ~b.nLf & ~b.nTab, nPrefix == 0 ? ~quint64(0) : b.nMarker};
}

// Out of the loop over the lines, as the rare cases are.
template <typename Unit>
Q_NEVER_INLINE int Utf8Units(const Unit* text, qint64 nText)
{
    return int(TextCodec::Decode(EEncoding::Utf8, QByteArrayView(reinterpret_cast<const char*>(text), nText)).size());
}

// Lines have few tabs: most words hold none or one.
int CountBits(quint64 n)
{
    return (n & (n - 1)) != 0 ? std::popcount(n) : int(n != 0);
}

bool FitsTemplate(char16_t t, char16_t c)
{
    if (t == u'X')
        return c >= u'0' && c <= u'9';
    return t != u'-' || c == u'-';
}

const unsigned char* FindLf(const unsigned char* from, const unsigned char* to)
{
    const void* lf = std::memchr(from, '\n', std::size_t(to - from));
    return lf ? static_cast<const unsigned char*>(lf) : to;
}

std::string_view View(const unsigned char* units, qint64 nUnits)
{
    return {reinterpret_cast<const char*>(units), std::size_t(nUnits)};
}

std::u16string_view View(const char16_t* units, qint64 nUnits)
{
    return {units, std::size_t(nUnits)};
}

const char16_t* FindLf(const char16_t* from, const char16_t* to)
{
    return std::find(from, to, u'\n');
}

} // namespace

void CLineScanner::SetPatterns(const QString& strEntryTemplate, const QStringList& markers)
{
    m_strTemplate = strEntryTemplate;
    m_markersUtf8.clear();
    m_markersUtf16.clear();
    m_nMaxMarker = 0;
    for (const QString& marker : markers) {
        if (marker.isEmpty())
            continue;
        m_markersUtf8.push_back(marker.toStdString());
        m_markersUtf16.push_back(marker.toStdU16String());
        m_nMaxMarker = std::max(m_nMaxMarker, m_markersUtf8.back().size());
    }
    // Each template unit as a range of units that surely fit it: ASCII
    // after the tab, which stands for four units.
    const std::size_t nPadded = std::max<std::size_t>(16, std::size_t(strEntryTemplate.size()));
    m_templateLow.assign(nPadded, 0);
    m_templateSpan.assign(nPadded, 0xFF);
    for (qsizetype i = 0; i < strEntryTemplate.size(); ++i) {
        const QChar t = strEntryTemplate[i];
        const unsigned char nLow = t == u'X' ? '0' : t == u'-' ? '-' : kAnyLow;
        const unsigned char nHigh = t == u'X' ? '9' : t == u'-' ? '-' : 0x7F;
        m_templateLow[std::size_t(i)] = nLow;
        m_templateSpan[std::size_t(i)] = nHigh - nLow;
    }
    m_markerPrefix.clear();
    if (!m_markersUtf8.empty()) {
        m_markerPrefix = m_markersUtf8.front().substr(0, 2);
        for (const std::string& marker : m_markersUtf8)
            m_markerPrefix.resize(std::size_t(std::mismatch(m_markerPrefix.begin(), m_markerPrefix.end(),
                                                            marker.begin(), marker.end()).first
                                              - m_markerPrefix.begin()));
    }
}

void CLineScanner::Reset()
{
    m_encoding = EEncoding::Utf8;
    m_nUnitBytes = 1;
    m_bBomChecked = false;
    m_nOffset = 0;
    m_pending = {};
}

void CLineScanner::ResumeAt(qint64 nOffset, EEncoding encoding)
{
    m_encoding = encoding;
    m_nUnitBytes = TextCodec::UnitBytes(encoding);
    m_bBomChecked = true;
    m_nOffset = nOffset;
    m_pending = {};
}

qint64 CLineScanner::Feed(const char* data, qint64 nBytes)
{
    qint64 nConsumed = 0;
    if (!m_bBomChecked) {
        const TextCodec::SBom bom = TextCodec::DetectBom(QByteArrayView(data, nBytes));
        if (bom.bUndecided)
            return 0;
        m_bBomChecked = true;
        m_encoding = bom.encoding;
        m_nUnitBytes = TextCodec::UnitBytes(bom.encoding);
        data += bom.nLength;
        nBytes -= bom.nLength;
        m_nOffset += bom.nLength;
        nConsumed = bom.nLength;
    }
    if (m_encoding == EEncoding::Utf8) {
        FeedUnits(reinterpret_cast<const unsigned char*>(data), nBytes);
        m_nOffset += nBytes;
        return nConsumed + nBytes;
    }
    const qint64 nUnits = nBytes / 2;
    m_wide.resize(std::size_t(nUnits));
    const auto* bytes = reinterpret_cast<const unsigned char*>(data);
    const int nHigh = m_encoding == EEncoding::Utf16BE ? 0 : 1;
    for (qint64 i = 0; i < nUnits; ++i)
        m_wide[std::size_t(i)] = char16_t(bytes[2 * i + nHigh] << 8 | bytes[2 * i + 1 - nHigh]);
    FeedUnits(m_wide.data(), nUnits);
    m_nOffset += 2 * nUnits;
    return nConsumed + 2 * nUnits;
}

template <typename Unit>
void CLineScanner::FeedUnits(const Unit* units, qint64 nUnits)
{
    if (m_pending.bActive && !m_pending.bHasMarker && MarkerAcrossFeeds(units, nUnits))
        m_pending.bHasMarker = true;
    qint64 nPos = 0;
    if constexpr (std::is_same_v<Unit, unsigned char>) {
        // The first line may finish the pending one; the rest lie whole in this feed.
        const qint64 nLf = FindLf(units, units + nUnits) - units;
        if (nLf < nUnits) {
            EmitLine(units, 0, nLf);
            nPos = m_onCuts ? EmitWholeLines<true>(units, nLf + 1, nUnits)
                            : EmitWholeLines<false>(units, nLf + 1, nUnits);
        }
    }
    while (nPos < nUnits) {
        const qint64 nLf = FindLf(units + nPos, units + nUnits) - units;
        if (nLf == nUnits) {
            AddToPending(units, nPos, nUnits);
            break;
        }
        EmitLine(units, nPos, nLf);
        nPos = nLf + 1;
    }
}

// Out of line: few lines ask, and the loop over the lines keeps its registers.
template <typename Unit>
Q_NEVER_INLINE bool CLineScanner::ContainsMarker(const Unit* units, qint64 nUnits) const
{
    const auto text = View(units, nUnits);
    if constexpr (std::is_same_v<Unit, unsigned char>)
        return std::any_of(m_markersUtf8.begin(), m_markersUtf8.end(),
                           [&text](const std::string& marker) { return text.find(marker) != text.npos; });
    else
        return std::any_of(m_markersUtf16.begin(), m_markersUtf16.end(),
                           [&text](const std::u16string& marker) { return text.find(marker) != text.npos; });
}

// A marker that starts in an earlier feed and ends in this one.
template <typename Unit>
bool CLineScanner::MarkerAcrossFeeds(const Unit* units, qint64 nUnits) const
{
    if (m_pending.tail.empty() || m_nMaxMarker == 0)
        return false;
    std::u16string joined = m_pending.tail;
    const qint64 nTake = std::min<qint64>(nUnits, qint64(m_nMaxMarker) - 1);
    joined.append(units, std::find(units, units + nTake, Unit('\n')));
    return ContainsMarker(joined.data(), qint64(joined.size()));
}

template <typename Unit>
void CLineScanner::AppendRawHead(std::u16string& rawHead, const Unit* units, qint64 nUnits) const
{
    const qint64 nRoom = 4 * qint64(HeadUnits()) - qint64(rawHead.size());
    if (nRoom <= 0)
        return;
    const std::size_t nOld = rawHead.size();
    rawHead.resize(nOld + std::size_t(std::min(nRoom, nUnits)));
    std::copy(units, units + (rawHead.size() - nOld), rawHead.begin() + qsizetype(nOld));
}

void CLineScanner::ResolveHeldCr()
{
    if (!m_pending.bCr)
        return;
    // A CR not followed by LF is text like any other control character.
    m_pending.bCr = false;
    m_pending.bCtl = true;
    ++m_pending.nUnits;
    const char16_t cr = u'\r';
    AppendRawHead(m_pending.rawHead, &cr, 1);
}

template <typename Unit>
void CLineScanner::AddToPending(const Unit* units, qint64 nFrom, qint64 nEnd)
{
    SPending& pending = m_pending;
    if (!pending.bActive) {
        pending.bActive = true;
        pending.nStart = ByteOffset(nFrom);
    }
    ResolveHeldCr();
    qint64 nTextEnd = nEnd;
    if (nEnd > nFrom && units[nEnd - 1] == '\r')
        --nTextEnd;  // held back: the LF that may follow decides
    const SUnitStats stats = ScanUnits(units + nFrom, nTextEnd - nFrom);
    pending.nUnits += nTextEnd - nFrom + 3 * stats.nTabs;
    pending.bHigh |= stats.bHigh && m_encoding == EEncoding::Utf8;
    pending.bCtl |= stats.bCtl;
    pending.bHasMarker = pending.bHasMarker || ContainsMarker(units + nFrom, nEnd - nFrom);
    pending.bCr = nTextEnd != nEnd;
    AppendRawHead(pending.rawHead, units + nFrom, nTextEnd - nFrom);

    const std::size_t nKeep = m_nMaxMarker > 0 ? m_nMaxMarker - 1 : 0;
    const qint64 nNew = std::min<qint64>(nEnd - nFrom, qint64(nKeep));
    pending.tail.append(units + nEnd - nNew, units + nEnd);
    if (pending.tail.size() > nKeep)
        pending.tail.erase(0, pending.tail.size() - nKeep);
}

template <typename Unit>
void CLineScanner::EmitLine(const Unit* units, qint64 nFrom, qint64 nLf)
{
    const bool bCrLf = nLf > nFrom && units[nLf - 1] == '\r';
    const Unit* text = units + nFrom;
    const qint64 nText = nLf - nFrom - qint64(bCrLf);
    const SUnitStats stats = ScanUnits(text, nText);
    if (!m_pending.bActive) {
        Hand(WholeLine(text, nText, nText, ByteOffset(nFrom), bCrLf, stats.bHigh, stats.bCtl, stats.nTabs, true));
        return;
    }
    const bool bUtf8 = m_encoding == EEncoding::Utf8;
    SScannedLine line;
    // A CR that ended the previous feed pairs with a LF that comes first.
    const bool bHeldCrEnds = nLf == nFrom && m_pending.bCr;
    line.bCrLf = bCrLf || bHeldCrEnds;
    if (bHeldCrEnds)
        m_pending.bCr = false;
    ResolveHeldCr();
    const bool bHigh = m_pending.bHigh || (stats.bHigh && bUtf8);
    line.nStart = m_pending.nStart;
    line.bPlain = bUtf8 && !bHigh && !m_pending.bCtl && !stats.bCtl;
    const qint64 nUnitsSum = m_pending.nUnits + nText + 3 * stats.nTabs;
    line.nUnits = bHigh || nUnitsSum > INT_MAX ? -1 : int(nUnitsSum);
    AppendRawHead(m_pending.rawHead, text, nText);
    BuildHead(m_pending.rawHead);
    line.bStartsEntry = m_pending.bHasMarker || ContainsMarker(text, nText) || HeadMatchesTemplate();
    line.nBytes = ByteOffset(nLf + 1) - line.nStart;
    m_pending = {};
    Hand(line);
}

// Inlined in the loop over the lines of a feed, where it runs for almost every line.
template <typename Unit>
Q_ALWAYS_INLINE SScannedLine CLineScanner::WholeLine(const Unit* text, qint64 nText, qint64 nReadable, qint64 nStart,
                                                     bool bCrLf, bool bHigh, bool bCtl, qint64 nTabs, bool bMaybeMarker)
{
    // Bytes are fed as UTF-8, the rest as UTF-16 units: known here, the
    // loop over the lines keeps nothing for other encodings.
    constexpr bool bUtf8 = std::is_same_v<Unit, unsigned char>;
    SScannedLine line;
    line.nStart = nStart;
    line.nBytes = (nText + qint64(bCrLf) + 1) * qint64(sizeof(Unit));
    line.bCrLf = bCrLf;
    line.bPlain = bUtf8 && !bHigh && !bCtl;
    if (bUtf8 && Q_UNLIKELY(bHigh)) {
        line.nUnits = Utf8Units(text, nText);
    } else {
        const qint64 nUnitsSum = nText + 3 * nTabs;
        line.nUnits = nUnitsSum > INT_MAX ? -1 : int(nUnitsSum);
    }
    int nHeadFits = nText >= HeadUnits() ? QuickTemplateTest(text, nReadable) : -1;
    if (nHeadFits < 0)
        nHeadFits = TextMatchesTemplate(text, nText);
    // Few lines may hold a marker; whether a line starts an entry is as
    // often yes as no, so no branch waits on it.
    const bool bMarker = Q_UNLIKELY(bMaybeMarker) && ContainsMarker(text, nText);
    line.bStartsEntry = (nHeadFits != 0) | bMarker;
    return line;
}

void CLineScanner::HandCuts()
{
    if (!m_cuts.cuts.empty())
        m_onCuts(m_cuts);
}

template <bool bCutting>
qint64 CLineScanner::EmitWholeLines(const unsigned char* units, qint64 nFrom, qint64 nUnits)
{
    constexpr qint64 kWord = 64;
    constexpr qint64 kBatch = 64;  // words classified at once: 4 KiB, in L1 still
    static const MaskFunction masks = ChooseMasks();
    const int nPrefix = m_markersUtf8.empty() ? -1 : int(m_markerPrefix.size());
    SMarkerStart markerStart;
    markerStart.nBytes = std::max(nPrefix, 0);
    markerStart.c0 = static_cast<unsigned char>(nPrefix > 0 ? m_markerPrefix[0] : 0);
    markerStart.c1 = static_cast<unsigned char>(nPrefix > 1 ? m_markerPrefix[1] : 0);
    SByteMasks batch[kBatch];
    // What the current line has shown so far, over the words it spans.
    quint64 nStray = 0;
    quint64 nMarker = 0;
    qint64 nTabs = 0;
    qint64 nStart = nFrom;
    // A batch's cuts gather here, so that the bulk grows once a batch.
    SLineCuts::SCut batchCuts[kBatch * kWord];
    int nBatchCuts = 0;
    int nMaxUnits = 0;
    const auto keepBatchCuts = [&] {
        m_cuts.cuts.insert(m_cuts.cuts.end(), batchCuts, batchCuts + nBatchCuts);
        m_cuts.nMaxUnits = std::max(m_cuts.nMaxUnits, nMaxUnits);
        nBatchCuts = nMaxUnits = 0;
    };
    if constexpr (bCutting)
        m_cuts.Clear(ByteOffset(nFrom));
    for (qint64 nBase = nFrom; nBase < nUnits;) {
        // The byte after a word is read with it, for markers.
        qint64 nWords = std::min(kBatch, (nUnits - nBase - 1) / kWord);
        if (nWords > 0) {
            masks(units + nBase, nWords, markerStart, batch);
        } else {
            // Spaces pad the last word: neither line ends nor odd bytes.
            unsigned char padded[kWord + 1];
            std::memset(padded, ' ', sizeof padded);
            std::memcpy(padded, units + nBase, std::size_t(nUnits - nBase));
            masks(padded, 1, markerStart, batch);
            nWords = 1;
        }
        for (qint64 w = 0; w < nWords; ++w, nBase += kWord) {
            const SWordMasks m = WordMasks(batch[w], nPrefix);
            quint64 nRest = ~quint64(0);  // the bits after the last line feed seen
            for (quint64 nLfs = m.nLf; nLfs != 0; nLfs &= nLfs - 1) {
                const quint64 nLfBit = nLfs & (~nLfs + 1);
                const quint64 nLine = nRest & (nLfBit - 1);
                const qint64 nLf = nBase + std::countr_zero(nLfs);
                // The masks tell a line of printable ASCII and tabs; its
                // bytes tell any other, a CR LF and one cut between words.
                const quint64 nLineStray = nStray | (m.nStray & nLine);
                bool bCrLf = false;
                SUnitStats stats{false, false, nTabs + CountBits(m.nTab & nLine)};
                stats.bCtl = stats.nTabs != 0;
                if (Q_UNLIKELY(nLineStray != 0)) {
                    bCrLf = nLf > nStart && units[nLf - 1] == '\r';
                    const quint64 nLineEnd = (nLfBit >> 1) & (quint64(0) - quint64(bCrLf));
                    if ((nLineStray & ~nLineEnd) != 0)
                        stats = ScanUnits(units + nStart, nLf - nStart - qint64(bCrLf));
                }
                const qint64 nText = nLf - nStart - qint64(bCrLf);
                const SScannedLine line = WholeLine(units + nStart, nText, nUnits - nStart, ByteOffset(nStart), bCrLf,
                                                    stats.bHigh, stats.bCtl, stats.nTabs,
                                                    (nMarker | (m.nMarker & nLine)) != 0);
                if constexpr (!bCutting) {
                    Hand(line);
                } else if (Q_LIKELY(line.nBytes <= SLineCuts::kMaxBytes)) {
                    batchCuts[nBatchCuts++] = SLineCuts::CutOf(line);
                    nMaxUnits = std::max(nMaxUnits, line.nUnits);
                } else {
                    // Too long for a cut: alone, in its place.
                    keepBatchCuts();
                    HandCuts();
                    Hand(line);
                    m_cuts.Clear(line.nStart + line.nBytes);
                }
                nStart = nLf + 1;
                nRest = ~(nLfBit | (nLfBit - 1));
                nStray = nMarker = 0;
                nTabs = 0;
            }
            nStray |= m.nStray & nRest;
            nMarker |= m.nMarker & nRest;
            nTabs += CountBits(m.nTab & nRest);
        }
        if constexpr (bCutting)
            keepBatchCuts();
    }
    if constexpr (bCutting)
        HandCuts();
    return nStart;
}

// While the first units are ASCII they give the head directly, a tab as
// four spaces: only lines with other units there need the head built.
template <typename Unit>
bool CLineScanner::TextMatchesTemplate(const Unit* text, qint64 nText)
{
    const qint64 nHead = HeadUnits();
    for (qint64 i = 0, nPos = 0; nPos < nHead; ++i) {
        if (i == nText)
            return false;
        const char16_t c = text[i];
        if (c >= 0x80) {
            m_rawHead.clear();
            AppendRawHead(m_rawHead, text, nText);
            BuildHead(m_rawHead);
            return HeadMatchesTemplate();
        }
        const int nWidth = c == u'\t' ? 4 : 1;
        for (const qint64 nEnd = std::min(nPos + nWidth, nHead); nPos < nEnd; ++nPos)
            if (!FitsTemplate(m_strTemplate[nPos].unicode(), nWidth == 1 ? c : u' '))
                return false;
    }
    return true;
}

// Whether the first units match the template, when a quick test can tell:
// units that lie in their ranges match; the first unit outside its range
// that is ASCII from LF up stands for itself in the head and fits no range,
// nor does a TAB (spaces in the head) where the template wants a digit or
// a '-'. Without a branch on the answer: it is as often yes as no.
template <typename Unit>
Q_ALWAYS_INLINE int CLineScanner::QuickTemplateTest(const Unit* text, qint64 nReadable) const
{
#ifdef TARNWELL_SCANNER_SSE2
    if constexpr (std::is_same_v<Unit, unsigned char>) {
        if (nReadable >= 16 && HeadUnits() <= 16) {
            const auto load = [](const unsigned char* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); };
            const __m128i nOver = _mm_subs_epu8(_mm_sub_epi8(load(text), load(m_templateLow.data())),
                                                load(m_templateSpan.data()));
            const unsigned nOutside = ~unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(nOver, _mm_setzero_si128()))) & 0xFFFF;
            // The first unit outside its range; any unit when none is.
            const int nFirst = std::countr_zero(nOutside | 0x8000);
            const unsigned char c = text[nFirst];
            const bool bStrict = m_templateLow[std::size_t(nFirst)] != kAnyLow;
            const bool bFitsNot = c < 0x80 && (c >= 0x0A || bStrict);
            const bool bMatch = nOutside == 0;
            return int(bMatch) - int(!bMatch & !bFitsNot);
        }
    }
#endif
    Q_UNUSED(nReadable);
    bool bOutside = false;
    for (qsizetype i = 0; i < HeadUnits(); ++i)
        bOutside |= char16_t(text[i] - m_templateLow[std::size_t(i)]) > m_templateSpan[std::size_t(i)];
    return bOutside ? -1 : 1;
}

void CLineScanner::BuildHead(const std::u16string& rawHead)
{
    const bool bDecode = m_encoding == EEncoding::Utf8
        && std::any_of(rawHead.begin(), rawHead.end(), [](char16_t c) { return c >= 0x80; });
    if (bDecode) {
        QByteArray bytes(qsizetype(rawHead.size()), Qt::Uninitialized);
        std::copy(rawHead.begin(), rawHead.end(), bytes.begin());
        const QString decoded = TextCodec::Decode(m_encoding, bytes);
        m_head.assign(decoded.utf16(), decoded.utf16() + std::min<qsizetype>(decoded.size(), HeadUnits()));
        return;
    }
    m_head.clear();
    for (char16_t c : rawHead) {
        if (qsizetype(m_head.size()) >= HeadUnits())
            break;
        if (c == u'\t')
            m_head.append(u"    ");
        else
            m_head.push_back(c);
    }
    if (qsizetype(m_head.size()) > HeadUnits())
        m_head.resize(std::size_t(HeadUnits()));
}

bool CLineScanner::HeadMatchesTemplate() const
{
    return MatchesTemplate(QStringView(m_head.data(), qsizetype(m_head.size())), m_strTemplate);
}

bool CLineScanner::MatchesTemplate(QStringView text, QStringView entryTemplate)
{
    if (text.size() < entryTemplate.size())
        return false;
    for (qsizetype i = 0; i < entryTemplate.size(); ++i)
        if (!FitsTemplate(entryTemplate[i].unicode(), text[i].unicode()))
            return false;
    return true;
}
