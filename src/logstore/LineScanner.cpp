#include "logstore/LineScanner.h"

#include <algorithm>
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

// Written without early exit so that the compiler can vectorise it: this
// loop sees every byte of the file.
template <typename Unit>
SUnitStats ScanUnits(const Unit* units, qint64 nUnits)
{
    unsigned nHigh = 0;
    unsigned nCtl = 0;
    qint64 nTabs = 0;
    for (qint64 i = 0; i < nUnits; ++i) {
        const unsigned c = units[i];
        nHigh |= c >= 0x80;
        nCtl |= (c < 0x20) | (c == 0x7F);
        nTabs += c == '\t';
    }
    return {nHigh != 0, nCtl != 0, nTabs};
}

const unsigned char* FindLf(const unsigned char* from, const unsigned char* to)
{
    const void* lf = std::memchr(from, '\n', std::size_t(to - from));
    return lf ? static_cast<const unsigned char*>(lf) : to;
}

const char16_t* FindLf(const char16_t* from, const char16_t* to)
{
    return std::find(from, to, u'\n');
}

} // namespace

void CLineScanner::SetPatterns(const QStringList& markers, int nHeadUnits)
{
    m_markersUtf8.clear();
    m_markersUtf16.clear();
    m_nMaxMarker = 0;
    for (const QString& marker : markers) {
        if (marker.isEmpty())
            continue;
        const QByteArray utf8 = marker.toUtf8();
        m_markersUtf8.emplace_back(utf8.begin(), utf8.end());
        m_markersUtf16.emplace_back(marker.utf16(), marker.utf16() + marker.size());
        m_nMaxMarker = std::max(m_nMaxMarker, std::size_t(utf8.size()));
    }
    m_nHeadUnits = nHeadUnits;
}

void CLineScanner::Reset()
{
    m_encoding = EEncoding::Utf8;
    m_nUnitBytes = 1;
    m_bBomChecked = false;
    m_nOffset = 0;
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
    FindMarkers(units, nUnits);
    if (m_pending.bActive && !m_pending.bHasMarker && MarkerAcrossFeeds(units, nUnits))
        m_pending.bHasMarker = true;

    std::size_t nHit = 0;
    qint64 nPos = 0;
    while (nPos < nUnits) {
        const qint64 nLf = FindLf(units + nPos, units + nUnits) - units;
        while (nHit < m_markerHits.size() && m_markerHits[nHit] < nPos)
            ++nHit;
        const bool bHit = nHit < m_markerHits.size() && m_markerHits[nHit] < nLf;
        if (nLf == nUnits) {
            AddToPending(units, nPos, nUnits, bHit);
            break;
        }
        EmitLine(units, nPos, nLf, bHit);
        nPos = nLf + 1;
    }
}

template <>
const std::vector<std::vector<unsigned char>>& CLineScanner::Markers<unsigned char>() const
{
    return m_markersUtf8;
}

template <>
const std::vector<std::vector<char16_t>>& CLineScanner::Markers<char16_t>() const
{
    return m_markersUtf16;
}

// One search of the whole block per marker, rather than one per line.
template <typename Unit>
void CLineScanner::FindMarkers(const Unit* units, qint64 nUnits)
{
    m_markerHits.clear();
    for (const auto& marker : Markers<Unit>()) {
        const std::boyer_moore_horspool_searcher searcher(marker.begin(), marker.end());
        const Unit* end = units + nUnits;
        for (const Unit* from = units;;) {
            const Unit* hit = std::search(from, end, searcher);
            if (hit == end)
                break;
            m_markerHits.push_back(hit - units);
            from = hit + 1;
        }
    }
    std::sort(m_markerHits.begin(), m_markerHits.end());
}

// A marker that starts in an earlier feed and ends in this one.
template <typename Unit>
bool CLineScanner::MarkerAcrossFeeds(const Unit* units, qint64 nUnits) const
{
    if (m_pending.tail.empty() || m_nMaxMarker == 0)
        return false;
    std::u16string joined = m_pending.tail;
    const qint64 nTake = std::min<qint64>(nUnits, qint64(m_nMaxMarker) - 1);
    const Unit* end = std::find(units, units + nTake, Unit('\n'));
    joined.append(units, end);
    for (const auto& marker : Markers<Unit>()) {
        const std::u16string wide(marker.begin(), marker.end());
        if (joined.find(wide) != std::u16string::npos)
            return true;
    }
    return false;
}

template <typename Unit>
void CLineScanner::AppendRawHead(std::u16string& rawHead, const Unit* units, qint64 nUnits) const
{
    const qint64 nRoom = 4 * qint64(m_nHeadUnits) - qint64(rawHead.size());
    if (nRoom > 0)
        rawHead.append(units, units + std::min(nRoom, nUnits));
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
void CLineScanner::AddToPending(const Unit* units, qint64 nFrom, qint64 nEnd, bool bHit)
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
    pending.bHasMarker |= bHit;
    pending.bCr = nTextEnd != nEnd;
    AppendRawHead(pending.rawHead, units + nFrom, nTextEnd - nFrom);

    const std::size_t nKeep = m_nMaxMarker > 0 ? m_nMaxMarker - 1 : 0;
    const qint64 nNew = std::min<qint64>(nEnd - nFrom, qint64(nKeep));
    pending.tail.append(units + nEnd - nNew, units + nEnd);
    if (pending.tail.size() > nKeep)
        pending.tail.erase(0, pending.tail.size() - nKeep);
}

template <typename Unit>
void CLineScanner::EmitLine(const Unit* units, qint64 nFrom, qint64 nLf, bool bHit)
{
    const bool bUtf8 = m_encoding == EEncoding::Utf8;
    bool bCrLf = false;
    qint64 nTextEnd = nLf;
    if (nLf > nFrom && units[nLf - 1] == '\r') {
        bCrLf = true;
        --nTextEnd;
    } else if (nLf == nFrom && m_pending.bCr) {
        bCrLf = true;
        m_pending.bCr = false;
    }
    const Unit* text = units + nFrom;
    const qint64 nText = nTextEnd - nFrom;
    const SUnitStats stats = ScanUnits(text, nText);

    SScannedLine line;
    line.bCrLf = bCrLf;
    if (m_pending.bActive) {
        ResolveHeldCr();
        const bool bHigh = m_pending.bHigh || (stats.bHigh && bUtf8);
        line.nStart = m_pending.nStart;
        line.bPlain = bUtf8 && !bHigh && !m_pending.bCtl && !stats.bCtl;
        line.bHasMarker = m_pending.bHasMarker || bHit;
        const qint64 nUnitsSum = m_pending.nUnits + nText + 3 * stats.nTabs;
        line.nUnits = bHigh || nUnitsSum > INT_MAX ? -1 : int(nUnitsSum);
        AppendRawHead(m_pending.rawHead, text, nText);
        BuildHead(m_pending.rawHead);
    } else {
        line.nStart = ByteOffset(nFrom);
        line.bPlain = bUtf8 && !stats.bHigh && !stats.bCtl;
        line.bHasMarker = bHit;
        if (bUtf8 && stats.bHigh) {
            line.nUnits = int(TextCodec::Decode(m_encoding,
                QByteArrayView(reinterpret_cast<const char*>(text), nText)).size());
        } else {
            const qint64 nUnitsSum = nText + 3 * stats.nTabs;
            line.nUnits = nUnitsSum > INT_MAX ? -1 : int(nUnitsSum);
        }
        if (line.bPlain) {
            m_head.assign(text, text + std::min<qint64>(nText, m_nHeadUnits));
        } else {
            m_rawHead.clear();
            AppendRawHead(m_rawHead, text, nText);
            BuildHead(m_rawHead);
        }
    }
    line.nBytes = ByteOffset(nLf + 1) - line.nStart;
    line.head = QStringView(m_head.data(), qsizetype(m_head.size()));
    m_pending = {};
    if (m_onLine)
        m_onLine(line);
}

void CLineScanner::BuildHead(const std::u16string& rawHead)
{
    const bool bDecode = m_encoding == EEncoding::Utf8
        && std::any_of(rawHead.begin(), rawHead.end(), [](char16_t c) { return c >= 0x80; });
    if (bDecode) {
        QByteArray bytes(qsizetype(rawHead.size()), Qt::Uninitialized);
        std::copy(rawHead.begin(), rawHead.end(), bytes.begin());
        const QString decoded = TextCodec::Decode(m_encoding, bytes);
        m_head.assign(decoded.utf16(), decoded.utf16() + std::min<qsizetype>(decoded.size(), m_nHeadUnits));
        return;
    }
    m_head.clear();
    for (char16_t c : rawHead) {
        if (qsizetype(m_head.size()) >= m_nHeadUnits)
            break;
        if (c == u'\t')
            m_head.append(u"    ");
        else
            m_head.push_back(c);
    }
    if (qsizetype(m_head.size()) > m_nHeadUnits)
        m_head.resize(std::size_t(m_nHeadUnits));
}
