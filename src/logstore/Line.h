// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

// One stored physical line of the log, as the rest of the program sees it.
// The store keeps only a compact index; a CLine is materialised on demand
// with its text decoded from the file.
class CLine
{
public:
    CLine() = default;
    CLine(const QString& strText, int nEntryStart, int nPosInEntry);
    CLine(const CLine& other);
    CLine& operator=(const CLine& other);

    QString m_strText;
    // On an entry's first line, the number of its continuation lines; only
    // the number is kept, nothing needs their texts.
    int m_nContCount = 0;
    int m_nEntryStart = -1;
    int m_nPosInEntry = 0;
    int m_nLineNumber = 0;
    bool m_bMarked = false;
};
