// SPDX-License-Identifier: MIT
#pragma once

#include "logstore/Worker.h"
#include "view/ScanInputRule.h"

#include <QEvent>
#include <QObject>
#include <QPointer>

#include <memory>
#include <vector>

class CLogViewHost;

// Runs a whole-log scan on a worker while this thread goes on painting and
// answering, the user's input meanwhile judged by a CScanInputRule. A
// window closed meanwhile cancels the scan and closes once it is over. A
// scan that lasts shows its progress in the status line.
class CScanRunner : public QObject
{
public:
    explicit CScanRunner(CLogViewHost& host);
    ~CScanRunner() override;

    // Runs scan(progress) to its end; false when it was cancelled, or not
    // run because another scan of this runner is under way.
    bool Run(const CWorker::Job& scan);
    bool IsRunning() const { return m_pWorker != nullptr; }

protected:
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override;

private:
    struct SDeferred
    {
        QPointer<QObject> pReceiver;
        std::unique_ptr<QEvent> pEvent;
    };

    bool Filter(QObject* pWatched, QEvent* pEvent);
    void FilterWhileNeeded();
    void ShowProgress();
    void DeliverDeferred();

    CLogViewHost& m_host;
    CWorker* m_pWorker = nullptr;
    CScanInputRule m_inputRule;
    bool m_bFiltering = false;
    std::vector<SDeferred> m_deferred;
    QPointer<QWidget> m_pClosed;
};
