// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>

class QSocketNotifier;

// SIGINT, SIGTERM and SIGHUP (Ctrl+C in the terminal that started the
// viewer, a logout) quit the application's event loops, as closing its
// window does, so that what the window holds, such as the spool of a
// stream, is removed on the way out rather than left behind.
class CQuitSignals : public QObject
{
    Q_OBJECT

public:
    explicit CQuitSignals(QObject* pParent = nullptr);
    ~CQuitSignals() override;

private:
    static void OnSignal(int nSignal);

    // The handler may only write: it wakes the event loop through a pipe.
    static int s_nWriteEnd;
    int m_nReadEnd = -1;
    QSocketNotifier* m_pNotifier = nullptr;
};
