// SPDX-License-Identifier: MIT
#pragma once

#include <QList>
#include <QRect>
#include <QSize>

class CLogView;

// Where the controls above the view (the strip) go when the window is
// narrower than its first size, as on a small or scaled screen. The strip
// falls into blocks, the runs of controls that share columns (the open
// button, the search grid, the position and settings column, the filter
// buttons). At the first width or wider every control keeps its first
// geometry. Narrower, the blocks that no longer fit wrap, in order, onto
// bands below the first one, and the view moves down under the last band; a
// block wider than the window on its own is narrowed to fit.
class CDialogLayout
{
public:
    struct SControl
    {
        int nId;
        QRect rc;
    };

    CDialogLayout() = default;
    // strip: the controls above the view at their first geometry; rcView
    // and nFirstWidth: the view's first geometry and the client's width.
    CDialogLayout(const QList<SControl>& strip, const QRect& rcView, int nFirstWidth);

    // The strip's geometry at client width nWidth.
    QList<SControl> Place(int nWidth) const;
    // Where the view starts at client width nWidth, and how far below its
    // first place that is.
    int ViewTop(int nWidth) const;
    int ViewShift(int nWidth) const;
    // The least client size: as small as the screen's free area allows
    // while the first size does not fit it (else the first size), but never
    // so small that the view gets less than minView or a block less than
    // kMinNarrowing of its width.
    QSize MinSize(const QSize& first, const QSize& available, const QSize& minView) const;
    // The least view: kMinViewColumns text columns right of its gutter and
    // kMinViewRows rows, with its scroll bars.
    static QSize MinViewSize(const CLogView& view);

    static constexpr int kMinViewColumns = 40;
    static constexpr int kMinViewRows = 3;
    static constexpr double kMinNarrowing = 0.75;

private:
    struct SBlock
    {
        QRect rc;             // bounding rectangle at the first geometry
        QList<int> controls;  // indexes into m_strip
    };
    struct SPlacement
    {
        int nDx = 0;
        int nDy = 0;
        double dScale = 1;  // horizontal narrowing, from the block's left edge
    };

    QList<SPlacement> Flow(int nWidth) const;
    int MinWidth(int nViewWidth) const;
    // Below the lowest control at client width nWidth.
    int StripBottom(int nWidth) const;

    QList<SControl> m_strip;
    QRect m_rcView;
    QList<SBlock> m_blocks;  // left to right
    int m_nLeft = 0;         // margins, as the view has them
    int m_nRight = 0;
    int m_nStripTop = 0;     // at the first width
    int m_nStripBottom = 0;
    int m_nBandGap = 0;      // between bands, as between the strip and the view
};
