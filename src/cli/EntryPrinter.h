// SPDX-License-Identifier: MIT
#pragma once

#include "cli/HeldBytes.h"
#include "logstore/BlockReader.h"
#include "logstore/LineScanner.h"
#include "search/Needle.h"

#include <QByteArray>
#include <QString>

#include <limits>
#include <memory>
#include <optional>

class CFollowedFile;
class CLinePrinter;

// Prints the entries of the file that a filter keeps, as
// CEntryFilter keeps them, from its lines handed over one after the other
// as they are cut: every line of each entry that has a qualifying line,
// those before that line read again from the file when it comes. Of the
// entry under way only where it starts is held, never its lines, so that
// memory does not grow with the file nor with an entry.
class CEntryPrinter
{
public:
    // The first line of an entry.
    struct SEntryStart
    {
        qint64 nOffset = 0;
        int nLine = 0;
    };

    static constexpr qint64 kNoKey = std::numeric_limits<qint64>::max();

    // The file's lines, cut by scanner, go to lines. An empty strFilter
    // keeps every line; nPos is a 0-based column or -1.
    CEntryPrinter(const CFollowedFile& file, const CLineScanner& scanner, CLinePrinter& lines, const QString& strFilter,
                  int nPos);

    // More lines than this end the print.
    void SetMaxLines(int nMaxLines) { m_nMaxLines = nMaxLines; }
    // Starts over at the first line of the file.
    void BeginFile();
    // The bytes about to be cut: the lines lying whole in them are read there.
    void SetBlock(qint64 nOffset, QByteArrayView bytes);
    // The next line of the file.
    void Take(const SScannedLine& line);
    // nLines lines that were not cut, none qualifying, the last first line
    // among them at lastStart (none: the entry under way goes on).
    // Precondition: !Printing().
    void Skip(qint64 nLines, const std::optional<SEntryStart>& lastStart);

    // Whether lines that do not hold the filter's key may go uncut: UTF-8
    // lines without it never qualify.
    bool CanSkip() const;
    // Whether lines are grouped into entries (see CLogStore::FirstOfEntry).
    bool Grouping() const { return m_bGrouping; }
    // Whether the entry under way is kept: its lines are printed as they come.
    bool Printing() const { return m_entry.bKept; }
    // Where the filter's key first occurs in the block at or after file
    // offset nFrom, whatever line it is in; kNoKey when nowhere.
    qint64 NextKeyAt(qint64 nFrom);

    // The first file offset that may still be read again: the start of
    // the entry under way while it may yet be kept, else of the line
    // under way.
    qint64 EarliestNeeded() const;

    int LineCount() const { return m_nLines; }
    bool LimitReached() const { return m_bLimitReached; }
    // Whether lines are still wanted: the limit not reached, printing not stopped.
    bool GoesOn() const;

private:
    struct SEntry
    {
        SEntryStart start;
        bool bKept = false;
    };

    bool Qualifies(const SScannedLine& line, bool bFirst);
    // The lines between file offsets nFrom and nTo, from line nFirst on,
    // cut again.
    void PrintAgain(qint64 nFrom, qint64 nTo, int nFirst);
    void PrintLine(int nLine, const SScannedLine& line, const SHeldBytes& held);
    // The bytes of a line no longer than a block, from held or the file;
    // empty when the file no longer holds them.
    QByteArrayView LineBytes(const SScannedLine& line, qint64 nBytes, const SHeldBytes& held);

    const CFollowedFile& m_file;
    const CLineScanner& m_scanner;
    CLinePrinter& m_lines;
    std::unique_ptr<CNeedle> m_pNeedle;
    int m_nPos;
    int m_nMaxLines = std::numeric_limits<int>::max();
    int m_nLines = 0;
    bool m_bGrouping = true;
    bool m_bLimitReached = false;
    SEntry m_entry;
    SHeldBytes m_held;
    // The key's first occurrence in the block from m_nKeyFrom on.
    qint64 m_nKeyFrom = kNoKey;
    qint64 m_nKeyAt = kNoKey;
    CBlockReader m_reader;
    QByteArray m_longBuffer;
    // Cuts an entry's earlier lines again, from m_againHeld or the file.
    CLineScanner m_again;
    SHeldBytes m_againHeld;
    QByteArray m_againBuffer;
    int m_nAgainLine = 0;
};
