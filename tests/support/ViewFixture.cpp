#include "ViewFixture.h"

#include <QTest>

SViewFixture::SViewFixture(int nPage, int nWidth)
{
    view.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    view.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    view.resize(nWidth, 400);
    view.show();
    SetPage(nPage);
}

bool SViewFixture::SetPage(int nPage)
{
    const int nWanted = nPage * view.m_nLineHeight + view.m_nLineHeight / 2;
    view.resize(view.width(), view.height() + nWanted - view.viewport()->height());
    return view.Page() == nPage;
}
