#pragma once

#include "view/LogViewHost.h"

#include <QList>
#include <QString>

// Stands for the dialog: records what the view asks of it.
class CFakeHost : public CLogViewHost
{
public:
    void ResetControls(bool bLoaded) override { m_resets.append(bLoaded); }
    void SetStatusText(const QString& strText) override { m_strStatus = strText; }

    QList<bool> m_resets;
    QString m_strStatus;
};
