// SPDX-License-Identifier: MIT
#pragma once

#include "view/Prompter.h"

// The real message boxes.
class CQtPrompter : public CPrompter
{
public:
    void ShowError(QWidget* pOwner, const QString& strText, const QString& strCaption) override;
    // True only when Yes was chosen.
    bool AskYesNo(QWidget* pOwner, const QString& strText, const QString& strCaption) override;
    // Returns the path of an existing file, or an empty string on cancel; strFilter has
    // QFileDialog's filter syntax.
    QString AskOpenPath(QWidget* pOwner, const QString& strFilter) override;
    void ShowAbout(QWidget* pOwner) override;
};
