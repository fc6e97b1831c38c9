// SPDX-License-Identifier: MIT
#pragma once

// The view's columns left of the text, in pixels from the viewport's left
// edge: the line numbers when shown, the marks, then the text. Zones end
// before their End.
struct SGutter
{
    // Places of the line-number column: seven, more for larger files.
    static constexpr int kMinNumberDigits = 7;

    SGutter() { LayOut(true); }

    // Lays the columns out for the current digit count.
    void LayOut(bool bNumbers);
    bool AreNumbersShown() const { return m_nxNumberEnd > m_nxNumber; }

    bool IsInNumbers(int x) const { return x < m_nxNumberEnd; }
    bool IsInMarks(int x) const { return m_nxMarks <= x && x < m_nxMarksEnd; }
    // Presses right of the marks act on the text, the gap before it included.
    bool IsRightOfMarks(int x) const { return x >= m_nxMarksEnd; }

    int m_nNumberDigits = kMinNumberDigits;
    int m_nxNumber = 0;
    int m_nxNumberEnd = 0;
    int m_nxMarks = 0;
    int m_nxMarksEnd = 0;
    int m_nxText = 0;
};
