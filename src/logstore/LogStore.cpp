// SPDX-License-Identifier: MIT
#include "logstore/LogStore.h"

#include "logstore/TailStart.h"

#include <algorithm>
#include <optional>
#include <utility>

namespace {

// A read pass takes blocks from m_file through Feed, where lines are cut by the scanner or come
// ready cut from the prescan, and StoreLine and StoreCuts index them by offset, length and flags.
// No text is kept: it is read back from the file by that offset and decoded when asked for. The
// scanner's position, the index and the counters of the last entry describe the same stretch of
// file, so they are swapped and closed together. A pass that finds a reset or the line limit
// closes the store, and ReadWhole decides whether to start over.
constexpr qint64 kReadBlock = 1 << 20;
// Lines longer than this are decoded a piece at a time.
constexpr qint64 kLongLineBytes = 64 << 10;

} // namespace

CLogStore::CLogStore(const SEntryRule& rule)
    : m_entryRule(rule)
{
    m_file.SetReadAhead(true);
    m_file.SetAheadWork(&m_prescan);
    BindScanner();
}

// The handlers hold this store's address, so a scanner that changes stores has to be bound again;
// otherwise its lines would go to the store it came from.
void CLogStore::BindScanner()
{
    m_lineScanner.SetLineHandler([this](const SScannedLine& line) { StoreLine(line); });
    m_lineScanner.SetCutsHandler([this](const SLineCuts& cuts) { StoreCuts(cuts); });
}

CLogStore::~CLogStore() = default;

bool CLogStore::OpenFile(const QString& strPath)
{
    if (!m_file.Open(strPath))
        return false;
    m_lineScanner.SetPatterns(m_entryRule.strEntryTemplate, {m_entryRule.strSessionOpen, m_entryRule.strSessionClose});
    m_lineScanner.Reset();
    // Cleared here rather than in Close, so that the limit can still be told from a reset once the
    // store is closed.
    m_bLineLimitReached = false;
    return true;
}

bool CLogStore::OpenTail(const QString& strPath, qint64 nWindow)
{
    if (!OpenFile(strPath))
        return false;
    const std::optional<STailStart> start =
        STailStart::Find(*m_file.File(), CLogFile::SizeAtPath(strPath), m_entryRule, nWindow);
    if (!start) {
        Close();
        return false;
    }
    // File and scanner must start at one offset, since Feed finds its place in a block by the
    // scanner's. The encoding is handed over because a tail may skip the start of the file, where
    // a byte-order mark would be.
    m_file.StartAt(start->nOffset);
    m_lineScanner.ResumeAt(start->nOffset, start->encoding);
    m_bEntryFormat = start->bGrouping;
    m_nStartOffset = start->nOffset;
    return true;
}

std::unique_ptr<CLogStore> CLogStore::MakeSibling() const
{
    auto pSibling = std::make_unique<CLogStore>(m_entryRule);
    pSibling->m_nMaxLines = m_nMaxLines;
    return pSibling;
}

void CLogStore::Swap(CLogStore& other)
{
    m_file.Swap(other.m_file);
    std::swap(m_lineScanner, other.m_lineScanner);
    BindScanner();
    other.BindScanner();
    std::swap(m_arrLines, other.m_arrLines);
    std::swap(m_bEntryFormat, other.m_bEntryFormat);
    std::swap(m_nMaxLineLen, other.m_nMaxLineLen);
    std::swap(m_nCurEntryStart, other.m_nCurEntryStart);
    std::swap(m_nCurEntryCont, other.m_nCurEntryCont);
    std::swap(m_bLineLimitReached, other.m_bLineLimitReached);
    std::swap(m_bStartedOver, other.m_bStartedOver);
    std::swap(m_nStartOffset, other.m_nStartOffset);
    // The cuts are cached by line index, so they have to go with the lines that the indices count.
    std::swap(m_longLines, other.m_longLines);
}

CLogStore::SReadStatus CLogStore::ReadAvailable()
{
    using EKind = SReadStatus::EKind;
    const int nFirstNew = m_arrLines.size();
    const auto feed = [this](const char* data, qint64 nBytes) { return Feed(data, nBytes); };
    m_prescan.StartPass(m_lineScanner);
    const CFollowedFile::EPass pass = m_file.ReadPass(feed);
    if (m_bLineLimitReached || pass == CFollowedFile::EPass::Reset) {
        Close();
        return {m_bLineLimitReached ? EKind::TooManyLines : EKind::Reset};
    }
    if (pass == CFollowedFile::EPass::Unchanged)
        return {};
    return {EKind::Read, nFirstNew, m_arrLines.size(), m_file.Offset() < m_file.Size()};
}

CLogStore::EWholeRead CLogStore::ReadWhole(const std::function<void()>& afterPass, const SSharing* pSharing)
{
    const auto cancelled = [pSharing] { return pSharing && pSharing->bCancel.load(); };
    // One pass under the lock, if any; the lock is let go between passes.
    const auto pass = [pSharing](const auto& step) {
        std::unique_lock<std::recursive_mutex> lock;
        if (pSharing)
            lock = pSharing->lock.LockForPass();
        return step();
    };
    m_bStartedOver = false;
    for (int nStart = 1;; ++nStart) {
        // Any status but Read ends the loop, be it nothing new or a store just closed. A generated
        // file gets a single pass, and afterPass is not called for it.
        while (!cancelled() && pass([this] { return bool(ReadAvailable()); }) && !m_file.IsGenerated()) {
            if (afterPass)
                afterPass();
        }
        // Asked before IsOpen, as a cancelled store may still be open and would pass for one read
        // to its end.
        if (cancelled())
            return EWholeRead::Cancelled;
        if (IsOpen())
            return EWholeRead::Read;
        if (m_bLineLimitReached)
            return EWholeRead::TooManyLines;
        // nStart counts the first read too: were kReadStarts 3, the file would be opened again
        // twice at most.
        if (nStart == CFollowedFile::kReadStarts)
            return EWholeRead::KeptChanging;
        if (!pass([this] { return OpenFile(Path()); }))
            return EWholeRead::OpenFailed;
        m_bStartedOver = true;
    }
}

CLogStore::SReadStatus CLogStore::StoreUnfinishedLine()
{
    using EKind = SReadStatus::EKind;
    if (!IsOpen())
        return {};
    const int nFirstNew = m_arrLines.size();
    // Ending within what could start a byte-order mark, the file has none:
    // those bytes are text.
    if (!m_lineScanner.BomDecided()) {
        // Settling on UTF-8 from offset 0 lets the next pass take these bytes as text. That pass
        // may close the store, hence the second look at IsOpen.
        m_lineScanner.ResumeAt(0, EEncoding::Utf8);
        ReadAvailable();
    }
    if (IsOpen() && m_lineScanner.PendingBytes() > 0) {
        const QByteArrayView lineFeed = TextCodec::LineFeed(m_lineScanner.Encoding());
        // The file is given the line end before the scanner is, because storing the line may read
        // it back, and its indexed length counts a line end that the file itself lacks.
        m_file.EndWith(lineFeed);
        Feed(lineFeed.data(), lineFeed.size());
    }
    if (m_bLineLimitReached) {
        Close();
        return {EKind::TooManyLines};
    }
    if (!IsOpen())
        return {EKind::Reset};
    return nFirstNew < m_arrLines.size() ? SReadStatus{EKind::Read, nFirstNew, m_arrLines.size()} : SReadStatus{};
}

// Take a block of 500 bytes with the scanner at 1000 and lines cut ahead from 1100 to 1400: the
// scanner gets the first 100 bytes, the ready cuts are stored, and the scanner resumes at 1400 for
// the last 100. This order keeps the index in file order. With nothing cut ahead, the scanner gets
// the whole block.
qint64 CLogStore::Feed(const char* data, qint64 nBytes)
{
    const qint64 nOffset = m_lineScanner.Offset();
    const CBlockPrescan::SLines* pAhead = m_prescan.TakeLines(nOffset, nBytes);
    if (!pAhead) {
        const qint64 nUsed = m_lineScanner.Feed(data, nBytes);
        return m_bLineLimitReached ? 0 : nUsed;
    }
    // The scanner cuts the lines before and after those cut ahead.
    m_lineScanner.Feed(data, pAhead->nFrom - nOffset);
    StoreCuts(*pAhead);
    m_lineScanner.ResumeAt(pAhead->nTo, EEncoding::Utf8);
    m_lineScanner.Feed(data + (pAhead->nTo - nOffset), nOffset + nBytes - pAhead->nTo);
    return m_bLineLimitReached ? 0 : nBytes;
}

void CLogStore::StoreLine(const SScannedLine& line)
{
    const int nIndex = m_arrLines.size();
    if (nIndex >= m_nMaxLines) {
        m_bLineLimitReached = true;
        return;
    }
    const bool bFirst = FirstOfEntry(line.bStartsEntry, m_nCurEntryStart == -1, m_bEntryFormat);
    // Masks rather than branches: a line starts an entry about as often as
    // not, and a mispredicted branch costs more than the rest of this.
    const int nFirstMask = -int(bFirst);
    // A first line has all mask bits set, any other none. A first line at index 7 thus gives start
    // 7 and count 0; a continuation line after it keeps 7 and makes the count 1.
    m_nCurEntryStart = (nIndex & nFirstMask) | (m_nCurEntryStart & ~nFirstMask);
    m_nCurEntryCont = (m_nCurEntryCont + 1) & ~nFirstMask;
    const quint8 nFlags = quint8((bFirst ? CLineIndex::FirstOfEntry : 0) | (line.bCrLf ? CLineIndex::CrLf : 0)
                                 | (line.bPlain ? CLineIndex::Plain : 0));
    // Appended before it is measured, since LineTextLength finds the line through the index.
    m_arrLines.Append(line.nStart, line.nBytes, nFlags);

    // Only lines whose bytes cannot tell their length (non-ASCII text cut by
    // a read) are read back to be measured.
    const int nUnits = line.nUnits >= 0 ? std::min(line.nUnits, kMaxColumns) : LineTextLength(nIndex);
    m_nMaxLineLen = std::max(m_nMaxLineLen, nUnits);
}

void CLogStore::StoreCuts(const SLineCuts& cuts)
{
    const int nCount = int(cuts.cuts.size());
    // Only a file's first line can turn grouping off, and only the line
    // limit stops a run: those go line by line.
    if (m_nCurEntryStart == -1 || nCount > m_nMaxLines - m_arrLines.size()) {
        cuts.ForEachLine([this](const SScannedLine& line) { StoreLine(line); });
    } else {
        const int nFirstIndex = m_arrLines.size();
        const quint8 nAllFirst = m_bEntryFormat ? 0 : CLineIndex::FirstOfEntry;
        const auto flags = [nAllFirst](SLineCuts::SCut cut) {
            return quint8(nAllFirst | (cut.bStartsEntry ? CLineIndex::FirstOfEntry : 0)
                          | (cut.bCrLf ? CLineIndex::CrLf : 0) | (cut.bPlain ? CLineIndex::Plain : 0));
        };
        bool bUnitsUnknown = false;
        m_arrLines.AppendRun(cuts.nFrom, nCount, [&](int j) {
            const SLineCuts::SCut cut = cuts.cuts[std::size_t(j)];
            bUnitsUnknown |= cut.bUnitsUnknown;
            return CLineIndex::SAppended{cut.nBytes, flags(cut)};
        });
        // Measured only after the whole run is in the index, where LineTextLength looks the lines
        // up.
        for (int j = 0; bUnitsUnknown && j < nCount; ++j) {
            if (cuts.cuts[std::size_t(j)].bUnitsUnknown)
                m_nMaxLineLen = std::max(m_nMaxLineLen, LineTextLength(nFirstIndex + j));
        }
        // Entries start often: the last start is a few lines from the end.
        int nLastFirst = nCount - 1;
        while (nLastFirst >= 0 && !(flags(cuts.cuts[std::size_t(nLastFirst)]) & CLineIndex::FirstOfEntry))
            --nLastFirst;
        if (nLastFirst >= 0) {
            m_nCurEntryStart = nFirstIndex + nLastFirst;
            m_nCurEntryCont = nCount - 1 - nLastFirst;
        } else {
            m_nCurEntryCont += nCount;
        }
    }
    m_nMaxLineLen = std::max(m_nMaxLineLen, std::min(cuts.nMaxUnits, kMaxColumns));
}

void CLogStore::Close()
{
    m_file.Close();
    m_bEntryFormat = true;
    m_nStartOffset = 0;
    m_nMaxLineLen = 0;
    // With -1 the next line stored counts as the file's first, which settles grouping anew.
    m_nCurEntryStart = -1;
    m_nCurEntryCont = -1;
    m_arrLines.Clear();
    m_lineScanner.Reset();
    m_longLines.Clear();
}

// Line i must start an entry. The last entry may still grow, so its count is kept while storing;
// any other ends before the next start: starts at 10 and 14 give 14 - 10 - 1 = 3.
int CLogStore::ContCount(int i) const
{
    if (i == m_nCurEntryStart)
        return m_nCurEntryCont;
    return m_arrLines.NextEntryStart(i) - i - 1;
}

CLine CLogStore::Line(int i) const
{
    const int nEntryStart = m_arrLines.EntryStart(i);
    CLine line(LineText(i), nEntryStart, i - nEntryStart);
    if (nEntryStart == i)
        line.m_nContCount = ContCount(i);
    line.m_bMarked = m_arrLines.HasFlag(i, CLineIndex::Marked);
    return line;
}

CLongLineCache::SLine CLogStore::TextRange(int i) const
{
    const EEncoding encoding = Encoding();
    return {i, m_arrLines.LineStart(i), m_arrLines.TextBytes(i, encoding), encoding};
}

QByteArray CLogStore::LineTextBytes(int i) const
{
    const CLongLineCache::SLine range = TextRange(i);
    return ReadBytes(range.nStart, range.nBytes);
}

std::unique_ptr<CLogFile> CLogStore::DuplicateFile() const
{
    return IsOpen() ? m_file.File()->Duplicate() : nullptr;
}

QString CLogStore::LineText(int i) const
{
    return TextCodec::Decode(Encoding(), LineTextBytes(i));
}

int CLogStore::LineTextLength(int i) const
{
    const CLongLineCache::SLine range = TextRange(i);
    qint64 nLength = 0;
    if (m_arrLines.HasFlag(i, CLineIndex::Plain))
        nLength = range.nBytes;
    else if (range.nBytes > kLongLineBytes)
        nLength = m_longLines.Length(range, Reader());
    else
        nLength = LineText(i).size();
    return int(std::min<qint64>(nLength, kMaxColumns));
}

CLogStore::STextSlice CLogStore::LineTextSlice(int i, int nFirstCol, int nCols) const
{
    const CLongLineCache::SLine range = TextRange(i);
    if (m_arrLines.HasFlag(i, CLineIndex::Plain)) {
        // Byte k is column k: however long the line, only what shows is read.
        const qint64 nCount = qBound(qint64(0), range.nBytes - nFirstCol, qint64(nCols));
        // With 1000 bytes and 80 columns wanted from column 990, nCount is 10; from column 1200 it
        // is 0 and the text empty. The length returned is not held to kMaxColumns, as
        // LineTextLength's is.
        return {QString::fromLatin1(ReadBytes(range.nStart + nFirstCol, nCount)), range.nBytes};
    }
    if (range.nBytes > kLongLineBytes)
        return {m_longLines.Slice(range, nFirstCol, nCols, Reader()), m_longLines.Length(range, Reader())};
    const QString strText = LineText(i);
    return {strText.mid(nFirstCol, nCols), strText.size()};
}

void CLogStore::ForEachTextPiece(int i, qint64 nFromCol, const CLongLineCache::PieceTaker& take, CLogFile* pFile) const
{
    if (!pFile) {
        ForEachTextPiece(i, nFromCol, take, Reader(), m_longLines);
        return;
    }
    // Cutting a long line writes to the cache even in a const method, so a reader on another
    // thread may not share m_longLines. This cache ends with the call, and the next such call cuts
    // the line anew.
    CLongLineCache ownCut;
    const auto read = [pFile](qint64 nOffset, qint64 nBytes) {
        QByteArray bytes(std::max<qint64>(nBytes, 0), Qt::Uninitialized);
        bytes.truncate(std::max<qint64>(pFile->ReadAt(nOffset, bytes.data(), bytes.size()), 0));
        return bytes;
    };
    ForEachTextPiece(i, nFromCol, take, read, ownCut);
}

void CLogStore::ForEachTextPiece(int i, qint64 nFromCol, const CLongLineCache::PieceTaker& take,
                                 const CLongLineCache::Reader& read, CLongLineCache& longLines) const
{
    const CLongLineCache::SLine range = TextRange(i);
    // The first piece handed out starts at nFromCol.
    const auto takeFrom = [&](qint64 nCol, QStringView text) {
        // With column 500 wanted, a piece of 400 columns starting at 300 loses its first 200 and
        // is handed out at 500. A short line that ends before nFromCol is still handed out, empty,
        // at its end column.
        const qint64 nSkip = std::clamp<qint64>(nFromCol - nCol, 0, text.size());
        return take(nCol + nSkip, text.sliced(nSkip));
    };
    if (m_arrLines.HasFlag(i, CLineIndex::Plain)) {
        // A byte is a column here, so blocks are read straight from nFromCol: 2.5 MiB from column
        // 0 take three reads, the last of half a MiB. An empty read, as from a file cut short,
        // ends the loop.
        for (qint64 nCol = nFromCol; nCol < range.nBytes; nCol += kReadBlock) {
            const QByteArray bytes = read(range.nStart + nCol, std::min(kReadBlock, range.nBytes - nCol));
            if (bytes.isEmpty() || !take(nCol, QString::fromLatin1(bytes)))
                return;
        }
    } else if (range.nBytes > kLongLineBytes) {
        longLines.ForEachPiece(range, nFromCol, read, takeFrom);
    } else {
        takeFrom(0, TextCodec::Decode(range.encoding, read(range.nStart, range.nBytes)));
    }
}

CLongLineCache::Reader CLogStore::Reader() const
{
    return [this](qint64 nOffset, qint64 nBytes) { return ReadBytes(nOffset, nBytes); };
}

QByteArray CLogStore::ReadBytes(qint64 nOffset, qint64 nBytes) const
{
    if (!IsOpen() || nBytes <= 0)
        return {};
    QByteArray bytes(nBytes, Qt::Uninitialized);
    // A file cut since it was indexed gives fewer bytes, so callers must not count on getting
    // nBytes.
    bytes.truncate(m_file.File()->ReadAt(nOffset, bytes.data(), nBytes));
    return bytes;
}
