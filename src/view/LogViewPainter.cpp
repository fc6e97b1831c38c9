#include "view/LogViewPainter.h"

#include "view/LogView.h"

#include <QPainter>

CLogViewPainter::CLogViewPainter(const CLogView& view)
    : m_view(view)
{
}

CLogViewPainter::SResult CLogViewPainter::Paint(const QRect& area)
{
    QPainter painter(m_view.viewport());
    painter.fillRect(area, QColor(250, 250, 250));
    return {};
}
