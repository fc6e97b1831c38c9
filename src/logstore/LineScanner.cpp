#include "logstore/LineScanner.h"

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

// Every byte of the file goes through here, eight bytes at a time.
SUnitStats ScanUnits(const unsigned char* units, qint64 nUnits)
{
    constexpr quint64 kOnes = 0x0101010101010101ULL;
    constexpr quint64 kHighBits = 0x8080808080808080ULL;
    constexpr quint64 kLowBits = 0x7F7F7F7F7F7F7F7FULL;
    const qint64 nWhole = nUnits & ~qint64(7);
    // The last bytes are padded with spaces, neither control nor high.
    quint64 nLast = 0x20 * kOnes;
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
        nCtl |= (w - 0x20 * kOnes) & ~w;   // a byte below 0x20
        const quint64 nDel = w ^ (0x7F * kOnes);
        nCtl |= (nDel - kOnes) & ~nDel;    // a DEL byte
    }
    SUnitStats stats{(nAll & kHighBits) != 0, (nCtl & kHighBits) != 0, 0};
    if (!stats.bCtl)
        return stats;
    for (qint64 i = 0; i <= nWhole; i += 8) {
        const quint64 nTab = word(i) ^ (0x09 * kOnes);
        // Exactly the zero bytes of nTab have their high bit set here.
        stats.nTabs += std::popcount(~(((nTab & kLowBits) + kLowBits) | nTab | kLowBits));
    }
    return stats;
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
    if (m_pending.bActive && !m_pending.bHasMarker && MarkerAcrossFeeds(units, nUnits))
        m_pending.bHasMarker = true;
    for (qint64 nPos = 0; nPos < nUnits;) {
        const qint64 nLf = FindLf(units + nPos, units + nUnits) - units;
        if (nLf == nUnits) {
            AddToPending(units, nPos, nUnits);
            break;
        }
        EmitLine(units, nPos, nLf);
        nPos = nLf + 1;
    }
}

template <typename Unit>
bool CLineScanner::ContainsMarker(const Unit* units, qint64 nUnits) const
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
        const qint64 nUnitsSum = m_pending.nUnits + nText + 3 * stats.nTabs;
        line.nUnits = bHigh || nUnitsSum > INT_MAX ? -1 : int(nUnitsSum);
        AppendRawHead(m_pending.rawHead, text, nText);
        BuildHead(m_pending.rawHead);
        line.bStartsEntry = m_pending.bHasMarker || ContainsMarker(text, nText) || HeadMatchesTemplate();
    } else {
        line.nStart = ByteOffset(nFrom);
        line.bPlain = bUtf8 && !stats.bHigh && !stats.bCtl;
        if (bUtf8 && stats.bHigh) {
            line.nUnits = int(TextCodec::Decode(m_encoding,
                QByteArrayView(reinterpret_cast<const char*>(text), nText)).size());
        } else {
            const qint64 nUnitsSum = nText + 3 * stats.nTabs;
            line.nUnits = nUnitsSum > INT_MAX ? -1 : int(nUnitsSum);
        }
        if (line.bPlain) {
            m_head.resize(std::size_t(std::min<qint64>(nText, HeadUnits())));
            std::copy_n(text, m_head.size(), m_head.begin());
        } else {
            m_rawHead.clear();
            AppendRawHead(m_rawHead, text, nText);
            BuildHead(m_rawHead);
        }
        // Most first lines have the template: the marker search is the slow test.
        line.bStartsEntry = HeadMatchesTemplate() || ContainsMarker(text, nText);
    }
    line.nBytes = ByteOffset(nLf + 1) - line.nStart;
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
    for (qsizetype i = 0; i < entryTemplate.size(); ++i) {
        const QChar t = entryTemplate[i];
        const QChar c = text[i];
        if (t == u'X' && (c < u'0' || c > u'9'))
            return false;
        if (t == u'-' && c != u'-')
            return false;
    }
    return true;
}
