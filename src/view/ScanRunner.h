#pragma once

#include "search/ScanProgress.h"

#include <QEvent>
#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <vector>

class CLogViewHost;

// Runs a whole-log scan on a worker thread while this thread goes on
// painting and answering. Meanwhile the user's input waits: presses are
// dropped, except Escape, which cancels the scan; releases are delivered
// once it is over, so that a held button still comes up; a window closed
// meanwhile cancels it and closes once it is over. A scan that lasts
// shows its progress in the status line.
class CScanRunner : public QObject
{
public:
    explicit CScanRunner(CLogViewHost& host);
    ~CScanRunner() override;

    // Runs scan(progress) to its end; false when it was cancelled.
    bool Run(const std::function<void(SScanProgress&)>& scan);

protected:
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override;

private:
    struct SDeferred
    {
        QPointer<QObject> pReceiver;
        std::unique_ptr<QEvent> pEvent;
    };

    void ShowProgress();
    void DeliverDeferred();

    CLogViewHost& m_host;
    SScanProgress* m_pProgress = nullptr;
    std::vector<SDeferred> m_deferred;
    QPointer<QWidget> m_pClosed;
};
