// SPDX-License-Identifier: MIT
#include "logstore/Line.h"

// Builds and copies lines whose number follows from their place: entry start 10 and position 2
// give 13, as numbers count from 1.
CLine::CLine(const QString& strText, int nEntryStart, int nPosInEntry)
    : m_strText(strText)
    , m_nEntryStart(nEntryStart)
    , m_nPosInEntry(nPosInEntry)
    , m_nLineNumber(nEntryStart + nPosInEntry + 1)
{
}

CLine::CLine(const CLine& other)
{
    *this = other;
}

// The line number is derived, never copied.
CLine& CLine::operator=(const CLine& other)
{
    m_strText = other.m_strText;
    m_nContCount = other.m_nContCount;
    m_nEntryStart = other.m_nEntryStart;
    m_nPosInEntry = other.m_nPosInEntry;
    m_bMarked = other.m_bMarked;
    // A default line, with entry start -1, keeps number 0 when copied.
    m_nLineNumber = m_nEntryStart + m_nPosInEntry + 1;
    return *this;
}
