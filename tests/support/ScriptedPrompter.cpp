// SPDX-License-Identifier: MIT
#include "ScriptedPrompter.h"

// Each call goes into m_asked before it is answered, so a question without a scripted answer is
// recorded too. Yes/no and open answers come from the front of separate lists; when its list is
// empty, the call sets m_bUnexpected and returns false or a null path.
void CScriptedPrompter::ShowError(QWidget*, const QString& strText, const QString& strCaption)
{
    m_asked.append({QStringLiteral("error"), strText, strCaption});
}

bool CScriptedPrompter::AskYesNo(QWidget*, const QString& strText, const QString& strCaption)
{
    m_asked.append({QStringLiteral("yesno"), strText, strCaption});
    if (m_yesNoAnswers.isEmpty()) {
        m_bUnexpected = true;
        return false;
    }
    return m_yesNoAnswers.takeFirst();
}

QString CScriptedPrompter::AskOpenPath(QWidget*, const QString& strFilter)
{
    m_asked.append({QStringLiteral("open"), strFilter, QString()});
    if (m_openAnswers.isEmpty()) {
        m_bUnexpected = true;
        return {};
    }
    return m_openAnswers.takeFirst();
}

void CScriptedPrompter::ShowAbout(QWidget*)
{
    m_asked.append({QStringLiteral("about"), QString(), QString()});
}
