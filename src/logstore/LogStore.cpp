#include "logstore/LogStore.h"

#include <QElapsedTimer>

#include <algorithm>

namespace {

constexpr qint64 kReadBlock = 1 << 20;
// A pass that has read for this long stops after its current block, so
// that a tick of the window's timer stays short however fast the log grows.
constexpr qint64 kPassMs = 30;
constexpr qint64 kTailSample = 4096;
// Lines longer than this are decoded a piece at a time.
constexpr qint64 kLongLineBytes = 64 << 10;
// Reads of a file that keeps changing while it is read, before giving up.
constexpr int kReadStarts = 5;

} // namespace

CLogStore::CLogStore(const SEntryRule& rule)
    : m_entryRule(rule)
{
    m_lineScanner.SetLineHandler([this](const SScannedLine& line) { StoreLine(line); });
}

CLogStore::~CLogStore() = default;

bool CLogStore::OpenFile(const QString& strPath)
{
    m_pFile = CLogFile::Open(strPath);
    if (!m_pFile)
        return false;
    m_strPath = strPath;
    if (m_strEntryTemplate.isEmpty()) {
        m_strEntryTemplate = m_entryRule.strEntryTemplate;
        m_strSessionOpen = m_entryRule.strSessionOpen;
        m_strSessionClose = m_entryRule.strSessionClose;
    }
    m_lineScanner.SetPatterns(m_strEntryTemplate, {m_strSessionOpen, m_strSessionClose});
    m_lineScanner.Reset();
    m_tailSample.clear();
    m_bLineLimitReached = false;
    return true;
}

CLogStore::SReadStatus CLogStore::ReadAvailable()
{
    using EKind = SReadStatus::EKind;
    if (!m_pFile)
        return {};
    // While the path names no file (being rotated), keep what is shown.
    const qint64 nSize = CLogFile::SizeAtPath(m_strPath);
    if (nSize < 0)
        return {};
    // A file renamed away (rotation) is read to its end through the open
    // descriptor before the switch, so that its last lines are not lost.
    const bool bReplaced = !m_pFile->IsStillAt(m_strPath);
    if ((!bReplaced && nSize < m_nFileSize) || !TextUnchanged()) {
        Close();
        return {EKind::Reset};
    }
    if (!bReplaced)
        m_nFileSize = nSize;

    if (m_szReadBuf.size() != kReadBlock)
        m_szReadBuf.resize(kReadBlock);
    const int nFirstNew = m_arrLines.size();
    QElapsedTimer clock;
    clock.start();
    bool bRead = false;
    for (qint64 nLeft = kPassBytes; nLeft > 0 && (!bRead || clock.elapsed() < kPassMs);) {
        const qint64 nWanted = std::min(kReadBlock, nLeft);
        const qint64 nRead = m_pFile->ReadAt(m_lineScanner.Offset(), m_szReadBuf.data(), nWanted);
        const qint64 nUsed = nRead > 0 ? Feed(m_szReadBuf.constData(), nRead) : 0;
        if (nUsed == 0 || m_bLineLimitReached)
            break;
        bRead = true;
        RememberTail(m_szReadBuf.constData(), nUsed);
        nLeft -= nUsed;
        if (nRead < nWanted)
            break;
    }
    if (m_bLineLimitReached || (bReplaced && !bRead)) {
        Close();
        return {m_bLineLimitReached ? EKind::TooManyLines : EKind::Reset};
    }
    if (!bRead)
        return {};
    return {EKind::Read, nFirstNew, m_arrLines.size()};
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
    for (int nStart = 1;; ++nStart) {
        // A generated file gives other text at each read: one pass holds it.
        while (!cancelled() && pass([this] { return bool(ReadAvailable()); }) && !IsGenerated()) {
            if (afterPass)
                afterPass();
        }
        if (cancelled())
            return EWholeRead::Cancelled;
        if (m_pFile)
            return EWholeRead::Read;
        if (m_bLineLimitReached)
            return EWholeRead::TooManyLines;
        if (nStart == kReadStarts)
            return EWholeRead::KeptChanging;
        if (!pass([this] { return OpenFile(m_strPath); }))
            return EWholeRead::OpenFailed;
    }
}

void CLogStore::StoreUnfinishedLine()
{
    if (!m_pFile || m_lineScanner.PendingBytes() == 0)
        return;
    const QByteArrayView lineFeed = TextCodec::LineFeed(m_lineScanner.Encoding());
    m_pFile->EndWith(m_lineScanner.Offset(), lineFeed);
    Feed(lineFeed.data(), lineFeed.size());
    if (m_bLineLimitReached)
        Close();
}

void CLogStore::StreamTo(const CLineScanner::LineHandler& take, Feeder feed)
{
    m_lineScanner.SetLineHandler(take);
    m_feed = std::move(feed);
}

qint64 CLogStore::Feed(const char* data, qint64 nBytes)
{
    return m_feed ? m_feed(data, nBytes) : m_lineScanner.Feed(data, nBytes);
}

bool CLogStore::FirstOfEntry(bool bStartsEntry, bool bFirstLine, bool& bGrouping)
{
    if (!bGrouping || bStartsEntry)
        return true;
    bGrouping = !bFirstLine;
    return bFirstLine;
}

bool CLogStore::TextUnchanged()
{
    if (m_tailSample.isEmpty())
        return true;
    return ReadBytes(m_lineScanner.Offset() - m_tailSample.size(), m_tailSample.size()) == m_tailSample;
}

void CLogStore::RememberTail(const char* data, qint64 nBytes)
{
    if (nBytes >= kTailSample) {
        m_tailSample = QByteArray(data + nBytes - kTailSample, kTailSample);
        return;
    }
    m_tailSample.append(data, nBytes);
    if (m_tailSample.size() > kTailSample)
        m_tailSample.remove(0, m_tailSample.size() - kTailSample);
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
    m_nCurEntryStart = (nIndex & nFirstMask) | (m_nCurEntryStart & ~nFirstMask);
    m_nCurEntryCont = (m_nCurEntryCont + 1) & ~nFirstMask;
    const quint8 nFlags = quint8((bFirst ? CLineIndex::FirstOfEntry : 0) | (line.bCrLf ? CLineIndex::CrLf : 0)
                                 | (line.bPlain ? CLineIndex::Plain : 0));
    m_arrLines.Append(line.nStart, line.nBytes, nFlags);

    // Only lines whose bytes cannot tell their length (non-ASCII text cut by
    // a read) are read back to be measured.
    const int nUnits = line.nUnits >= 0 ? std::min(line.nUnits, kMaxColumns) : LineTextLength(nIndex);
    m_nMaxLineLen = std::max(m_nMaxLineLen, nUnits);
}

void CLogStore::Close()
{
    m_pFile.reset();
    m_bEntryFormat = true;
    m_nMaxLineLen = 0;
    m_nCurEntryStart = -1;
    m_nCurEntryCont = -1;
    m_arrLines.Clear();
    m_nFileSize = 0;
    m_lineScanner.Reset();
    m_tailSample.clear();
    m_longLines.Clear();
}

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
    return m_pFile ? m_pFile->Duplicate() : nullptr;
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
        return {QString::fromLatin1(ReadBytes(range.nStart + nFirstCol, nCount)), range.nBytes};
    }
    if (range.nBytes > kLongLineBytes)
        return {m_longLines.Slice(range, nFirstCol, nCols, Reader()), m_longLines.Length(range, Reader())};
    const QString strText = LineText(i);
    return {strText.mid(nFirstCol, nCols), strText.size()};
}

void CLogStore::ForEachTextPiece(int i, qint64 nFromCol, const CLongLineCache::PieceTaker& take) const
{
    const CLongLineCache::SLine range = TextRange(i);
    // The first piece handed out starts at nFromCol.
    const auto takeFrom = [&](qint64 nCol, QStringView text) {
        const qint64 nSkip = std::clamp<qint64>(nFromCol - nCol, 0, text.size());
        return take(nCol + nSkip, text.sliced(nSkip));
    };
    if (m_arrLines.HasFlag(i, CLineIndex::Plain)) {
        for (qint64 nCol = nFromCol; nCol < range.nBytes; nCol += kReadBlock) {
            const QByteArray bytes = ReadBytes(range.nStart + nCol, std::min(kReadBlock, range.nBytes - nCol));
            if (bytes.isEmpty() || !take(nCol, QString::fromLatin1(bytes)))
                return;
        }
    } else if (range.nBytes > kLongLineBytes) {
        m_longLines.ForEachPiece(range, nFromCol, Reader(), takeFrom);
    } else {
        takeFrom(0, LineText(i));
    }
}

CLongLineCache::Reader CLogStore::Reader() const
{
    return [this](qint64 nOffset, qint64 nBytes) { return ReadBytes(nOffset, nBytes); };
}

QByteArray CLogStore::ReadBytes(qint64 nOffset, qint64 nBytes) const
{
    if (!m_pFile || nBytes <= 0)
        return {};
    QByteArray bytes(nBytes, Qt::Uninitialized);
    bytes.truncate(m_pFile->ReadAt(nOffset, bytes.data(), nBytes));
    return bytes;
}
