// SPDX-License-Identifier: MIT
#include "cli/BlockSkimmer.h"

#include "cli/LineFeeds.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace {

// A stretch shorter than this is cut rather than jumped over: jumping has
// its own cost, and the lines there may well be wanted soon.
constexpr qint64 kMinJump = 4 << 10;
// Where the key is dense, each cut reaches twice as far as the one before,
// up to this: fewer, larger feeds, which two threads share.
constexpr qint64 kMaxCutAhead = 1 << 20;
// The last lines of a stretch are cut this far back first, then four times
// as far each time that finds no first line of an entry.
constexpr qint64 kFirstProbe = 512;

// The last line feed of [p, p + n), searched from the end; null when none.
const char* FindLastLf(const char* p, qint64 n)
{
    const auto it = std::find(std::make_reverse_iterator(p + n), std::make_reverse_iterator(p), '\n');
    return it.base() == p ? nullptr : it.base() - 1;
}

} // namespace

CBlockSkimmer::CBlockSkimmer(CLineScanner& scanner, const SEntryRule& rule, CEntryPrinter& entries)
    : m_scanner(scanner)
    , m_rule(rule)
    , m_entries(entries)
    , m_cutter([&entries](const SScannedLine& line) { entries.Take(line); })
{
    m_probe.SetLineHandler([this](const SScannedLine& line) {
        if (line.bStartsEntry)
            m_nProbedStart = line.nStart;
    });
}

void CBlockSkimmer::BeginFile()
{
    const QStringList markers = {m_rule.strSessionOpen, m_rule.strSessionClose};
    m_probe.SetPatterns(m_rule.strEntryTemplate, markers);
    m_cutter.SetPatterns(m_rule.strEntryTemplate, markers);
    m_nCutAhead = kMinJump;
}

qint64 CBlockSkimmer::Feed(const char* data, qint64 nBytes)
{
    const qint64 nUsed = CutBlock(data, nBytes);
    KeepCut(data, nUsed);
    return nUsed;
}

// Offsets below are from the block's start. The line under way at its start
// and the one cut by its end are cut whole; in between, each stretch up to
// the line of the next occurrence of the key is jumped over when it is long
// enough, and the lines from there on are cut up to a little past it, or
// further where the key is dense.
qint64 CBlockSkimmer::CutBlock(const char* data, qint64 nBytes)
{
    CLineScanner& scanner = m_scanner;
    m_data = data;
    m_nOffset = scanner.Offset();
    m_nBlockBytes = nBytes;
    m_entries.SetBlock(m_nOffset, QByteArrayView(data, nBytes));
    // The first block decides the encoding and the entry grouping: cut whole.
    const auto* pFirstLf = static_cast<const char*>(std::memchr(data, '\n', std::size_t(nBytes)));
    if (m_nOffset == 0 || scanner.Encoding() != EEncoding::Utf8 || !pFirstLf)
        return scanner.Feed(data, nBytes);
    const qint64 nLast = FindLastLf(data, nBytes) - data + 1;
    const auto lineEnd = [data, nLast](qint64 nFrom) -> qint64 {
        if (nFrom >= nLast)
            return nLast;
        return static_cast<const char*>(std::memchr(data + nFrom, '\n', std::size_t(nLast - nFrom))) - data + 1;
    };
    qint64 nPos = pFirstLf - data + 1;
    FeedFirstLine(data, nPos);
    const bool bSkim = m_entries.CanSkip();
    while (nPos < nLast && m_entries.GoesOn()) {
        const qint64 nHit = bSkim ? std::min(m_entries.NextKeyAt(m_nOffset + nPos) - m_nOffset, nLast) : nLast;
        if (bSkim && !m_entries.Printing() && nHit - nPos >= kMinJump) {
            const char* pLf = FindLastLf(data + nPos, nHit - nPos);
            const qint64 nLineStart = pLf ? pLf - data + 1 : nPos;
            Jump(nPos, nLineStart);
            nPos = nLineStart;
            m_nCutAhead = kMinJump;
        } else {
            m_nCutAhead = std::min(2 * m_nCutAhead, kMaxCutAhead);
        }
        const qint64 nCut = lineEnd(std::max(nHit, nPos + m_nCutAhead));
        m_cutter.Cut(scanner, data + nPos, nCut - nPos);
        nPos = nCut;
    }
    if (nPos == nLast)
        scanner.Feed(data + nLast, nBytes - nLast);
    return scanner.Offset() - m_nOffset;
}

// The start of the line cut by the block's end, kept for the next block.
void CBlockSkimmer::KeepCut(const char* data, qint64 nBytes)
{
    // Not when the block ended no line: such a line is read as a long one.
    const qint64 nPending = m_scanner.PendingBytes();
    m_cut.resize(nPending < nBytes ? nPending : 0);
    std::memcpy(m_cut.data(), data + nBytes - m_cut.size(), std::size_t(m_cut.size()));
}

// The block's first line, joined to its start that the block before kept
// when it is all the scanner holds of it: the line is then held whole, not
// read again from the file.
void CBlockSkimmer::FeedFirstLine(const char* data, qint64 nBytes)
{
    const bool bJoin = !m_cut.isEmpty() && m_cut.size() == m_scanner.PendingBytes();
    if (bJoin) {
        m_joined.resize(0);
        m_joined.append(m_cut).append(data, nBytes);
        m_entries.SetBlock(m_nOffset - m_cut.size(), m_joined);
    }
    m_scanner.Feed(data, nBytes);
    if (bJoin)
        m_entries.SetBlock(m_nOffset, QByteArrayView(data, m_nBlockBytes));
}

void CBlockSkimmer::Jump(qint64 nFrom, qint64 nTo)
{
    if (nTo <= nFrom)
        return;
    const qint64 nLines = LineFeeds::Count(QByteArrayView(m_data + nFrom, nTo - nFrom), EEncoding::Utf8);
    // Without grouping each line is its own entry: the next one cut starts one.
    const std::optional<CEntryPrinter::SEntryStart> lastStart =
        m_entries.Grouping() ? LastEntryStart(nFrom, nTo, m_entries.LineCount()) : std::nullopt;
    m_entries.Skip(nLines, lastStart);
    m_scanner.ResumeAt(m_nOffset + nTo, EEncoding::Utf8);
}

// Each window ends where the one before started, at a line start.
std::optional<CEntryPrinter::SEntryStart> CBlockSkimmer::LastEntryStart(qint64 nFrom, qint64 nTo, int nFirstLine)
{
    for (qint64 nEnd = nTo, nWindow = kFirstProbe; nEnd > nFrom; nWindow *= 4) {
        qint64 nStart = std::max(nFrom, nEnd - nWindow);
        if (nStart > nFrom)
            nStart = static_cast<const char*>(std::memchr(m_data + nStart - 1, '\n', std::size_t(nEnd - nStart + 1)))
                - m_data + 1;
        if (nStart == nEnd)
            continue;  // no line starts in the window: a wider one
        m_nProbedStart = -1;
        m_probe.ResumeAt(m_nOffset + nStart, EEncoding::Utf8);
        m_probe.Feed(m_data + nStart, nEnd - nStart);
        if (m_nProbedStart >= 0) {
            const qint64 nBefore = LineFeeds::Count(QByteArrayView(m_data + nFrom, m_nProbedStart - m_nOffset - nFrom),
                                                    EEncoding::Utf8);
            return CEntryPrinter::SEntryStart{m_nProbedStart, nFirstLine + int(nBefore)};
        }
        nEnd = nStart;
    }
    return std::nullopt;
}
