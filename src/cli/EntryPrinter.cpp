// SPDX-License-Identifier: MIT
#include "cli/EntryPrinter.h"

#include "cli/LinePrinter.h"
#include "logstore/FollowedFile.h"
#include "logstore/LogStore.h"
#include "logstore/TextPieces.h"

#include <algorithm>

namespace {

// Lines longer than this are read and printed a piece at a time.
constexpr qint64 kBlockBytes = CTextPieces::kPieceBytes;

} // namespace

CEntryPrinter::CEntryPrinter(const CFollowedFile& file, const CLineScanner& scanner, CLinePrinter& lines,
                             const QString& strFilter, int nPos)
    : m_file(file)
    , m_scanner(scanner)
    , m_lines(lines)
    , m_nPos(nPos)
{
    if (!strFilter.isEmpty())
        m_pNeedle = std::make_unique<CNeedle>(strFilter);
    // PrintAgain feeds m_again, and each line it cuts comes back here. m_nAgainLine must hold the
    // number of the first of them before the feed, and m_againHeld the bytes being cut.
    m_again.SetLineHandler([this](const SScannedLine& line) { PrintLine(m_nAgainLine++, line, m_againHeld); });
}

void CEntryPrinter::BeginFile()
{
    m_nLines = 0;
    m_bGrouping = true;
    m_bLimitReached = false;
    m_entry = {};
    m_reader.Clear();
}

void CEntryPrinter::SetBlock(qint64 nOffset, QByteArrayView bytes)
{
    m_held = {nOffset, bytes};
    // With both at kNoKey, a real offset lies before m_nKeyFrom, so the next NextKeyAt searches
    // the new block instead of answering from the old one.
    m_nKeyFrom = m_nKeyAt = kNoKey;
}

// Until a line of the entry under way qualifies, only the entry's start is remembered. The
// qualifying line first has the earlier ones printed again, then is printed itself, and the lines
// after it are no longer tested.
void CEntryPrinter::Take(const SScannedLine& line)
{
    // Tested before counting: with a limit of 3, the fourth line sets the flag and LineCount stays
    // 3.
    if (m_nLines >= m_nMaxLines) {
        m_bLimitReached = true;
        return;
    }
    const int nLine = m_nLines++;
    const bool bFirst = CLogStore::FirstOfEntry(line.bStartsEntry, nLine == 0, m_bGrouping);
    if (bFirst)
        m_entry = {{line.nStart, nLine}, false};
    if (!m_entry.bKept) {
        if (!Qualifies(line, bFirst))
            return;
        // A continuation line brings its entry from its first line.
        PrintAgain(m_entry.start.nOffset, line.nStart, m_entry.start.nLine);
        m_entry.bKept = true;
    }
    PrintLine(nLine, line, m_held);
}

void CEntryPrinter::Skip(qint64 nLines, const std::optional<SEntryStart>& lastStart)
{
    // The sum is 64-bit, so it cannot overflow here; once it is within the limit, the count fits
    // the int it is cast to below.
    if (m_nLines + nLines > m_nMaxLines) {
        m_bLimitReached = true;
        return;
    }
    m_nLines += int(nLines);
    if (lastStart)
        m_entry = {*lastStart, false};
}

qint64 CEntryPrinter::EarliestNeeded() const
{
    // The scanner's offset is past the bytes of a line still without its end, so those are taken
    // off. With an entry at 100 and the line under way at 250, the answer is 100 while the entry
    // may yet be kept, and 250 once it is.
    const qint64 nLineStart = m_scanner.Offset() - m_scanner.PendingBytes();
    return m_entry.bKept ? nLineStart : std::min(m_entry.start.nOffset, nLineStart);
}

bool CEntryPrinter::CanSkip() const
{
    return m_pNeedle && m_pNeedle->HasKey() && m_scanner.Encoding() == EEncoding::Utf8;
}

qint64 CEntryPrinter::NextKeyAt(qint64 nFrom)
{
    // The last search still tells while nFrom lies between its start and its hit.
    if (nFrom < m_nKeyFrom || nFrom > m_nKeyAt) {
        const qsizetype nHit = m_pNeedle->FindKey(m_held.bytes.data() + (nFrom - m_held.nOffset), m_held.End() - nFrom);
        m_nKeyFrom = nFrom;
        m_nKeyAt = nHit < 0 ? kNoKey : nFrom + nHit;
    }
    return m_nKeyAt;
}

bool CEntryPrinter::GoesOn() const
{
    return !m_bLimitReached && m_lines.CanPrint();
}

// As CLineMatcher decides, from the bytes at hand.
bool CEntryPrinter::Qualifies(const SScannedLine& line, bool bFirst)
{
    if (!m_pNeedle)
        return true;
    // With a column given, only the first line of an entry can qualify.
    if (m_nPos >= 0 && !bFirst)
        return false;
    const EEncoding encoding = m_scanner.Encoding();
    const qint64 nText = line.nBytes - TextCodec::LineEndBytes(line.bCrLf, encoding);
    if (line.nBytes > kBlockBytes)
        return m_pNeedle->LongTextMatches(*m_file.File(), line.nStart, nText, encoding, m_nPos, m_longBuffer,
                                          [this] { return !m_lines.CanPrint(); });
    const quint8 nFlags = (bFirst ? CLineIndex::FirstOfEntry : 0) | (line.bCrLf ? CLineIndex::CrLf : 0)
        | (line.bPlain ? CLineIndex::Plain : 0);
    const bool bHeld = m_held.Holds(line.nStart, line.nBytes);
    if (bHeld && encoding == EEncoding::Utf8 && m_pNeedle->HasKey()) {
        // The key must lie whole in the text: for a line at 100 with 20 bytes of text and a key of
        // 5, the last possible hit is 115. A later one reaches into the line end or belongs to
        // another line.
        if (NextKeyAt(line.nStart) > line.nStart + nText - m_pNeedle->KeyBytes())
            return false;
        if (m_pNeedle->KeyHitDecides(m_nPos))
            return true;
    }
    const QByteArrayView text = LineBytes(line, nText, m_held);
    // A file cut shorter meanwhile is found reset at the next read.
    return !text.isEmpty() && m_pNeedle->TextMatches(text, encoding, nFlags, m_nPos);
}

void CEntryPrinter::PrintAgain(qint64 nFrom, qint64 nTo, int nFirst)
{
    if (nFrom >= nTo)
        return;
    const EEncoding encoding = m_scanner.Encoding();
    m_again.ResumeAt(nFrom, encoding);
    m_nAgainLine = nFirst;
    // An entry that began in this block is cut from memory; one that began earlier is read from
    // the file block by block.
    if (m_held.Holds(nFrom, nTo - nFrom)) {
        m_againHeld = m_held;
        m_again.Feed(m_held.At(nFrom, nTo - nFrom).data(), nTo - nFrom);
        return;
    }
    if (m_againBuffer.size() != kBlockBytes)
        m_againBuffer.resize(kBlockBytes);
    for (qint64 nOffset = nFrom; nOffset < nTo && m_lines.CanPrint();) {
        const qint64 nRead = m_file.File()->ReadAt(nOffset, m_againBuffer.data(), std::min(kBlockBytes, nTo - nOffset));
        // Set before the feed, since the line handler looks there for the bytes. A failed read
        // counts as no bytes.
        m_againHeld = {nOffset, QByteArrayView(m_againBuffer.constData(), std::max<qint64>(nRead, 0))};
        const qint64 nUsed = nRead > 0 ? m_again.Feed(m_againBuffer.constData(), nRead) : 0;
        if (nUsed == 0)
            return;
        // Moves on only by what the scanner used, so bytes it left are read again at the head of
        // the next block.
        nOffset += nUsed;
    }
}

void CEntryPrinter::PrintLine(int nLine, const SScannedLine& line, const SHeldBytes& held)
{
    if (!m_lines.CanPrint())
        return;
    const EEncoding encoding = m_scanner.Encoding();
    if (line.nBytes > kBlockBytes) {
        m_lines.PrintLong(*m_file.File(), nLine, line.nStart, line.nBytes, line.bCrLf, encoding);
        return;
    }
    const QByteArrayView bytes = LineBytes(line, line.nBytes, held);
    // Bytes the file no longer holds leave their line unprinted.
    if (!bytes.isEmpty())
        m_lines.Print(nLine, bytes, line.bPlain, line.bCrLf, encoding);
}

QByteArrayView CEntryPrinter::LineBytes(const SScannedLine& line, qint64 nBytes, const SHeldBytes& held)
{
    if (held.Holds(line.nStart, nBytes))
        return held.At(line.nStart, nBytes);
    return m_reader.Read(*m_file.File(), line.nStart, nBytes);
}
