#include "view/ScanRunner.h"

#include "res/StringTable.h"
#include "view/LogViewHost.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QKeyEvent>
#include <QTimer>
#include <QWidget>

#include <atomic>
#include <thread>

namespace {

// A scan shorter than this shows no progress: it would only flicker.
constexpr int kQuietMs = 300;
constexpr int kPollMs = 5;

// Input that would act on a view the scan is still reading: presses, moves,
// the wheel. Releases are kept apart.
bool IsDroppedInput(QEvent::Type type)
{
    switch (type) {
    case QEvent::KeyPress:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
        return true;
    default:
        return false;
    }
}

} // namespace

CScanRunner::CScanRunner(CLogViewHost& host)
    : m_host(host)
{
}

CScanRunner::~CScanRunner() = default;

bool CScanRunner::Run(const std::function<void(SScanProgress&)>& scan)
{
    SScanProgress progress;
    m_pProgress = &progress;
    std::atomic_bool bDone = false;
    std::thread worker([&] {
        scan(progress);
        bDone = true;
    });

    // The end is polled: a call queued from the worker would pass through
    // Qt's locks, which the thread sanitizer cannot see into.
    QEventLoop loop;
    QElapsedTimer clock;
    clock.start();
    bool bShown = false;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        if (bDone) {
            loop.quit();
        } else if (clock.elapsed() >= kQuietMs) {
            ShowProgress();
            bShown = true;
        }
    });
    ticker.start(kPollMs);
    qApp->installEventFilter(this);
    loop.exec();
    qApp->removeEventFilter(this);
    worker.join();
    m_pProgress = nullptr;

    if (bShown)
        m_host.SetStatusText(QString());
    DeliverDeferred();
    if (m_pClosed)
        QMetaObject::invokeMethod(m_pClosed, &QWidget::close, Qt::QueuedConnection);
    m_pClosed = nullptr;
    return !progress.bCancel;
}

void CScanRunner::ShowProgress()
{
    m_host.SetStatusText(StringTable::Load(StringTable::IDS_SCANNING).arg(m_pProgress->Percent()));
}

bool CScanRunner::eventFilter(QObject* pWatched, QEvent* pEvent)
{
    const QEvent::Type type = pEvent->type();
    if (type == QEvent::KeyPress && static_cast<QKeyEvent*>(pEvent)->key() == Qt::Key_Escape) {
        m_pProgress->bCancel = true;
        return true;
    }
    if (IsDroppedInput(type))
        return true;
    if (type == QEvent::KeyRelease || type == QEvent::MouseButtonRelease || type == QEvent::TouchEnd) {
        m_deferred.push_back({pWatched, std::unique_ptr<QEvent>(pEvent->clone())});
        return true;
    }
    auto* pWidget = qobject_cast<QWidget*>(pWatched);
    if (type == QEvent::Close && pWidget && pWidget->isWindow()) {
        m_pProgress->bCancel = true;
        m_pClosed = pWidget;
        pEvent->ignore();
        return true;
    }
    return QObject::eventFilter(pWatched, pEvent);
}

void CScanRunner::DeliverDeferred()
{
    for (SDeferred& deferred : m_deferred) {
        if (deferred.pReceiver)
            QCoreApplication::postEvent(deferred.pReceiver, deferred.pEvent.release());
    }
    m_deferred.clear();
}
