// SPDX-License-Identifier: MIT
#pragma once

#include <QLineEdit>

// The search edit. Each typed character starts the search afresh, and
// releasing Enter searches forward through the text, Shift+Enter backward;
// the dialog does both.
class CEditLog : public QLineEdit
{
    Q_OBJECT

public:
    explicit CEditLog(QWidget* pParent);

    // The text holds a character other than a space.
    bool HasText() const;

signals:
    // A character is about to be typed: the next search starts from the
    // selected row, not from the last hit.
    void searchReset();
    // A character was typed.
    void textTyped();
    // A key was released; bEnter: it was Enter, not repeated; bUpward: Shift
    // was down when Enter was pressed.
    void keyReleased(bool bEnter, bool bUpward);

protected:
    void keyPressEvent(QKeyEvent* pEvent) override;
    void keyReleaseEvent(QKeyEvent* pEvent) override;
    void inputMethodEvent(QInputMethodEvent* pEvent) override;

private:
    bool m_bEnterUpward = false;
};
