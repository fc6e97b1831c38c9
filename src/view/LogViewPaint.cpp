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
    m_host.SetStatusText(result.strStatus);
}

void CLogView::resizeEvent(QResizeEvent* pEvent)
{
    QAbstractScrollArea::resizeEvent(pEvent);
    RefreshView();
}
