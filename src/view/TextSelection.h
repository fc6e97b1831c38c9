// SPDX-License-Identifier: MIT
#pragma once

// The text selected in the selected row: columns m_nSelStartCol to
// m_nSelEndCol, both included. m_bHasSel while a selection is shown or being
// dragged; m_bSelDone once it is complete and holds the search text.
struct STextSelection
{
    void Clear() { *this = STextSelection(); }
    // A complete selection of columns nStartCol to nEndCol.
    void Select(int nStartCol, int nEndCol)
    {
        m_nSelStartCol = nStartCol;
        m_nSelEndCol = nEndCol;
        m_bHasSel = m_bSelDone = true;
    }
    bool IsBeingDragged() const { return m_bHasSel && !m_bSelDone; }

    int m_nSelStartCol = -1;
    int m_nSelEndCol = -1;
    bool m_bHasSel = false;
    bool m_bSelDone = false;
};
