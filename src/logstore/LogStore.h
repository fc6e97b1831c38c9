// SPDX-License-Identifier: MIT
#pragma once

#include "logstore/BlockPrescan.h"
#include "logstore/EntryRule.h"
#include "logstore/FollowedFile.h"
#include "logstore/Line.h"
#include "logstore/LineIndex.h"
#include "logstore/LineScanner.h"
#include "logstore/LogFile.h"
#include "logstore/LongLineCache.h"
#include "logstore/PassLock.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <atomic>
#include <climits>
#include <functional>
#include <limits>
#include <memory>

// The lines of the open log and how they were read: an index over the
// file, whose text stays in the file and is decoded when a line is needed.
// Needs no window, so that reading is tested and measured on its own.
class CLogStore
{
public:
    // Line indices are int: a file of more lines cannot be held.
    static constexpr int kMaxLines = std::numeric_limits<int>::max();
    // Columns are ints: a line's columns from this one on cannot be shown,
    // and the margin keeps a column plus a screen's width of columns in range.
    static constexpr int kMaxColumns = INT_MAX - (1 << 16);

    // rule: what starts an entry (empty: no line does).
    explicit CLogStore(const SEntryRule& rule = {});
    ~CLogStore();
    CLogStore(const CLogStore&) = delete;
    CLogStore& operator=(const CLogStore&) = delete;

    // Opens the file for reading from its start; false when it cannot be
    // opened (the store is left as it was). Precondition: no file is open.
    bool OpenFile(const QString& strPath);
    // Opens the file to read only its last lines: those from the first entry
    // that starts within its last nWindow bytes (see STailStart). False,
    // with the store closed, when it cannot be opened or has no such tail.
    bool OpenTail(const QString& strPath, qint64 nWindow);
    // Where the first stored line starts: 0 unless the store holds a tail,
    // whose lines' numbers in the file are not known.
    qint64 StartOffset() const { return m_nStartOffset; }
    // A closed store with this one's entry rule and line limit.
    std::unique_ptr<CLogStore> MakeSibling() const;
    // Exchanges what two stores read: files, lines and reading state; each
    // keeps its entry rule and line limit.
    void Swap(CLogStore& other);
    // The rule the next OpenFile groups lines with.
    const SEntryRule& EntryRule() const { return m_entryRule; }
    void SetEntryRule(const SEntryRule& rule) { m_entryRule = rule; }

    // What one read pass did: nothing, read bytes (storing lines
    // [nFirstNew, nEndNew), maybe none when a line still lacks its end), or
    // found the file reset (shorter, its text changed, or another file at
    // its path once this one has nothing more) or holding more than
    // the line limit; in these two cases the store was closed. After a
    // read, bMore tells that the pass stopped at its bound with bytes left.
    struct SReadStatus
    {
        enum class EKind { Unchanged, Read, Reset, TooManyLines };
        EKind eKind = EKind::Unchanged;
        int nFirstNew = 0;
        int nEndNew = 0;
        bool bMore = false;

        explicit operator bool() const { return eKind == EKind::Read; }
        bool Closed() const { return eKind == EKind::Reset || eKind == EKind::TooManyLines; }
    };

    // Reads what the file holds beyond the last pass, up to one pass's worth.
    SReadStatus ReadAvailable();

    // Whether a line is the first of an entry, from whether it has the
    // entry rule's form (bStartsEntry) and whether it is the file's first
    // line: a first line without it turns grouping (bGrouping) off for the
    // whole file, every line then being an entry of its own.
    static bool FirstOfEntry(bool bStartsEntry, bool bFirstLine, bool& bGrouping)
    {
        if (!bGrouping || bStartsEntry)
            return true;
        bGrouping = !bFirstLine;
        return bFirstLine;
    }

    enum class EWholeRead { Read, OpenFailed, TooManyLines, KeptChanging, Cancelled };
    // How a whole read on a worker thread shares the store with the thread
    // that shows it: each pass holds the lock, so the store may be read
    // under it between passes, and the read stops once bCancel is set.
    struct SSharing
    {
        CPassLock& lock;
        const std::atomic_bool& bCancel;
    };
    // Reads the file just opened to its current end, calling afterPass after
    // each pass that read something. A reset found meanwhile (the file
    // rewritten or replaced while it is read) starts the read over, a few
    // times at most. The store is closed unless Read or Cancelled is
    // returned.
    EWholeRead ReadWhole(const std::function<void()>& afterPass = {}, const SSharing* pSharing = nullptr);
    // Whether the last ReadWhole started over: the file was rewritten, and
    // may still be empty or short of its first line, being written again.
    bool StartedOver() const { return m_bStartedOver; }

    // Stores the unfinished last line as if its line end had been written:
    // for a file read once to its end, not followed. Tells what it stored
    // as a read pass does.
    SReadStatus StoreUnfinishedLine();

    // Whether the last read stopped at the line limit, the store being closed.
    bool LineLimitReached() const { return m_bLineLimitReached; }
    // Lowers the line limit, so that it is reached by a small file.
    void SetMaxLinesForTest(int nMaxLines) { m_nMaxLines = nMaxLines; }

    // Drops the file and every line.
    void Close();
    bool IsOpen() const { return m_file.IsOpen(); }
    // Why the last OpenFile failed, as CLogFile::Open tells it.
    int OpenError() const { return m_file.OpenError(); }
    // The path last opened, kept once closed, to open it again.
    const QString& Path() const { return m_file.Path(); }
    // The open file (null when none), for what only reads it.
    const CLogFile* File() const { return m_file.File(); }
    // How far the file was read, and its size at the path then.
    qint64 ReadOffset() const { return m_file.Offset(); }
    qint64 FileSize() const { return m_file.Size(); }

    // The index of the stored lines.
    const CLineIndex& Lines() const { return m_arrLines; }
    int LineCount() const { return m_arrLines.size(); }
    // Marks or unmarks line i, a flag of the index that reading leaves alone.
    void SetMarked(int i, bool bMarked) { m_arrLines.SetFlag(i, CLineIndex::Marked, bMarked); }
    bool IsMarked(int i) const { return m_arrLines.HasFlag(i, CLineIndex::Marked); }
    // The length of the longest line stored, at most kMaxColumns.
    int MaxLineLen() const { return m_nMaxLineLen; }
    // Whether lines are grouped into entries (see FirstOfEntry).
    bool EntryFormat() const { return m_bEntryFormat; }
    // The first line of the last entry and its continuation lines so far;
    // -1 before any line.
    int CurEntryStart() const { return m_nCurEntryStart; }
    int CurEntryCont() const { return m_nCurEntryCont; }

    // The stored line i (0 <= i < m_arrLines.size()), decoded from the file.
    CLine Line(int i) const;
    QString LineText(int i) const;
    // Length of LineText(i), without decoding lines whose bytes tell it;
    // kMaxColumns for a longer line.
    int LineTextLength(int i) const;

    // Columns [nFirstCol, nFirstCol + nCols) of LineText(i) and the whole
    // text's length, reading and decoding little more than those columns.
    struct STextSlice
    {
        QString strText;
        qint64 nLength = 0;
    };
    STextSlice LineTextSlice(int i, int nFirstCol, int nCols) const;
    // LineText(i) from column nFromCol on, a piece of at most about a read
    // block at a time with the column it starts at, until take returns false.
    // With pFile, a handle of another thread's own (DuplicateFile), read
    // through it and cut apart from what this thread has cut.
    void ForEachTextPiece(int i, qint64 nFromCol, const CLongLineCache::PieceTaker& take,
                          CLogFile* pFile = nullptr) const;
    int EntryStart(int i) const { return m_arrLines.EntryStart(i); }
    // Number of continuation lines of the entry whose first line is i.
    int ContCount(int i) const;

    // Bytes of the unfinished last line, held until its line feed arrives.
    qint64 LineBufLen() const { return m_lineScanner.PendingBytes(); }

    // For readers of the lines' bytes, such as the matcher: the file's
    // encoding, line i's undecoded text (shorter when the file was cut),
    // and a handle of their own on the file, for another thread (null
    // when none is open or it cannot be had).
    EEncoding Encoding() const { return m_lineScanner.Encoding(); }
    QByteArray LineTextBytes(int i) const;
    std::unique_ptr<CLogFile> DuplicateFile() const;

private:
    // The lines of the bytes read; 0 once the line limit is reached.
    qint64 Feed(const char* data, qint64 nBytes);
    // Hands the lines the scanner cuts to this store.
    void BindScanner();
    void StoreLine(const SScannedLine& line);
    // Lines cut in bulk, in one run rather than line by line.
    void StoreCuts(const SLineCuts& cuts);
    QByteArray ReadBytes(qint64 nOffset, qint64 nBytes) const;
    // Where line i's text lies in the file, without its line end.
    CLongLineCache::SLine TextRange(int i) const;
    CLongLineCache::Reader Reader() const;
    void ForEachTextPiece(int i, qint64 nFromCol, const CLongLineCache::PieceTaker& take,
                          const CLongLineCache::Reader& read, CLongLineCache& longLines) const;

    CFollowedFile m_file;
    SEntryRule m_entryRule;
    CLineScanner m_lineScanner;  // the line being assembled, across passes
    CBlockPrescan m_prescan;     // the part of a long pass's scan done ahead
    CLineIndex m_arrLines;
    bool m_bEntryFormat = true;
    int m_nMaxLineLen = 0;
    int m_nMaxLines = kMaxLines;
    int m_nCurEntryStart = -1;
    int m_nCurEntryCont = -1;
    bool m_bLineLimitReached = false;
    bool m_bStartedOver = false;
    qint64 m_nStartOffset = 0;
    mutable CLongLineCache m_longLines;
};
