#include "app/EditLog.h"

#include "app/TarnwellDlg.h"
#include "search/SearchText.h"

#include <QKeyEvent>

namespace {

// Keys that type a character into the edit; the dialog takes Enter, Escape
// and Tab, and Delete types nothing.
bool TypesCharacter(const QKeyEvent& event)
{
    switch (event.key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Delete:
        return false;
    case Qt::Key_Backspace:
        return true;
    default:
        return !event.text().isEmpty();
    }
}

} // namespace

CEditLog::CEditLog(QWidget* pParent)
    : QLineEdit(pParent)
{
}

bool CEditLog::HasText() const
{
    return SearchText::HasText(text());
}

CTarnwellDlg* CEditLog::Dialog() const
{
    return qobject_cast<CTarnwellDlg*>(parentWidget());
}

// The next search starts from the selected row, not from the last hit.
void CEditLog::ResetSearch()
{
    if (CTarnwellDlg* pDlg = Dialog())
        pDlg->m_wndLogView.ClearTextSelection();
}

void CEditLog::keyPressEvent(QKeyEvent* pEvent)
{
    const bool bCharacter = TypesCharacter(*pEvent);
    if (bCharacter)
        ResetSearch();
    QLineEdit::keyPressEvent(pEvent);
    if (bCharacter)
        if (CTarnwellDlg* pDlg = Dialog())
            pDlg->UpdateSearchControls();
}

void CEditLog::keyReleaseEvent(QKeyEvent* pEvent)
{
    if (CTarnwellDlg* pDlg = Dialog()) {
        const bool bText = pDlg->UpdateSearchControls();
        if (bText && (pEvent->key() == Qt::Key_Return || pEvent->key() == Qt::Key_Enter) && !pEvent->isAutoRepeat())
            pDlg->m_wndLogView.SearchForward(true);
    }
    QLineEdit::keyReleaseEvent(pEvent);
}

// Accented letters composed with dead keys arrive here, not as key presses.
void CEditLog::inputMethodEvent(QInputMethodEvent* pEvent)
{
    const bool bCharacter = !pEvent->commitString().isEmpty();
    if (bCharacter)
        ResetSearch();
    QLineEdit::inputMethodEvent(pEvent);
    if (bCharacter)
        if (CTarnwellDlg* pDlg = Dialog())
            pDlg->UpdateSearchControls();
}
