// SPDX-License-Identifier: MIT
#include "app/FilterButton.h"

#include <QMouseEvent>

CFilterButton::CFilterButton(QWidget* pParent)
    : QToolButton(pParent)
{
}

void CFilterButton::mousePressEvent(QMouseEvent* pEvent)
{
    if (pEvent->button() == Qt::LeftButton)
        emit filterShown();
    QToolButton::mousePressEvent(pEvent);
}

// The button grabs the mouse while held, so the release comes here even
// when the pointer has left it. QAbstractButton's released() would not do:
// it fires as soon as the pointer leaves.
void CFilterButton::mouseReleaseEvent(QMouseEvent* pEvent)
{
    if (pEvent->button() == Qt::LeftButton)
        emit filterHidden();
    QToolButton::mouseReleaseEvent(pEvent);
}
