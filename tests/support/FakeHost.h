#pragma once

#include "view/LogViewHost.h"

#include <QList>

// Stands for the dialog: records what the view asks of it.
class CFakeHost : public CLogViewHost
{
public:
    void ResetControls(bool bLoaded) override { m_resets.append(bLoaded); }

    QList<bool> m_resets;
};
