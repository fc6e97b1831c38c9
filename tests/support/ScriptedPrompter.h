// SPDX-License-Identifier: MIT
#pragma once

#include "view/Prompter.h"

#include <QList>
#include <QString>

// Records every question and answers from a script; a question the test did
// not expect fails the test instead of hanging on a real box.
class CScriptedPrompter : public CPrompter
{
public:
    struct SQuestion
    {
        QString strKind;  // "error", "yesno", "open" or "about"
        QString strText;
        QString strCaption;
    };

    void ShowError(QWidget* pOwner, const QString& strText, const QString& strCaption) override;
    bool AskYesNo(QWidget* pOwner, const QString& strText, const QString& strCaption) override;
    QString AskOpenPath(QWidget* pOwner, const QString& strFilter) override;
    void ShowAbout(QWidget* pOwner) override;

    QList<SQuestion> m_asked;
    QList<bool> m_yesNoAnswers;
    QList<QString> m_openAnswers;
    bool m_bUnexpected = false;
};
