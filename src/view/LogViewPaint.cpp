#include "view/LogView.h"

#include "view/LogViewHost.h"
#include "view/LogViewPainter.h"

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
    if (!IsLoading())
        m_host.SetStatusText(result.strStatus);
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
