#include "view/LogView.h"

#include <QMouseEvent>

void CLogView::mouseMoveEvent(QMouseEvent* pEvent)
{
    m_bMouseTracked = true;
    m_ptMouse = pEvent->position().toPoint();
    m_nMouseRow = m_ptMouse.y() / m_nLineHeight;
    Repaint();
    QAbstractScrollArea::mouseMoveEvent(pEvent);
}

void CLogView::leaveEvent(QEvent* pEvent)
{
    m_bMouseTracked = false;
    Repaint();
    QAbstractScrollArea::leaveEvent(pEvent);
}
