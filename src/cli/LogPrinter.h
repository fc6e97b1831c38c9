#pragma once

#include "logstore/BlockReader.h"
#include "logstore/LogStore.h"
#include "search/EntryFilter.h"

#include <QByteArray>

#include <atomic>
#include <memory>

class CPrintOutput;

// A log read as the viewer reads it, whose lines that pass a filter are
// written to an output: the whole file first, then what is appended.
class CLogPrinter
{
public:
    enum class EResult { Printed, OpenFailed, BadFormat, TooManyLines, KeptChanging };

    // An empty strFilter keeps every line; nPos is a 0-based column or -1.
    CLogPrinter(CPrintOutput& output, const QString& strFilter, int nPos, bool bLineNumbers,
                const std::atomic_bool& bStop);
    ~CLogPrinter();

    // Reads the whole file and prints the lines that pass. A last line
    // without its line feed is printed too, unless the file is followed
    // (bFollow): it is then printed once its line feed has come.
    EResult PrintFile(const QString& strPath, bool bFollow);
    // Reads what was appended since the last call and prints the lines that
    // pass; a file found reset is read again from its start, after a notice
    // on standard error. Printed while following goes on; OpenFailed once
    // for a reset file that cannot be opened again, however many polls it
    // takes; TooManyLines and KeptChanging end the run.
    EResult PrintAppended();

    bool HasPrinted() const { return m_bPrinted; }
    CLogStore& Store() { return m_store; }
    const CLogStore& Store() const { return m_store; }

private:
    // Reads the file to its end, prints the lines that pass, and from then on
    // filters the lines of each pass.
    EResult PrintWhole();
    // Prints what the filter keeps of lines [nFrom, nTo), just read.
    void PrintKept(int nFrom, int nTo);
    // Prints lines [nFrom, nTo).
    void PrintLines(int nFrom, int nTo);
    // Prints line nLine from its bytes in the file, line end included.
    void PrintLine(int nLine, QByteArrayView line);
    // Prints line nLine, of nBytes at nOffset, a piece at a time; false when
    // the file no longer holds it all.
    bool PrintLongLine(int nLine, qint64 nOffset, qint64 nBytes);
    void PrintLineNumber(int nLine);
    // Prints a line's text, or a piece of it cut between characters.
    void PrintText(QByteArrayView text);

    CPrintOutput& m_output;
    bool m_bLineNumbers;
    const std::atomic_bool& m_bStop;
    CLogStore m_store;
    std::unique_ptr<CEntryFilter> m_pFilter;
    CBlockReader m_reader;
    int m_nLastKept = -1;
    bool m_bPrinted = false;
    bool m_bFollow = false;
    bool m_bReopenFailed = false;
};
