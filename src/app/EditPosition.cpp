// SPDX-License-Identifier: MIT
#include "app/EditPosition.h"

#include <QKeyEvent>

CEditPosition::CEditPosition(QWidget* pParent)
    : QLineEdit(pParent)
{
    // No composed characters: none of them is a digit.
    setAttribute(Qt::WA_InputMethodEnabled, false);
}

// Keys that type nothing (arrows, Delete, Home...) keep their editing
// role; of the typed characters only digits and backspace pass. The length
// test ignores any selection, as typing over it would not shorten the text.
void CEditPosition::keyPressEvent(QKeyEvent* pEvent)
{
    if (pEvent->key() == Qt::Key_Backspace || pEvent->text().isEmpty()) {
        QLineEdit::keyPressEvent(pEvent);
        return;
    }
    const QString strTyped = pEvent->text();
    const bool bDigit = strTyped.size() == 1 && strTyped[0] >= u'0' && strTyped[0] <= u'9';
    if (bDigit && text().size() < kMaxDigits)
        QLineEdit::keyPressEvent(pEvent);
    else
        pEvent->accept();
}
