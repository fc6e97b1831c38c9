// SPDX-License-Identifier: MIT
#pragma once

#include <QLineEdit>

// The start-position edit: digits and backspace only, at most four digits.
class CEditPosition : public QLineEdit
{
    Q_OBJECT

public:
    static constexpr int kMaxDigits = 4;

    explicit CEditPosition(QWidget* pParent);

protected:
    void keyPressEvent(QKeyEvent* pEvent) override;
};
