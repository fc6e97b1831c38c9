// SPDX-License-Identifier: MIT
#pragma once

#include <QColor>

class QPalette;

// The colours of a log view's paint, one per role. Under a light palette
// they are the view's classic colours; under a dark one, counterparts of
// the same roles that keep text readable on a dark page.
struct SViewColors
{
    QColor page;             // background, separator, cells outside the selected entry
    QColor gutter;           // gutter band, behind the line numbers
    QColor selectedEntry;    // band of the selected entry and its cells
    QColor firstLineText;    // an entry's first line, and lines of no entry format
    QColor continuationText;
    QColor lineNumber;
    QColor markOuter;
    QColor markInner;
    QColor startMarker;
    QColor hoverBar;
    QColor frame;            // around the selected entry
    QColor selectedText;     // on highlight
    QColor highlight;        // the system's selection colour

    static SViewColors ForPalette(const QPalette& palette);
    // A palette whose window colour is dark.
    static bool IsDark(const QPalette& palette);
    // The contrast ratio of two opaque colours as WCAG 2 defines it, from
    // 1 (the same luminance) to 21 (black on white).
    static double ContrastRatio(const QColor& a, const QColor& b);
};
