// SPDX-License-Identifier: MIT
#pragma once

#include "search/SearchText.h"
#include "view/LogViewHost.h"

#include <QList>
#include <QString>
#include <QStringList>

// Stands for the dialog: records what the view asks of it and answers from
// what the test set.
class CFakeHost : public CLogViewHost
{
public:
    // Each call is appended, so a test can check how often and in which order the view reset its
    // controls, not just the last state.
    void ResetControls(bool bLoaded) override { m_resets.append(bLoaded); }
    void LogLoaded(const QString& strPath) override { m_loaded.append(strPath); }
    // Only the latest text is kept; an earlier one is overwritten.
    void SetStatusText(const QString& strText) override { m_strStatus = strText; }
    void SetFollowNotice(const QString& strText) override { m_strFollowNotice = strText; }
    // Gives back whatever was stored last, by the view through SetSearchText or by the test
    // directly in m_strSearch.
    QString SearchText() const override { return m_strSearch; }
    void SetSearchText(const QString& strText) override { m_strSearch = strText; }
    bool IsPositionChecked() const override { return m_bPositionChecked; }
    void SetPositionText(const QString& strText) override { m_strPosition = strText; }
    // Counts the call and answers from the current search text, so the result follows m_strSearch
    // without a flag to set.
    bool UpdateSearchControls() override
    {
        ++m_nSearchUpdates;
        return SearchText::HasText(m_strSearch);
    }
    void UpdateMarkControls(int nMarkCount) override { m_markCounts.append(nMarkCount); }
    void EnableStartMarkerButtons() override { m_bStartMarkerButtons = true; }
    QString FilterText() const override { return m_strFilter; }

    QList<bool> m_resets;
    QStringList m_loaded;
    QString m_strStatus;
    QString m_strFollowNotice;
    QString m_strSearch;
    // No method here changes this; it stays false until a test sets it.
    bool m_bPositionChecked = false;
    QString m_strPosition;
    int m_nSearchUpdates = 0;
    QList<int> m_markCounts;
    bool m_bStartMarkerButtons = false;
    QString m_strFilter;
};
