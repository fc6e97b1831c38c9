// SPDX-License-Identifier: MIT
#include "ViewFixture.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QKeyEvent>
#include <QTest>

// Waiting runs the event loop in short steps, so a load that depends on events can go on
// meanwhile. A load that ended without an active follow timer counts as failed, as does one that
// outlasts the deadline.
bool WaitLoaded(CLogView& view)
{
    // Generous: sanitizer builds read slowly.
    QDeadlineTimer deadline(std::chrono::minutes(2));
    while (view.IsLoading() && !deadline.hasExpired())
        QTest::qWait(1);
    return !view.IsLoading() && view.IsFollowTimerActive();
}

bool LoadAndWait(CLogView& view, const QString& strPath)
{
    return view.LoadLog(strPath) && WaitLoaded(view);
}

void PressEscapeDuringNextScan(CLogView& view)
{
    QCoreApplication::postEvent(&view, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
}

SViewFixture::SViewFixture(int nPage, int nWidth)
{
    // Bars that are always shown keep the client area the same size whatever log is loaded.
    view.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    view.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    view.resize(nWidth, 400);
    view.show();
    SetPage(nPage);
}

bool SViewFixture::SetPage(int nPage)
{
    // Half a row to spare keeps rounding away from the page's edge: 20 rows of 16 pixels ask for
    // 328.
    const int nWanted = nPage * view.m_nLineHeight + view.m_nLineHeight / 2;
    view.resize(view.width(), view.height() + nWanted - view.viewport()->height());
    return view.Page() == nPage;
}

QList<int> GutterEdges(const CLogView& view)
{
    const SGutter& g = view.m_gutter;
    return {g.m_nxNumber, g.m_nxNumberEnd, g.m_nxMarks, g.m_nxMarksEnd, g.m_nxText};
}
