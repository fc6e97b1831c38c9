// SPDX-License-Identifier: MIT
#include "view/LogView.h"

#include "res/DefaultEntryRule.h"
#include "res/StringTable.h"
#include "view/LogViewHost.h"
#include "view/Prompter.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QScrollBar>
#include <QTimerEvent>

#include <algorithm>

namespace {

// The error box for a whole read that did not end with the file read.
int WholeReadError(CLogStore::EWholeRead result)
{
    switch (result) {
    case CLogStore::EWholeRead::OpenFailed:
        return StringTable::IDS_OPEN_FAILED;
    case CLogStore::EWholeRead::TooManyLines:
        return StringTable::IDS_TOO_MANY_LINES;
    case CLogStore::EWholeRead::KeptChanging:
        return StringTable::IDS_FILE_CHANGED;
    case CLogStore::EWholeRead::Read:
    case CLogStore::EWholeRead::Cancelled:
        break;
    }
    return 0;
}

} // namespace

// Columns are only exact with a fixed pitch.
QFont CLogView::MakeFixedFont(int nPixelSize)
{
    QFont font(QStringLiteral("Consolas"));
    font.setStyleHint(QFont::Monospace);
    font.setPixelSize(nPixelSize);
    if (!QFontInfo(font).fixedPitch()) {
        font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        font.setPixelSize(nPixelSize);
    }
    return font;
}

CLogView::CLogView(CLogViewHost& host, CPrompter& prompter, QWidget* pParent)
    : QAbstractScrollArea(pParent)
    , m_font(MakeFixedFont(14))
    , m_host(host)
    , m_prompter(prompter)
    , m_store(DefaultEntryRule())
{
    const QFontMetrics metrics(m_font);
    // The advance, not the average width: every column must sit where the
    // hit test puts it.
    m_nCharWidth = metrics.horizontalAdvance(QLatin1Char('0'));
    m_nLineHeight = metrics.lineSpacing();
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setMouseTracking(true);
    connect(verticalScrollBar(), &QScrollBar::actionTriggered, this,
            [this](int nAction) { OnScrollBarAction(Qt::Vertical, nAction); });
    connect(horizontalScrollBar(), &QScrollBar::actionTriggered, this,
            [this](int nAction) { OnScrollBarAction(Qt::Horizontal, nAction); });
    if (m_changeWatch.Descriptor() >= 0) {
        m_pChangeNotifier = std::make_unique<QSocketNotifier>(m_changeWatch.Descriptor(), QSocketNotifier::Read);
        connect(m_pChangeNotifier.get(), &QSocketNotifier::activated, this, [this] { OnFileChanged(); });
    }
}

CLogView::~CLogView()
{
    CancelLoad();
}

bool CLogView::LoadLog(const QString& strPath)
{
    m_pSpool.reset();
    m_bSpoolRead = false;
    m_strSource = strPath;
    const CByteSource::EKind kind = CByteSource::KindAt(strPath);
    if (kind == CByteSource::EKind::File)
        return Load(strPath, false);
    m_host.ResetControls(false);
    int nError = 0;
    std::unique_ptr<CByteSource> pSource = CByteSource::Open(strPath, kind, &nError);
    if (!pSource) {
        ShowFileError(StringTable::IDS_OPEN_FAILED, strPath, nError);
        return false;
    }
    m_pSpool = CSpoolWriter::Start(std::move(pSource), &nError);
    if (!m_pSpool) {
        ShowFileError(StringTable::IDS_SPOOL_FAILED, strPath, nError);
        return false;
    }
    return Load(m_pSpool->Path(), true);
}

// The controls of the last log go off first: they would act on a store
// that the loader is writing.
bool CLogView::Load(const QString& strPath, bool bFollowEmpty)
{
    m_host.ResetControls(false);
    const bool bTail = StartAtTail(strPath);
    if (!bTail && !m_store.OpenFile(strPath)) {
        ShowFileError(StringTable::IDS_OPEN_FAILED, strPath, m_store.OpenError());
        return false;
    }
    m_bFollowEmpty = bFollowEmpty;
    m_changeWatch.Watch(strPath);
    m_pLoader = std::make_unique<CStoreLoader>(bTail ? *m_pWholeStore : m_store, m_storeLock);
    m_loadTimer.start(kLoadTickMs, this);
    if (bTail) {
        m_followTimer.start(kFollowPeriodMs, this);
        SelectLastRow();
    }
    ShowLoadProgress();
    return true;
}

// A stream's spool starts empty: it is read from its start.
bool CLogView::StartAtTail(const QString& strPath)
{
    if (m_pSpool || m_nTailBytes <= 0 || !m_store.OpenTail(strPath, m_nTailBytes))
        return false;
    std::unique_ptr<CLogStore> pWhole = m_store.MakeSibling();
    // A file rewritten at once is read from its start, as any file.
    if (!pWhole->OpenFile(strPath) || !ReadTailWindow() || m_store.LineCount() == 0) {
        m_store.Close();
        return false;
    }
    m_rows.OnLinesStored(0, m_store.LineCount());
    m_pWholeStore = std::move(pWhole);
    return true;
}

// The whole window, however many passes it takes (a pass stops after a few
// tens of milliseconds): the line selected is the file's last.
bool CLogView::ReadTailWindow()
{
    CLogStore::SReadStatus status = m_store.ReadAvailable();
    const bool bRead = bool(status);
    const qint64 nWindowEnd = m_store.FileSize();
    while (status.bMore && m_store.ReadOffset() < nWindowEnd)
        status = m_store.ReadAvailable();
    return bRead && m_store.IsOpen();
}

std::unique_lock<std::recursive_mutex> CLogView::LockWhileLoading()
{
    if (!m_pLoader || IsShowingTail())
        return {};
    return m_storeLock.LockToRead();
}

// The loader's end is polled: a call queued from its thread would pass
// through Qt's locks, which the thread sanitizer cannot see into.
void CLogView::OnLoadTick()
{
    if (m_pLoader->IsDone())
        FinishLoad();
    else
        ShowLoadProgress();
}

// The lines read so far, following their end as follow mode does unless
// the user scrolled away, and how far the read is; the status line is too
// narrow for more than the percentage.
void CLogView::ShowLoadProgress()
{
    {
        const auto lock = LockWhileLoading();
        FitGutterToLines();
        UpdateHScrollBar();
        if (m_bFollow)
            ScrollToRow(GetRowCount());
        else
            UpdateVScrollBar();
    }
    m_host.SetStatusText(StringTable::Load(StringTable::IDS_LOADING).arg(m_pLoader->Percent()));
    Repaint();
}

void CLogView::FinishLoad()
{
    m_loadTimer.stop();
    const int nError = WholeReadError(m_pLoader->Result());
    m_pLoader.reset();
    const bool bFromTail = IsShowingTail();
    if (bFromTail && !TakeWholeStore(nError))
        return;
    m_host.SetStatusText(QString());
    FitGutterToLines();
    UpdateHScrollBar();
    if (nError == 0 && (m_store.LineCount() > 0 || m_bFollowEmpty || m_store.StartedOver())) {
        // Shown from the tail, the user's selection stays.
        if (m_store.LineCount() > 0 && !bFromTail)
            SelectLastRow();
        Repaint();
        m_followTimer.start(kFollowPeriodMs, this);
        m_host.LogLoaded(m_strSource);
        return;
    }
    // The host is in the no-file state since the load began.
    if (nError == StringTable::IDS_OPEN_FAILED)
        ShowFileError(nError, m_strSource, m_store.OpenError());
    else
        ShowFileError(nError != 0 ? nError : int(StringTable::IDS_BAD_FORMAT), m_strSource);
}

// The tail's lines stay in view: the whole store is caught up with the
// file as far as the tail was read, and its row for each tail line is
// found by where the line starts.
bool CLogView::TakeWholeStore(int nLoadError)
{
    // The tail's last look at the file: a reset is asked about once, here.
    OnTimer();
    if (IsLoading() || !IsShowingTail())
        return false;
    CLogStore& whole = *m_pWholeStore;
    const CLineIndex& tail = m_store.Lines();
    const int nTailLines = tail.size();
    CLogStore::SReadStatus status;
    while (whole.IsOpen() && whole.ReadOffset() < m_store.ReadOffset() && (status = whole.ReadAvailable())) {
    }
    const int nShift = whole.IsOpen() ? whole.Lines().LineStartingAt(m_store.StartOffset()) : -1;
    const bool bSameLines = nShift >= 0 && whole.LineCount() - nShift >= nTailLines
                            && whole.Lines().LineStart(nShift + nTailLines - 1) == tail.LineStart(nTailLines - 1);
    m_store.Swap(whole);
    m_pWholeStore.reset();
    if (nLoadError != 0) {
        ForgetFile();
        return true;
    }
    if (status.Closed() || !bSameLines) {
        // Rewritten under both readers: as a follow tick finds a reset.
        m_store.Close();
        OnStoreClosed(status.Closed() ? status.eKind : CLogStore::SReadStatus::EKind::Reset);
        return false;
    }
    m_nTopRow += nShift;
    if (m_nSelRow >= 0)
        m_nSelRow += nShift;
    const int nNewRows = GetRowCount() - nShift - nTailLines;
    if (!m_bFollow)
        m_nUnseenRows = int(qMin<qint64>(qint64(m_nUnseenRows) + nNewRows, INT_MAX));
    if (m_bFollow)
        ScrollToRow(GetRowCount());
    return true;
}

// The loader's thread is stopped before the store it writes goes.
void CLogView::CancelLoad()
{
    if (m_pLoader) {
        m_pLoader->Cancel();
        m_pLoader.reset();
        m_loadTimer.stop();
    }
    m_pWholeStore.reset();
}

void CLogView::AbandonLoad()
{
    if (!IsLoading())
        return;
    CloseLog();
    m_host.SetStatusText(QString());
    Repaint();
}

void CLogView::CloseLog()
{
    CancelLoad();
    if (m_store.IsOpen()) {
        m_store.Close();
        ForgetFile();
    }
    m_pSpool.reset();
}

void CLogView::ForgetFile()
{
    m_followTimer.stop();
    m_rows.Remove();
    m_nTopRow = 0;
    m_nLeftCol = 0;
    m_nSelRow = -1;
    m_sel.Clear();
    m_bFollow = true;
    m_nUnseenRows = 0;
    m_search.ForgetFile();
    m_nMarkCount = 0;
    m_bOtherEntry = false;
    m_nStartMarker = -1;
    FitGutterToLines();
}

// Timer events take the lock themselves: the load's last tick ends it.
bool CLogView::event(QEvent* pEvent)
{
    if (pEvent->type() == QEvent::Timer)
        return QAbstractScrollArea::event(pEvent);
    const auto lock = LockUnlessMenu(pEvent);
    return QAbstractScrollArea::event(pEvent);
}

std::unique_lock<std::recursive_mutex> CLogView::LockUnlessMenu(const QEvent* pEvent)
{
    if (pEvent->type() == QEvent::ContextMenu)
        return {};
    return LockWhileLoading();
}

void CLogView::timerEvent(QTimerEvent* pEvent)
{
    if (pEvent->timerId() == m_loadTimer.timerId())
        OnLoadTick();
    else if (pEvent->timerId() == m_followTimer.timerId() || pEvent->timerId() == m_wakeTimer.timerId())
        FollowTick();
    else
        QAbstractScrollArea::timerEvent(pEvent);
}

void CLogView::OnTimer()
{
    const int nRowsBefore = GetRowCount();
    // Looked at before the read, so that the source's last bytes are read.
    const bool bSourceEnded = m_pSpool && m_pSpool->IsDone();
    CLogStore::SReadStatus status = m_store.ReadAvailable();
    // Nothing more comes: the log is finished, its last line with it.
    const bool bEnd = bSourceEnded && status.eKind == CLogStore::SReadStatus::EKind::Unchanged;
    if (bEnd) {
        m_followTimer.stop();
        status = m_store.StoreUnfinishedLine();
    }
    if (status) {
        m_rows.OnLinesStored(status.nFirstNew, status.nEndNew);
        if (!m_bFollow)
            m_nUnseenRows = int(qMin<qint64>(qint64(m_nUnseenRows) + GetRowCount() - nRowsBefore, INT_MAX));
        FitGutterToLines();
        UpdateHScrollBar();
        if (m_bFollow)
            ScrollToRow(GetRowCount());
        Repaint();
        // A burst: the next slice comes once input and paint got through.
        if (status.bMore)
            m_wakeTimer.start(0, this);
    }
    if (m_pSpool && !status.Closed())
        ShowSpoolState(bEnd);
    if (status.Closed())
        OnStoreClosed(status.eKind);
}

// The file was reset or outgrew the store, and the store was emptied:
// no tick while we ask.
void CLogView::OnStoreClosed(CLogStore::SReadStatus::EKind eKind)
{
    CancelLoad();
    ForgetFile();
    Repaint();
    if (eKind == CLogStore::SReadStatus::EKind::TooManyLines) {
        ShowFileError(StringTable::IDS_TOO_MANY_LINES, m_strSource);
        m_host.ResetControls(false);
        return;
    }
    // Only this program writes a spool: there is nothing to load again.
    if (m_pSpool) {
        m_host.ResetControls(false);
        return;
    }
    const bool bReload = m_prompter.AskYesNo(this, StringTable::Load(StringTable::IDS_FILE_RESET),
                                             StringTable::Load(StringTable::IDS_ERROR_CAPTION));
    if (!bReload) {
        m_host.ResetControls(false);
        return;
    }
    // Emptied by copytruncate, the file gets its lines back soon.
    Load(m_store.Path(), true);
}

// A compressed file shows how far it was read until its end; a source
// that failed says why.
void CLogView::ShowSpoolState(bool bEnd)
{
    m_bSpoolRead = bEnd;
    if (!bEnd) {
        // Of the text decompressed so far, the part read: the view may lag.
        const qint64 nWritten = m_pSpool->Written();
        const qint64 nRead = std::min(m_store.ReadOffset(), nWritten);
        if (IsDecompressing())
            m_host.SetStatusText(StringTable::Load(StringTable::IDS_LOADING)
                                     .arg(nWritten > 0 ? m_pSpool->Percent() * nRead / nWritten : 0));
        return;
    }
    m_host.SetStatusText(QString());
    UpdateFollowNotice();
    const CByteSource& source = m_pSpool->Source();
    if (source.EndReason() != CByteSource::EEnd::Input)
        ShowFileError(StringTable::StreamEndTextId(source.EndReason()), m_strSource, source.Error());
}

bool CLogView::IsDecompressing() const
{
    return m_pSpool && !m_bSpoolRead && m_pSpool->Percent() >= 0;
}

// A stream, of unknown size, that ended as it should.
bool CLogView::InputEnded() const
{
    return m_pSpool && m_bSpoolRead && m_pSpool->Percent() < 0
           && m_pSpool->Source().EndReason() == CByteSource::EEnd::Input;
}

void CLogView::FollowTick()
{
    m_wakeTimer.stop();
    // Not while a load or a scan runs: they stopped the follow timer.
    if (!m_followTimer.isActive())
        return;
    m_sinceFollowTick.start();
    OnTimer();
}

// A change at the file's path: a follow tick at once, or once kWakeGapMs
// passed since the last one, so that a writer at full speed still leaves
// the window time to answer.
void CLogView::OnFileChanged()
{
    if (!m_changeWatch.TakeChanges() || m_wakeTimer.isActive())
        return;
    const qint64 nSinceMs = m_sinceFollowTick.isValid() ? m_sinceFollowTick.elapsed() : kWakeGapMs;
    if (nSinceMs >= kWakeGapMs)
        FollowTick();
    else
        m_wakeTimer.start(int(kWakeGapMs - nSinceMs), this);
}

// The text as it always read, then the file and, when the system said
// one, its reason.
void CLogView::ShowFileError(int nTextId, const QString& strPath, int nError)
{
    QString strText = StringTable::Load(nTextId) + u'\n' + StringTable::SourceName(strPath);
    if (nError != 0)
        strText += QStringLiteral(" : ") + StringTable::Reason(nError);
    m_prompter.ShowError(this, strText, StringTable::Load(StringTable::IDS_ERROR_CAPTION));
}
