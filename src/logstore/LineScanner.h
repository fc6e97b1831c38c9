// SPDX-License-Identifier: MIT
#pragma once

#include "logstore/TextCodec.h"

#include <QStringList>
#include <QStringView>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

// What the scanner knows of one complete line when it hands it over.
struct SScannedLine
{
    qint64 nStart = 0;         // file offset of its first byte
    qint64 nBytes = 0;         // bytes including the line end
    bool bCrLf = false;        // ends with CR LF
    bool bPlain = false;       // UTF-8 and every byte printable ASCII
    bool bStartsEntry = false; // its text has the entry template or a marker
    int nUnits = -1;           // UTF-16 length of its text, -1 when it must be decoded to tell
};

// Whole lines one after another, in four bytes each: how a scanner hands
// over the lines of a feed in bulk. A line's length in text units counts
// only towards the longest.
struct SLineCuts
{
    struct SCut
    {
        quint32 nBytes : 28;
        quint32 bCrLf : 1;
        quint32 bPlain : 1;
        quint32 bStartsEntry : 1;
        quint32 bUnitsUnknown : 1;  // only decoding can tell its length
    };
    static constexpr qint64 kMaxBytes = (1 << 28) - 1;

    qint64 nFrom = 0;   // where the first line starts
    int nMaxUnits = 0;  // the longest of the lines that tell their length
    std::vector<SCut> cuts;

    void Clear(qint64 nStart)
    {
        nFrom = nStart;
        nMaxUnits = 0;
        cuts.clear();
    }
    // A line of at most kMaxBytes.
    static SCut CutOf(const SScannedLine& line)
    {
        return {quint32(line.nBytes), line.bCrLf, line.bPlain, line.bStartsEntry, line.nUnits < 0};
    }
    // A line of at most kMaxBytes that follows the others.
    void Add(const SScannedLine& line)
    {
        cuts.push_back(CutOf(line));
        nMaxUnits = std::max(nMaxUnits, line.nUnits);
    }
    void Append(const SLineCuts& more)
    {
        cuts.insert(cuts.end(), more.cuts.begin(), more.cuts.end());
        nMaxUnits = std::max(nMaxUnits, more.nMaxUnits);
    }

    // Hands each line to take, as the scanner gave it but for its length
    // in text units: 0 when nMaxUnits counts it, else -1.
    template <typename Take>
    void ForEachLine(const Take& take) const
    {
        SScannedLine line;
        line.nStart = nFrom;
        for (const SCut& cut : cuts) {
            line.nBytes = cut.nBytes;
            line.bCrLf = cut.bCrLf;
            line.bPlain = cut.bPlain;
            line.bStartsEntry = cut.bStartsEntry;
            line.nUnits = cut.bUnitsUnknown ? -1 : 0;
            take(line);
            line.nStart += line.nBytes;
        }
    }
};

// Cuts the bytes of a file into lines, in one pass over each block, however
// the bytes are split between feeds: a line, a CR LF pair, a UTF-8
// sequence or a marker cut by a read comes out as if it had arrived whole.
// It holds no text, only what the entry rule and the index need.
class CLineScanner
{
public:
    using LineHandler = std::function<void(const SScannedLine&)>;
    using CutsHandler = std::function<void(const SLineCuts&)>;

    void SetLineHandler(LineHandler handler) { m_onLine = std::move(handler); }
    // With one set, the lines that lie whole in a UTF-8 feed come to it in
    // bulk, in their place among those the line handler gets: one call a
    // feed rather than one a line, and a store that takes them in a loop.
    void SetCutsHandler(CutsHandler handler) { m_onCuts = std::move(handler); }
    void SetPatterns(const QString& strEntryTemplate, const QStringList& markers);

    // Starts over at the beginning of a file.
    void Reset();
    // Goes on from nOffset, the start of a line of a file in encoding,
    // whatever was fed before: the lines in between are not cut.
    void ResumeAt(qint64 nOffset, EEncoding encoding);

    // Feeds the bytes that follow Offset(); returns how many were consumed
    // (bytes that cannot be interpreted yet, such as half a UTF-16 unit or
    // part of a byte-order mark, are left for the next feed).
    qint64 Feed(const char* data, qint64 nBytes);

    qint64 Offset() const { return m_nOffset; }
    // Whether the first bytes told whether there is a byte-order mark: not
    // yet while they could still start one.
    bool BomDecided() const { return m_bBomChecked; }
    qint64 PendingBytes() const { return m_pending.bActive ? m_nOffset - m_pending.nStart : 0; }
    EEncoding Encoding() const { return m_encoding; }

    // Whether the start of a line's text has the form of the template: a
    // digit for each 'X', a '-' for each '-', anything for other characters.
    static bool MatchesTemplate(QStringView text, QStringView entryTemplate);

private:
    struct SPending
    {
        bool bActive = false;
        qint64 nStart = 0;
        qint64 nUnits = 0;       // text units so far, tabs expanded
        bool bHigh = false;      // saw a byte that only decoding can measure
        bool bCtl = false;       // saw a control character
        bool bHasMarker = false;
        bool bCr = false;        // its last unit so far is a CR, held back
        std::u16string rawHead;  // first raw units, for the template
        std::u16string tail;     // last raw units, for markers cut by a feed
    };

    template <typename Unit>
    void FeedUnits(const Unit* units, qint64 nUnits);
    template <typename Unit>
    bool ContainsMarker(const Unit* units, qint64 nUnits) const;
    template <typename Unit>
    bool MarkerAcrossFeeds(const Unit* units, qint64 nUnits) const;
    template <typename Unit>
    void AddToPending(const Unit* units, qint64 nFrom, qint64 nEnd);
    template <typename Unit>
    void EmitLine(const Unit* units, qint64 nFrom, qint64 nLf);
    // What the line handler gets of a line that lies whole in the current feed.
    template <typename Unit>
    SScannedLine WholeLine(const Unit* text, qint64 nText, qint64 nReadable, qint64 nStart, bool bCrLf,
                           bool bHigh, bool bCtl, qint64 nTabs, bool bMaybeMarker);
    void Hand(const SScannedLine& line)
    {
        if (m_onLine)
            m_onLine(line);
    }
    void HandCuts();
    // Emits every line ending in units[nFrom, nUnits) in one pass over the
    // bytes, in bulk when bCutting; returns the offset just past the last
    // line feed.
    template <bool bCutting>
    qint64 EmitWholeLines(const unsigned char* units, qint64 nFrom, qint64 nUnits);
    template <typename Unit>
    bool TextMatchesTemplate(const Unit* text, qint64 nText);
    // A quick test that tells most heads, for a text at least as long as
    // the template: 1 when the head fits, 0 when not, -1 when only building
    // the head can tell. nReadable: units that may be read from text, beyond
    // its end too.
    template <typename Unit>
    int QuickTemplateTest(const Unit* text, qint64 nReadable) const;
    template <typename Unit>
    void AppendRawHead(std::u16string& rawHead, const Unit* units, qint64 nUnits) const;

    qint64 ByteOffset(qint64 nUnit) const { return m_nOffset + nUnit * m_nUnitBytes; }
    void ResolveHeldCr();
    // Sets m_head from the first raw units of a line's text.
    void BuildHead(const std::u16string& rawHead);
    bool HeadMatchesTemplate() const;
    int HeadUnits() const { return int(m_strTemplate.size()); }

    LineHandler m_onLine;
    CutsHandler m_onCuts;
    SLineCuts m_cuts;  // the bulk being cut
    QString m_strTemplate;
    // Per template unit, the least unit that surely fits it and how far
    // above it fitting units go; padded to 16 units that anything fits.
    // kAnyLow starts the range of a unit that is neither 'X' nor '-'.
    static constexpr unsigned char kAnyLow = 0x0A;
    std::vector<unsigned char> m_templateLow = std::vector<unsigned char>(16, 0);
    std::vector<unsigned char> m_templateSpan = std::vector<unsigned char>(16, 0xFF);
    std::vector<std::string> m_markersUtf8;
    std::vector<std::u16string> m_markersUtf16;
    std::size_t m_nMaxMarker = 0;
    std::string m_markerPrefix;  // the first bytes (at most two) all markers share

    EEncoding m_encoding = EEncoding::Utf8;
    int m_nUnitBytes = 1;
    bool m_bBomChecked = false;
    qint64 m_nOffset = 0;
    SPending m_pending;

    std::vector<char16_t> m_wide;  // the current feed as UTF-16 units
    std::u16string m_rawHead;
    std::u16string m_head;
};
