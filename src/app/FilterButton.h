#pragma once

#include <QToolButton>

class CTarnwellDlg;

// The button that, while held down, shows the active filter in the search
// and position edits on the filter colour.
class CFilterButton : public QToolButton
{
    Q_OBJECT

public:
    explicit CFilterButton(QWidget* pParent);

protected:
    void mousePressEvent(QMouseEvent* pEvent) override;
    void mouseReleaseEvent(QMouseEvent* pEvent) override;

private:
    CTarnwellDlg* Dialog() const;
};
