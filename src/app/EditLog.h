#pragma once

#include <QLineEdit>

class CTarnwellDlg;

// The search edit. Each typed character starts the search afresh, and
// releasing Enter searches forward through the text.
class CEditLog : public QLineEdit
{
    Q_OBJECT

public:
    explicit CEditLog(QWidget* pParent);

    // The text holds a character other than a space.
    bool HasText() const;

protected:
    void keyPressEvent(QKeyEvent* pEvent) override;
    void keyReleaseEvent(QKeyEvent* pEvent) override;
    void inputMethodEvent(QInputMethodEvent* pEvent) override;

private:
    CTarnwellDlg* Dialog() const;
    void ResetSearch();
};
