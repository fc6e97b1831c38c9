// SPDX-License-Identifier: MIT
#include "view/LogView.h"

#include <QKeyEvent>
#include <QScrollBar>
#include <QWheelEvent>

namespace {

// Turns scroll bar actions and wheel steps into moves of the view's top row and left column, and
// tracks the Shift key. Bar actions become scroll codes, which OnVScroll and OnHScroll carry out;
// the wheel feeds OnVScroll directly. Vertical moves go through ScrollToRow, which limits the row
// and decides whether the view follows the end of the log. Horizontal moves set the column here.
// The view's own position rules, and the bars are set to match it.
CLogView::EScrollCode ScrollCode(int nAction)
{
    switch (nAction) {
    case QAbstractSlider::SliderSingleStepSub:
        return CLogView::SB_LINEUP;
    case QAbstractSlider::SliderSingleStepAdd:
        return CLogView::SB_LINEDOWN;
    case QAbstractSlider::SliderPageStepSub:
        return CLogView::SB_PAGEUP;
    case QAbstractSlider::SliderPageStepAdd:
        return CLogView::SB_PAGEDOWN;
    case QAbstractSlider::SliderMove:
        return CLogView::SB_THUMBTRACK;
    default:
        return CLogView::SB_OTHER;
    }
}

} // namespace

// The bars only report what the user asked for; the view decides where it
// goes and puts the bar back at that place.
void CLogView::OnScrollBarAction(Qt::Orientation orientation, int nAction)
{
    const auto lock = LockWhileLoading();
    QScrollBar* pBar = orientation == Qt::Vertical ? verticalScrollBar() : horizontalScrollBar();
    // During an action the slider position already holds the requested place, while value() still
    // holds the old one.
    const int nTrackPos = pBar->sliderPosition();
    if (orientation == Qt::Vertical) {
        OnVScroll(ScrollCode(nAction), nTrackPos);
        pBar->setSliderPosition(m_nTopRow);
    } else {
        OnHScroll(ScrollCode(nAction), nTrackPos);
        pBar->setSliderPosition(m_nLeftCol);
    }
}

void CLogView::OnVScroll(EScrollCode nCode, int nTrackPos)
{
    const int nRows = GetRowCount();
    switch (nCode) {
    case SB_LINEUP:
        if (m_nTopRow > 0)
            ScrollToRow(m_nTopRow - 1);
        break;
    case SB_LINEDOWN:
        // The step past the last top row is let through on purpose: with 100 rows and a page of
        // 20, going down from 80 asks for 81, and ScrollToRow stays at 80 but turns following on.
        if (m_nTopRow < nRows)
            ScrollToRow(m_nTopRow + 1);
        break;
    case SB_PAGEUP:
        if (m_nTopRow > 0)
            ScrollToRow(m_nTopRow - Page());
        break;
    case SB_PAGEDOWN:
        if (m_nTopRow < nRows)
            ScrollToRow(m_nTopRow + Page());
        break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK:
        // An unmoved thumb must not reach ScrollToRow, which would stop following even at the last
        // top row.
        if (nTrackPos != m_nTopRow) {
            ScrollToRow(nTrackPos);
            UpdateVScrollBar();
        }
        break;
    case SB_OTHER:
        break;
    }
}

void CLogView::OnHScroll(EScrollCode nCode, int nTrackPos)
{
    const int nPage = HPage();
    int nLeftCol = m_nLeftCol;
    switch (nCode) {
    case SB_LINEUP:
        if (m_nLeftCol <= 0)
            return;
        nLeftCol = m_nLeftCol - 1;
        break;
    case SB_LINEDOWN:
        if (m_nLeftCol + nPage > m_store.MaxLineLen())
            return;
        nLeftCol = m_nLeftCol + 1;
        break;
    case SB_PAGEUP:
        nLeftCol = qMax(0, m_nLeftCol - nPage);
        break;
    case SB_PAGEDOWN:
        if (m_nLeftCol + nPage > m_store.MaxLineLen())
            return;
        // With a longest line of 100 and a page of 30, column 45 goes to 70, not 75. The check
        // above keeps the difference from falling below the current column.
        nLeftCol = m_nLeftCol + 2 * nPage > m_store.MaxLineLen() ? m_store.MaxLineLen() - nPage : m_nLeftCol + nPage;
        break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK:
        if (nTrackPos == m_nLeftCol)
            return;
        nLeftCol = nTrackPos;
        break;
    case SB_OTHER:
        return;
    }
    m_nLeftCol = nLeftCol;
    UpdateHScrollBar();
    Repaint();
}

// Positions are decided by the view, never by the scroll area.
void CLogView::scrollContentsBy(int /*nDx*/, int /*nDy*/)
{
}

// One row per wheel event, whatever its size.
void CLogView::wheelEvent(QWheelEvent* pEvent)
{
    const QPoint delta = pEvent->angleDelta();
    if (delta.y() == 0 && delta.x() != 0) {
        pEvent->ignore();
        return;
    }
    OnVScroll(delta.y() < 0 ? SB_LINEDOWN : SB_LINEUP);
    pEvent->accept();
}

void CLogView::keyPressEvent(QKeyEvent* pEvent)
{
    if (pEvent->key() == Qt::Key_Shift) {
        m_bShiftDown = true;
        // Key events go to the focused widget, so the release that clears the flag arrives here
        // too.
        setFocus();
    }
    // No key scrolls or selects: the base class would scroll with the arrows.
    QWidget::keyPressEvent(pEvent);
}

void CLogView::keyReleaseEvent(QKeyEvent* pEvent)
{
    if (pEvent->key() == Qt::Key_Shift)
        m_bShiftDown = false;
    QWidget::keyReleaseEvent(pEvent);
}
