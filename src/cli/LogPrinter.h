// SPDX-License-Identifier: MIT
#pragma once

#include "cli/BlockSkimmer.h"
#include "cli/EntryPrinter.h"
#include "cli/LinePrinter.h"
#include "logstore/EntryRule.h"
#include "logstore/FollowedFile.h"
#include "logstore/LineScanner.h"

#include <atomic>

class CPrintOutput;

// A log read as the viewer reads it, whose lines that pass a filter are
// written to an output: the whole file first, then what is appended. The
// lines are printed as they are read, in one pass over the file, and none is
// indexed: memory stays the same whatever the size of the file.
class CLogPrinter
{
public:
    // StreamFailed: a stream (see CLogFile::OpenSource) stopped before its
    // end, as File()->Source() tells why; what came before was printed.
    enum class EResult { Printed, OpenFailed, BadFormat, TooManyLines, KeptChanging, StreamFailed };

    // An empty strFilter keeps every line; nPos is a 0-based column or -1.
    CLogPrinter(CPrintOutput& output, const QString& strFilter, int nPos, bool bLineNumbers,
                const std::atomic_bool& bStop);

    // Reads the whole file and prints the lines that pass. A last line
    // without its line feed is printed too, unless the file is followed
    // (bFollow): it is then printed once its line feed has come. A file
    // without any line is BadFormat, unless followed. A stream is read to
    // its end, followed or not, as its bytes come: it cannot be reset.
    EResult PrintFile(const QString& strPath, bool bFollow);
    // Reads what was appended since the last call and prints the lines that
    // pass; a file found reset is read again from its start, after a notice
    // on standard error. Printed while following goes on; OpenFailed once
    // for a reset file that cannot be opened again, however many polls it
    // takes; TooManyLines and KeptChanging end the run.
    EResult PrintAppended();

    bool HasPrinted() const { return m_lines.PrintedCount() > 0; }
    bool IsStream() const { return m_file.IsStream(); }
    // Why the file could not be opened, after OpenFailed.
    int OpenError() const { return m_file.OpenError(); }
    // More lines than this end the print (lower only to test the limit).
    void SetMaxLines(int nMaxLines) { m_entries.SetMaxLines(nMaxLines); }
    // The open file (null when none) and how far it was read.
    const CLogFile* File() const { return m_file.File(); }
    qint64 ReadOffset() const { return m_file.Offset(); }

private:
    // Opens strPath to read it from its start, saying so when it is the
    // file printed before, read again.
    bool Open(const QString& strPath);
    // Reads the file just opened to its end, printing the lines that pass;
    // a file found reset meanwhile is read again from its start.
    EResult PrintWhole();
    // Prints the last line as if its line feed had been written.
    void PrintUnfinishedLine();
    // One pass over what the file holds beyond the last one.
    CFollowedFile::EPass ReadPass();
    // For a stream that may still give bytes: waits a little for them,
    // what was printed first flushed; false when none can come.
    bool WaitForStream();
    // The bytes read, cut into lines that go to the entry printer.
    qint64 Feed(const char* data, qint64 nBytes);
    // Says on standard error that what follows is the file read again.
    void SayReset();

    CPrintOutput& m_output;
    const SEntryRule m_entryRule;
    CFollowedFile m_file;
    CLineScanner m_scanner;
    CLinePrinter m_lines;
    CEntryPrinter m_entries;
    CBlockSkimmer m_skimmer;
    // Lines printed when the file was last read from its start.
    qint64 m_nPrintedAtStart = 0;
    bool m_bFollow = false;
    bool m_bReopenFailed = false;
};
