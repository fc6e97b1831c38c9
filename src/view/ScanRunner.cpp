// SPDX-License-Identifier: MIT
#include "view/ScanRunner.h"

#include "res/StringTable.h"
#include "view/LogViewHost.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <QWidget>

namespace {

// A scan shorter than this shows no progress: it would only flicker.
constexpr int kQuietMs = 300;
constexpr int kPollMs = 5;

} // namespace

CScanRunner::CScanRunner(CLogViewHost& host)
    : m_host(host)
{
}

CScanRunner::~CScanRunner() = default;

bool CScanRunner::Run(const CWorker::Job& scan)
{
    // Whatever starts a scan is input, which a running scan drops; this
    // keeps a second one off the store should anything else try.
    if (IsRunning())
        return false;
    CWorker worker;
    m_pWorker = &worker;
    worker.Start(scan);

    QEventLoop loop;
    QElapsedTimer clock;
    clock.start();
    bool bShown = false;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        if (worker.IsDone()) {
            loop.quit();
        } else if (clock.elapsed() >= kQuietMs) {
            ShowProgress();
            bShown = true;
        }
    });
    ticker.start(kPollMs);
    FilterWhileNeeded();
    loop.exec();
    worker.Join();
    const bool bCancelled = worker.IsCancelRequested();
    m_pWorker = nullptr;
    FilterWhileNeeded();

    if (bShown)
        m_host.SetStatusText(QString());
    DeliverDeferred();
    if (m_pClosed)
        QMetaObject::invokeMethod(m_pClosed, &QWidget::close, Qt::QueuedConnection);
    m_pClosed = nullptr;
    return !bCancelled;
}

// The input is watched during a scan, and after it until the releases of
// the presses it dropped have come.
void CScanRunner::FilterWhileNeeded()
{
    const bool bNeeded = IsRunning() || m_inputRule.AwaitsReleases();
    if (bNeeded == m_bFiltering)
        return;
    if (bNeeded)
        qApp->installEventFilter(this);
    else
        qApp->removeEventFilter(this);
    m_bFiltering = bNeeded;
}

void CScanRunner::ShowProgress()
{
    m_host.SetStatusText(StringTable::Load(StringTable::IDS_SCANNING).arg(m_pWorker->Progress().Percent()));
}

bool CScanRunner::eventFilter(QObject* pWatched, QEvent* pEvent)
{
    return Filter(pWatched, pEvent) || QObject::eventFilter(pWatched, pEvent);
}

// True when the event goes no further now. Input kept back is accepted,
// so that it does not travel on to the parent widgets, each of which this
// filter would judge again.
bool CScanRunner::Filter(QObject* pWatched, QEvent* pEvent)
{
    using EVerdict = CScanInputRule::EVerdict;
    if (!IsRunning()) {
        const bool bDrop = m_inputRule.JudgeAfterScan(pEvent) == EVerdict::Drop;
        FilterWhileNeeded();
        if (bDrop)
            pEvent->accept();
        return bDrop;
    }
    switch (m_inputRule.Judge(pWatched, pEvent)) {
    case EVerdict::Pass:
        return false;
    case EVerdict::Drop:
        break;
    case EVerdict::Defer:
        m_deferred.push_back({pWatched, std::unique_ptr<QEvent>(pEvent->clone())});
        break;
    case EVerdict::Cancel:
        m_pWorker->RequestCancel();
        break;
    case EVerdict::Close:
        m_pWorker->RequestCancel();
        m_pClosed = qobject_cast<QWidget*>(pWatched);
        pEvent->ignore();
        return true;
    }
    pEvent->accept();
    return true;
}

void CScanRunner::DeliverDeferred()
{
    for (SDeferred& deferred : m_deferred) {
        if (deferred.pReceiver)
            QCoreApplication::postEvent(deferred.pReceiver, deferred.pEvent.release());
    }
    m_deferred.clear();
}
