#pragma once

#include <QRect>
#include <QString>

class CLogView;

// Draws the visible rows of a log view onto its viewport.
class CLogViewPainter
{
public:
    struct SResult
    {
        bool bLastRowDrawn = false;
        QString strStatus;
    };

    explicit CLogViewPainter(const CLogView& view);
    SResult Paint(const QRect& area);

private:
    const CLogView& m_view;
};
