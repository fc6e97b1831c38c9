// SPDX-License-Identifier: MIT
#pragma once

#include <QList>

// Where the last search stands: the occurrences' columns in the row
// examined last (m_arrMatchCols, of entry m_nMatchEntry), the index of the
// selected one, and the entry where the last hit was accepted, which an
// entry-wise search passes over.
struct SSearchCursor
{
    // The file is gone: its entries and occurrences with it. The index is
    // the window's and stays.
    void ForgetFile()
    {
        m_nMatchEntry = m_nFoundEntry = -1;
        m_arrMatchCols = QList<int>();
    }

    int m_nMatchIndex = -1;
    int m_nMatchEntry = -1;
    int m_nFoundEntry = -1;
    QList<int> m_arrMatchCols;
};
