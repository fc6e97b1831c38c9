// SPDX-License-Identifier: MIT
#include "view/ViewColors.h"

#include <QPalette>

#include <cmath>

namespace {

constexpr int kDarkLightness = 128;

SViewColors LightColors(const QColor& highlight)
{
    return {
        .page{250, 250, 250},
        .gutter{190, 190, 190},
        .selectedEntry{230, 230, 230},
        .firstLineText{0, 0, 0},
        .continuationText{80, 80, 80},
        .lineNumber{255, 255, 255},
        .markOuter{255, 255, 255},
        .markInner{234, 183, 102},
        .startMarker{255, 0, 0},
        .hoverBar{0, 0, 0},
        .frame{0, 0, 255},
        .selectedText{255, 255, 255},
        .highlight = highlight,
    };
}

// Text reaches at least 4.5:1 on the page and on the selected band, the
// marks, bars and frame at least 3:1 on what they cross.
SViewColors DarkColors(const QColor& highlight)
{
    const QColor white(255, 255, 255);
    const QColor black(0, 0, 0);
    return {
        .page{30, 30, 30},
        .gutter{62, 62, 62},
        .selectedEntry{50, 54, 64},
        .firstLineText{232, 232, 232},
        .continuationText{170, 170, 170},
        .lineNumber{215, 215, 215},
        .markOuter{24, 24, 24},
        .markInner{234, 183, 102},
        .startMarker{255, 96, 96},
        .hoverBar{235, 235, 235},
        .frame{100, 160, 255},
        // Dark palettes' highlights range from deep to pale blue.
        .selectedText = SViewColors::ContrastRatio(white, highlight) >= SViewColors::ContrastRatio(black, highlight)
            ? white
            : black,
        .highlight = highlight,
    };
}

double Luminance(const QColor& color)
{
    const auto channel = [](int n) {
        const double c = n / 255.0;
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(color.red()) + 0.7152 * channel(color.green()) + 0.0722 * channel(color.blue());
}

} // namespace

SViewColors SViewColors::ForPalette(const QPalette& palette)
{
    // The selection colour whether or not the window is active.
    const QColor highlight = palette.color(QPalette::Active, QPalette::Highlight);
    return IsDark(palette) ? DarkColors(highlight) : LightColors(highlight);
}

bool SViewColors::IsDark(const QPalette& palette)
{
    return palette.color(QPalette::Window).lightness() < kDarkLightness;
}

double SViewColors::ContrastRatio(const QColor& a, const QColor& b)
{
    const double la = Luminance(a);
    const double lb = Luminance(b);
    return (qMax(la, lb) + 0.05) / (qMin(la, lb) + 0.05);
}
