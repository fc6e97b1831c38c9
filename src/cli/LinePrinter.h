// SPDX-License-Identifier: MIT
#pragma once

#include "logstore/TextCodec.h"

#include <QByteArrayView>

#include <atomic>

class CLogFile;
class CPrintOutput;

// Writes lines of a log as the view shows them: their text as UTF-8, TABs
// as four spaces, each ended by "\n", after its number in the file when
// asked.
class CLinePrinter
{
public:
    CLinePrinter(CPrintOutput& output, bool bLineNumbers, const std::atomic_bool& bStop);

    // Whether printing goes on: not interrupted, the output still open.
    bool CanPrint() const;
    qint64 PrintedCount() const { return m_nPrinted; }

    // Line nLine (0-based) from its bytes, line end included; bPlain and
    // bCrLf as the scanner tells them.
    void Print(int nLine, QByteArrayView line, bool bPlain, bool bCrLf, EEncoding encoding);
    // Line nLine, of nBytes at nOffset, a piece at a time: never the whole
    // line in memory, however long it is.
    void PrintLong(CLogFile& file, int nLine, qint64 nOffset, qint64 nBytes, bool bCrLf, EEncoding encoding);

private:
    void PrintLineNumber(int nLine);
    // Prints a line's text, or a piece of it cut between characters.
    void PrintText(QByteArrayView text, EEncoding encoding);

    CPrintOutput& m_output;
    bool m_bLineNumbers;
    const std::atomic_bool& m_bStop;
    qint64 m_nPrinted = 0;
};
