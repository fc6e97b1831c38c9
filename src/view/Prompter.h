// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

class QWidget;

// Every modal question the program asks goes through here, so that tests
// can script the answers instead of facing a real box.
class CPrompter
{
public:
    virtual ~CPrompter() = default;

    // An error box with the error icon and a single OK button.
    virtual void ShowError(QWidget* pOwner, const QString& strText, const QString& strCaption) = 0;

    // A Yes/No question with the error icon; true for Yes.
    virtual bool AskYesNo(QWidget* pOwner, const QString& strText, const QString& strCaption) = 0;

    // The path of an existing file chosen by the user, or an empty string.
    virtual QString AskOpenPath(QWidget* pOwner, const QString& strFilter) = 0;

    // The About box, until the user closes it. A prompter that shows no
    // About box ignores it.
    virtual void ShowAbout(QWidget* /*pOwner*/) {}
};
