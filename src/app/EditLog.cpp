#include "app/EditLog.h"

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

void CEditLog::keyPressEvent(QKeyEvent* pEvent)
{
    const bool bCharacter = TypesCharacter(*pEvent);
    if (bCharacter)
        emit searchReset();
    QLineEdit::keyPressEvent(pEvent);
    if (bCharacter)
        emit textTyped();
}

void CEditLog::keyReleaseEvent(QKeyEvent* pEvent)
{
    const bool bEnter = pEvent->key() == Qt::Key_Return || pEvent->key() == Qt::Key_Enter;
    emit keyReleased(bEnter && !pEvent->isAutoRepeat());
    QLineEdit::keyReleaseEvent(pEvent);
}

// Accented letters composed with dead keys arrive here, not as key presses.
void CEditLog::inputMethodEvent(QInputMethodEvent* pEvent)
{
    const bool bCharacter = !pEvent->commitString().isEmpty();
    if (bCharacter)
        emit searchReset();
    QLineEdit::inputMethodEvent(pEvent);
    if (bCharacter)
        emit textTyped();
}
