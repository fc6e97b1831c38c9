// SPDX-License-Identifier: MIT
#pragma once

#include "cli/EntryPrinter.h"
#include "cli/ParallelCutter.h"
#include "logstore/EntryRule.h"
#include "logstore/LineScanner.h"

#include <optional>

// Hands the blocks read to the scanner, whose lines go to
// the entry printer; under a filter whose key UTF-8 text can be searched
// for, the stretches of a block where the key does not occur are jumped
// over instead, while no entry is being printed: only their line feeds are
// counted, and only their last lines are cut, to find where the entry
// under way starts. A rare text is then found at the speed of a byte search;
// where lines are wanted, two threads cut them.
class CBlockSkimmer
{
public:
    // scanner cuts the file's lines by rule.
    CBlockSkimmer(CLineScanner& scanner, const SEntryRule& rule, CEntryPrinter& entries);

    // Starts over with the file, just opened.
    void BeginFile();
    // The bytes that follow the scanner's offset; returns how many it used.
    qint64 Feed(const char* data, qint64 nBytes);

private:
    // Feed's cutting, of the lines the scanner has not had.
    qint64 CutBlock(const char* data, qint64 nBytes);
    void KeepCut(const char* data, qint64 nBytes);
    void FeedFirstLine(const char* data, qint64 nBytes);
    // Skips the lines between offsets nFrom and nTo of the block.
    void Jump(qint64 nFrom, qint64 nTo);
    // The last first line of an entry among the lines between offsets nFrom
    // and nTo of the block, the first of them being line nFirstLine.
    std::optional<CEntryPrinter::SEntryStart> LastEntryStart(qint64 nFrom, qint64 nTo, int nFirstLine);

    CLineScanner& m_scanner;
    const SEntryRule& m_rule;
    CEntryPrinter& m_entries;
    const char* m_data = nullptr;
    qint64 m_nOffset = 0;  // of m_data in the file
    qint64 m_nBlockBytes = 0;
    // The start of the line the last block's end cut, and that line joined
    // whole from it and the next block.
    QByteArray m_cut;
    QByteArray m_joined;
    // How far past the next occurrence of the key lines are cut: it grows
    // while no stretch is jumped over, from block to block.
    qint64 m_nCutAhead = 0;
    // Cuts the last lines of a stretch jumped over, for the entry rule alone.
    CLineScanner m_probe;
    qint64 m_nProbedStart = -1;
    CParallelCutter m_cutter;
};
