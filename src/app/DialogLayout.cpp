// SPDX-License-Identifier: MIT
#include "app/DialogLayout.h"

#include "view/LogView.h"

#include <QScrollBar>
#include <QStyle>

#include <algorithm>
#include <climits>
#include <cmath>
#include <numeric>

CDialogLayout::CDialogLayout(const QList<SControl>& strip, const QRect& rcView, int nFirstWidth)
    : m_strip(strip)
    , m_rcView(rcView)
    , m_nLeft(rcView.left())
    , m_nRight(nFirstWidth - rcView.left() - rcView.width())
{
    QList<int> order(strip.size());
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(), [&](int a, int b) { return strip[a].rc.left() < strip[b].rc.left(); });
    // Controls whose columns overlap belong to one block.
    for (const int i : order) {
        const QRect& rc = strip[i].rc;
        if (m_blocks.isEmpty() || rc.left() > m_blocks.last().rc.right())
            m_blocks.append(SBlock{rc, {}});
        m_blocks.last().rc |= rc;
        m_blocks.last().controls.append(i);
    }
    m_nStripTop = m_blocks.isEmpty() ? 0 : INT_MAX;
    for (const SBlock& block : m_blocks) {
        m_nStripBottom = qMax(m_nStripBottom, block.rc.bottom() + 1);
        m_nStripTop = qMin(m_nStripTop, block.rc.top());
    }
    m_nBandGap = rcView.top() - m_nStripBottom;
}

QList<CDialogLayout::SControl> CDialogLayout::Place(int nWidth) const
{
    const QList<SPlacement> placements = Flow(nWidth);
    QList<SControl> placed = m_strip;
    for (qsizetype b = 0; b < m_blocks.size(); ++b) {
        const SBlock& block = m_blocks[b];
        const SPlacement& p = placements[b];
        // Both edges scale, so that neighbours stay apart as they were.
        const auto scaled = [&](int x) { return block.rc.left() + int(std::lround((x - block.rc.left()) * p.dScale)); };
        for (const int i : block.controls) {
            const QRect& rc = m_strip[i].rc;
            const int nLeft = scaled(rc.left());
            placed[i].rc = QRect(nLeft + p.nDx, rc.top() + p.nDy, scaled(rc.left() + rc.width()) - nLeft, rc.height());
        }
    }
    return placed;
}

int CDialogLayout::ViewTop(int nWidth) const
{
    return m_rcView.top() + ViewShift(nWidth);
}

int CDialogLayout::ViewShift(int nWidth) const
{
    return StripBottom(nWidth) - m_nStripBottom;
}

QSize CDialogLayout::MinSize(const QSize& first, const QSize& available, const QSize& minView) const
{
    const int nWidth = qMax(MinWidth(minView.width()), qMin(first.width(), available.width()));
    // Narrower is no lower: the view starts lowest at the least width. The
    // space below the view counts its last row, as the dialog's margin does.
    const int nBelow = first.height() - m_rcView.bottom();
    return {nWidth, qMax(qMin(first.height(), available.height()), ViewTop(nWidth) + minView.height() + nBelow)};
}

QSize CDialogLayout::MinViewSize(const CLogView& view)
{
    const int nBar = view.style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, view.verticalScrollBar());
    const int nFrame = 2 * view.frameWidth();
    return {view.m_gutter.m_nxText + kMinViewColumns * view.m_nCharWidth + nBar + nFrame,
            kMinViewRows * view.m_nLineHeight + nBar + nFrame};
}

int CDialogLayout::MinWidth(int nViewWidth) const
{
    int nWidest = 0;
    for (const SBlock& block : m_blocks)
        nWidest = qMax(nWidest, int(std::ceil(block.rc.width() * kMinNarrowing)));
    return m_nLeft + qMax(nViewWidth, nWidest) + m_nRight;
}

// Blocks keep their first places while they fit; the first that does not
// opens a band at the left margin, and those after it follow it there at
// their first distances.
QList<CDialogLayout::SPlacement> CDialogLayout::Flow(int nWidth) const
{
    const int nLimit = nWidth - m_nRight;
    QList<SPlacement> placements;
    int nBandBottom = m_nStripTop;
    int nPrevRight = 0;       // where the last placed block ends
    int nPrevFirstRight = 0;  // and where it ended at the first width
    for (const SBlock& block : m_blocks) {
        const QRect& rc = block.rc;
        const bool bFirst = placements.isEmpty();
        int nLeft = bFirst ? rc.left() : nPrevRight + rc.left() - nPrevFirstRight;
        int nDy = bFirst ? 0 : placements.last().nDy;
        if (nLeft > m_nLeft && nLeft + rc.width() > nLimit) {
            nLeft = m_nLeft;
            nDy = nBandBottom + m_nBandGap - m_nStripTop;
        }
        SPlacement p{nLeft - rc.left(), nDy};
        if (rc.width() > nLimit - nLeft)
            p.dScale = qMax(0.0, double(nLimit - nLeft) / rc.width());
        nPrevRight = nLeft + int(std::lround(rc.width() * p.dScale));
        nPrevFirstRight = rc.left() + rc.width();
        nBandBottom = qMax(nBandBottom, rc.bottom() + 1 + nDy);
        placements.append(p);
    }
    return placements;
}

int CDialogLayout::StripBottom(int nWidth) const
{
    int nBottom = 0;
    const QList<SControl> placed = Place(nWidth);
    for (const SControl& control : placed)
        nBottom = qMax(nBottom, control.rc.bottom() + 1);
    return nBottom;
}
