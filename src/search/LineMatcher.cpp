// SPDX-License-Identifier: MIT
#include "search/LineMatcher.h"

#include "logstore/LogStore.h"
#include "search/PieceWindow.h"

#include <algorithm>
#include <memory>
#include <thread>

namespace {

// Finds the log lines that hold a needle by reading the file in large blocks instead of line by
// line. MatchingLinesIn and FindLine open one or two SScan states, each with its own file handle,
// and MatchingIn divides the range between them. ScanLines then fills a block with whole lines and
// ScanBlock searches it, while a line longer than kBlockBytes goes through LongLineMatches. Line
// numbers come out in ascending order.
constexpr qint64 kBlockBytes = 1 << 20;
// A scan this short is not worth a second thread.
constexpr int kMinSplitLines = 1 << 15;
// FindLine reads growing stretches: a near hit costs little, a far one
// few thread starts.
constexpr int kFirstStretchLines = 1 << 12;
// Stretches double from 4096 lines, so the fourth one has 32768, which is kMinSplitLines, and is
// the first long enough for two threads.
constexpr int kMaxStretchLines = 1 << 20;

} // namespace

// What one thread needs for scanning. Each thread gets its own, so two scans share neither file
// position nor buffer and need no lock for them.
struct CLineMatcher::SScan
{
    std::unique_ptr<CLogFile> pFile;
    EEncoding encoding = EEncoding::Utf8;
    QByteArray buffer;
    std::vector<qint64> ends;  // where each line of the block ends, from its start
};

CLineMatcher::CLineMatcher(const CLogStore& store, const QString& strNeedle)
    : m_store(store)
    , m_needle(strNeedle)
{
}

void CLineMatcher::FindMatchColumns(QList<int>& arrCols, QStringView strText, QStringView strNeedle)
{
    arrCols.clear();
    if (strNeedle.isEmpty())
        return;
    // Going on one column after a hit, not after its end, finds overlapping ones: "aa" in "aaaa"
    // gives 0, 1 and 2.
    for (qsizetype c = strText.indexOf(strNeedle); c >= 0; c = strText.indexOf(strNeedle, c + 1))
        arrCols.append(int(c));
}

// Searches a window over the line's pieces, whose nColumn turns an index in the window into a
// column of the line. A hit that would end beyond kMaxColumns stops the walk and makes the result
// false; arrCols then still holds the hits before it.
bool CLineMatcher::FindMatchColumns(QList<int>& arrCols, const CLogStore& store, int nLine, QStringView strNeedle,
                                    CLogFile* pFile)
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
    }, pFile);
    return bFits;
}

bool CLineMatcher::LineMatches(int nLine, int nPos) const
{
    const CLineIndex& index = m_store.Lines();
    if (m_needle.IsEmpty() || nLine < 0 || nLine >= index.size() || !m_store.IsOpen())
        return false;
    // A line this long is not loaded whole but matched through a scan of its own, which needs a
    // duplicate file handle; without one the line counts as not matching.
    if (index.LineBytes(nLine) > kBlockBytes) {
        std::vector<SScan> scans = OpenScans(1);
        return !scans.empty() && LongLineMatches(scans[0], nLine, index.LineStart(nLine), nPos);
    }
    const EEncoding encoding = m_store.Encoding();
    const QByteArray text = m_store.LineTextBytes(nLine);
    // A file cut shorter no longer holds the line.
    if (text.size() != index.TextBytes(nLine, encoding))
        return false;
    return m_needle.TextMatches(text, encoding, index.Flags(nLine), nPos);
}

QList<int> CLineMatcher::MatchingLines(int nPos) const
{
    return MatchingLinesIn(0, m_store.LineCount(), nPos);
}

QList<int> CLineMatcher::MatchingLinesIn(int nFrom, int nTo, int nPos) const
{
    std::vector<SScan> scans = OpenScans(nTo - nFrom);
    if (scans.empty())
        return {};
    return MatchingIn(scans, nFrom, nTo, nPos);
}

// Walks from nFrom towards nTo, both included, and returns the first matching line that accept
// takes, or -1. The direction follows from which of the two is larger. Each stretch is matched as
// a whole first, so accept runs on the calling thread and in walking order.
int CLineMatcher::FindLine(int nFrom, int nTo, const std::function<bool(int)>& accept) const
{
    const int nLast = m_store.LineCount() - 1;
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
            // Matches come in ascending order, so a walk upwards reads them backwards to meet the
            // nearest one first.
            for (auto it = arrLines.crbegin(); it != arrLines.crend(); ++it)
                if (accept(*it))
                    return *it;
        }
        // A cancelled scan may have stopped short, so -1 after a cancel does not prove that no
        // line matches.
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
    if (m_needle.IsEmpty())
        return scans;
    const std::size_t nWanted = nLines >= kMinSplitLines ? 2 : 1;
    while (scans.size() < nWanted) {
        SScan scan;
        scan.pFile = m_store.DuplicateFile();
        // One handle is enough to go on, on a single thread. The list stays empty when the needle
        // is empty or no handle could be had, so callers check it before they use scans[0].
        if (!scan.pFile)
            break;
        scan.encoding = m_store.Encoding();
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
    // The thread takes the upper half and writes to a list of its own, while the calling thread
    // scans the lower half.
    std::thread worker([&] { ScanLines(scans[1], nMid, nTo, nPos, arrUpper); });
    ScanLines(scans[0], nFrom, nMid, nPos, arrLines);
    // arrUpper may be read only after the join. Appending it behind the lower half keeps the lines
    // ascending.
    worker.join();
    arrLines.append(arrUpper);
    return arrLines;
}

// Reads whole lines in blocks; a line longer than a block is read on its own.
void CLineMatcher::ScanLines(SScan& scan, int nFrom, int nTo, int nPos, QList<int>& arrOut) const
{
    const CLineIndex& index = m_store.Lines();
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
        // The first line always fits, since longer ones were handled above, so every round
        // advances. Lines of 600000, 400000 and 100000 bytes give ends of 600000 and 1000000; the
        // third would exceed 1048576 and opens the next block.
        for (; i < nTo && nBytes + index.LineBytes(i) <= kBlockBytes; ++i) {
            nBytes += index.LineBytes(i);
            scan.ends.push_back(nBytes);
        }
        // A file cut shorter no longer holds these lines.
        if (scan.pFile->ReadAt(nStart, scan.buffer.data(), nBytes) != nBytes)
            return;
        // By now i is past the block, so its first line is i less the number of lines read.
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
    const CLineIndex& index = m_store.Lines();
    const char* data = scan.buffer.constData();
    const std::vector<qint64>& ends = scan.ends;
    const auto textOf = [&](int k, quint8 nFlags) {
        const qint64 nStart = k > 0 ? ends[k - 1] : 0;
        const qint64 nEnd = TextCodec::LineEndBytes(nFlags & CLineIndex::CrLf, scan.encoding);
        return QByteArrayView(data + nStart, ends[k] - nStart - nEnd);
    };
    // The key search over the whole block is used only for UTF-8 text and a needle that has a key;
    // otherwise each line is tested separately.
    if (scan.encoding != EEncoding::Utf8 || !m_needle.HasKey()) {
        for (int k = 0; k < int(ends.size()); ++k) {
            const quint8 nFlags = index.Flags(nFirst + k);
            if (IsCandidate(nFlags, nPos) && m_needle.TextMatches(textOf(k, nFlags), scan.encoding, nFlags, nPos))
                arrOut.append(nFirst + k);
        }
        return;
    }
    // Only the lines that hold the key are looked at, each once.
    auto itLine = ends.begin();
    qint64 nFrom = 0;
    for (;;) {
        qint64 nHit = m_needle.FindKey(data + nFrom, ends.back() - nFrom);
        if (nHit < 0)
            return;
        nHit += nFrom;
        // The first end beyond the hit belongs to its line: with ends 10, 25 and 40, a hit at 25
        // gives k = 2, as byte 25 opens the third line. Hits only move forward, so the search
        // resumes from the previous line.
        itLine = std::upper_bound(itLine, ends.end(), nHit);
        const int k = int(itLine - ends.begin());
        const quint8 nFlags = index.Flags(nFirst + k);
        const QByteArrayView text = textOf(k, nFlags);
        // A later hit in the line would reach past its text too.
        const bool bInText = nHit + m_needle.KeyBytes() <= text.data() + text.size() - data;
        // The full text comparison comes last and is skipped when the key hit alone settles the
        // match.
        if (bInText && IsCandidate(nFlags, nPos)
            && (m_needle.KeyHitDecides(nPos) || m_needle.TextMatches(text, scan.encoding, nFlags, nPos)))
            arrOut.append(nFirst + k);
        // Resuming at the line's end keeps a line with several hits from being added twice.
        nFrom = *itLine;
    }
}

bool CLineMatcher::LongLineMatches(SScan& scan, int nLine, qint64 nStart, int nPos) const
{
    const qint64 nText = m_store.Lines().TextBytes(nLine, scan.encoding);
    // The cancel request goes along as a callback, so that it can be looked at within a single
    // long line.
    return m_needle.LongTextMatches(*scan.pFile, nStart, nText, scan.encoding, nPos, scan.buffer,
                                    [this] { return Cancelled(); });
}

bool CLineMatcher::IsCandidate(quint8 nFlags, int nPos) const
{
    // Only a negative position means "anywhere"; 0 is a real column and restricts the match to
    // first lines.
    return nPos < 0 || (nFlags & CLineIndex::FirstOfEntry);
}
