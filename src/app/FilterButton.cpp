#include "app/FilterButton.h"

#include "app/TarnwellDlg.h"

#include <QMouseEvent>

CFilterButton::CFilterButton(QWidget* pParent)
    : QToolButton(pParent)
{
}

CTarnwellDlg* CFilterButton::Dialog() const
{
    return qobject_cast<CTarnwellDlg*>(parentWidget());
}

// The texts are set, not typed: neither the view's selection nor the
// enabled states change while the filter is shown.
void CFilterButton::mousePressEvent(QMouseEvent* pEvent)
{
    CTarnwellDlg* pDlg = Dialog();
    if (pDlg && pEvent->button() == Qt::LeftButton) {
        pDlg->m_strSavedSearch = pDlg->m_editSearch.text();
        pDlg->m_editSearch.setText(pDlg->m_strFilterText);
        if (pDlg->m_nFilterPos != -1) {
            pDlg->m_strSavedPosition = pDlg->m_editPosition.text();
            pDlg->m_editPosition.setText(QString::number(pDlg->m_nFilterPos + 1));
            // The position shows even when the box is off.
            if (!pDlg->m_chkPosition.isChecked())
                pDlg->m_editPosition.setEnabled(true);
        }
        pDlg->SetEditBack(pDlg->m_crEditFilter);
    }
    QToolButton::mousePressEvent(pEvent);
}

// The button grabs the mouse while held, so the release comes here even
// when the pointer has left it.
void CFilterButton::mouseReleaseEvent(QMouseEvent* pEvent)
{
    CTarnwellDlg* pDlg = Dialog();
    if (pDlg && pEvent->button() == Qt::LeftButton) {
        pDlg->m_editSearch.setText(pDlg->m_strSavedSearch);
        if (pDlg->m_nFilterPos != -1)
            pDlg->m_editPosition.setText(pDlg->m_strSavedPosition);
        if (!pDlg->m_chkPosition.isChecked())
            pDlg->m_editPosition.setEnabled(false);
        pDlg->SetEditBack(pDlg->m_crEditNormal);
    }
    QToolButton::mouseReleaseEvent(pEvent);
}
