// SPDX-License-Identifier: MIT
#include "view/LogView.h"

#include "res/StringTable.h"
#include "view/LogViewHost.h"
#include "view/LogViewPainter.h"

#include <QLocale>
#include <QPaintEvent>
#include <QResizeEvent>

void CLogView::paintEvent(QPaintEvent* pEvent)
{
    UpdateVScrollBar();
    UpdateHScrollBar();
    const CLogViewPainter::SResult result = CLogViewPainter(*this).Paint(pEvent->rect());
    if (result.bLastRowDrawn)
        m_bFollow = true;
    // The load's progress has the status line until it ends.
    if (!IsLoading() && !IsDecompressing())
        m_host.SetStatusText(result.strStatus);
    UpdateFollowNotice();
}

void CLogView::UpdateFollowNotice()
{
    if (m_bFollow)
        m_nUnseenRows = 0;
    if (m_nUnseenRows == 0) {
        m_host.SetFollowNotice(InputEnded() ? StringTable::Load(StringTable::IDS_INPUT_ENDED) : QString());
        return;
    }
    const int nText = m_nUnseenRows == 1 ? StringTable::IDS_NEW_LINE : StringTable::IDS_NEW_LINES;
    m_host.SetFollowNotice(StringTable::Load(nText).arg(QLocale(QLocale::French).toString(m_nUnseenRows)));
}

// The client area also changes when a scroll bar comes or goes: a view that
// follows the log keeps its last row whole at the bottom.
void CLogView::resizeEvent(QResizeEvent* pEvent)
{
    QAbstractScrollArea::resizeEvent(pEvent);
    if (m_bFollow)
        ScrollToRow(GetRowCount());
    else
        RefreshView();
}
