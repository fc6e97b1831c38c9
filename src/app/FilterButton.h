// SPDX-License-Identifier: MIT
#pragma once

#include <QToolButton>

// The button that, while held down, shows the active filter in the search
// and position edits on the filter colour.
class CFilterButton : public QToolButton
{
    Q_OBJECT

public:
    explicit CFilterButton(QWidget* pParent);

signals:
    // The left button went down on it: show the filter.
    void filterShown();
    // The left button came up, wherever the pointer is: show the inputs again.
    void filterHidden();

protected:
    void mousePressEvent(QMouseEvent* pEvent) override;
    void mouseReleaseEvent(QMouseEvent* pEvent) override;
};
