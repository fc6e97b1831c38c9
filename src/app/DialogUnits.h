// SPDX-License-Identifier: MIT
#pragma once

#include <QRect>
#include <QSize>

class QFont;

// Converts dialog units to pixels. A horizontal unit is a quarter of the
// dialog font's average character width (measured over "A".."Z" and
// "a".."z"), a vertical unit an eighth of its height, so that a template
// keeps its proportions with any dialog font. On Linux the dialog font is
// the system UI font.
class CDialogUnits
{
public:
    CDialogUnits(int nBaseX, int nBaseY);
    static CDialogUnits FromFont(const QFont& font);

    int BaseX() const { return m_nBaseX; }
    int BaseY() const { return m_nBaseY; }
    int ToPixelsX(int x) const;
    int ToPixelsY(int y) const;
    QSize ToPixels(const QSize& size) const;
    // Each edge is converted on its own, so neighbouring controls stay
    // exactly adjacent.
    QRect ToPixels(const QRect& rc) const;

private:
    int m_nBaseX;
    int m_nBaseY;
};
