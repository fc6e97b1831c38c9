// SPDX-License-Identifier: MIT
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

namespace {

bool IsEnter(const QKeyEvent& event)
{
    return event.key() == Qt::Key_Return || event.key() == Qt::Key_Enter;
}

} // namespace

void CEditLog::keyPressEvent(QKeyEvent* pEvent)
{
    // Read at the press: Shift may come up before Enter does.
    if (IsEnter(*pEvent) && !pEvent->isAutoRepeat())
        m_bEnterUpward = pEvent->modifiers().testFlag(Qt::ShiftModifier);
    const bool bCharacter = TypesCharacter(*pEvent);
    if (bCharacter)
        emit searchReset();
    QLineEdit::keyPressEvent(pEvent);
    if (bCharacter)
        emit textTyped();
}

void CEditLog::keyReleaseEvent(QKeyEvent* pEvent)
{
    const bool bEnter = IsEnter(*pEvent) && !pEvent->isAutoRepeat();
    emit keyReleased(bEnter, bEnter && m_bEnterUpward);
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
