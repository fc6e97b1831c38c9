#pragma once

#include "logstore/EntryRule.h"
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
    // The rule OpenFile groups lines with, unless m_strEntryTemplate was
    // already set.

    // One pass reads at most this many bytes (and stops sooner once it has
    // read for a few tens of milliseconds): the rest waits for the next pass.
    static constexpr qint64 kPassBytes = 32 << 20;

    // What one read pass did: nothing, read bytes (storing lines
    // [nFirstNew, nEndNew), maybe none when a line still lacks its end), or
    // found the file reset (shorter, its text changed, or another file at
    // its path once this one has nothing more) or holding more than
    // m_nMaxLines lines; in these two cases the store was closed.
    struct SReadStatus
    {
        enum class EKind { Unchanged, Read, Reset, TooManyLines };
        EKind eKind = EKind::Unchanged;
        int nFirstNew = 0;
        int nEndNew = 0;

        explicit operator bool() const { return eKind == EKind::Read; }
        bool Closed() const { return eKind == EKind::Reset || eKind == EKind::TooManyLines; }
    };

    // Reads what the file holds beyond the last pass, up to one pass's worth.
    SReadStatus ReadAvailable();

    // For a reader that goes through the file once and keeps no index: the
    // bytes read go to feed instead of the scanner, which feed cuts with
    // m_lineScanner as it needs (whole, or skipping stretches it has no use
    // for) and returns how many it used; the lines cut go to take, and none
    // is stored.
    using Feeder = std::function<qint64(const char* data, qint64 nBytes)>;
    void StreamTo(const CLineScanner::LineHandler& take, Feeder feed);

    // Whether a line is the first of an entry, from whether it has the
    // entry rule's form (bStartsEntry) and whether it is the file's first
    // line: a first line without it turns grouping (bGrouping) off for the
    // whole file, every line then being an entry of its own.
    static bool FirstOfEntry(bool bStartsEntry, bool bFirstLine, bool& bGrouping);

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

    // Stores the unfinished last line as if its line end had been written:
    // for a file read once to its end, not followed.
    void StoreUnfinishedLine();

    // Whether the last read stopped at m_nMaxLines, the store being closed.
    bool LineLimitReached() const { return m_bLineLimitReached; }

    // Drops the file and every line.
    void Close();
    bool IsOpen() const { return m_pFile != nullptr; }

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
    void ForEachTextPiece(int i, qint64 nFromCol, const CLongLineCache::PieceTaker& take) const;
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

    std::unique_ptr<CLogFile> m_pFile;
    QString m_strPath;
    QString m_strEntryTemplate;
    QString m_strSessionOpen;
    QString m_strSessionClose;
    bool m_bEntryFormat = true;
    QByteArray m_szReadBuf;      // one reused block buffer for every read
    CLineScanner m_lineScanner;  // the line being assembled, across passes
    qint64 m_nFileSize = 0;
    int m_nMaxLineLen = 0;
    int m_nMaxLines = kMaxLines;  // lower only to test the limit
    int m_nCurEntryStart = -1;
    int m_nCurEntryCont = -1;
    CLineIndex m_arrLines;

private:
    qint64 Feed(const char* data, qint64 nBytes);
    void StoreLine(const SScannedLine& line);
    bool TextUnchanged();
    // procfs and the like: the size says empty, reading gives text.
    bool IsGenerated() const { return m_nFileSize == 0 && m_lineScanner.Offset() > 0; }
    void RememberTail(const char* data, qint64 nBytes);
    QByteArray ReadBytes(qint64 nOffset, qint64 nBytes) const;
    // Where line i's text lies in the file, without its line end.
    CLongLineCache::SLine TextRange(int i) const;
    CLongLineCache::Reader Reader() const;

    // The last bytes read, compared at each pass to notice a file
    // rewritten in place.
    QByteArray m_tailSample;
    bool m_bLineLimitReached = false;
    mutable CLongLineCache m_longLines;
    SEntryRule m_entryRule;
    Feeder m_feed;
};
