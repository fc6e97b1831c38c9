// SPDX-License-Identifier: MIT
#pragma once

#include "logstore/ChangeWatch.h"
#include "logstore/LogStore.h"
#include "logstore/SpoolWriter.h"
#include "logstore/StoreLoader.h"
#include "search/FilteredRows.h"
#include "view/Gutter.h"
#include "view/ScanRunner.h"
#include "view/SearchCursor.h"
#include "view/TextSelection.h"

#include <QAbstractScrollArea>
#include <QBasicTimer>
#include <QElapsedTimer>
#include <QFont>
#include <QSocketNotifier>

#include <functional>
#include <memory>
#include <mutex>

class CLineMatcher;
class CLogViewHost;
class CPrompter;

// The log view: document and view of the one open log at once. It holds
// the store of the lines and the rows shown of them, and adds the view
// state, the loading with its error boxes, the follow timer and row
// positioning.
class CLogView : public QAbstractScrollArea
{
    Q_OBJECT

public:
    static constexpr int kFollowPeriodMs = 100;
    static constexpr int kLoadTickMs = 50;
    // Follow ticks that a change at the file's path brings early are at
    // least this far apart.
    static constexpr int kWakeGapMs = 10;
    // A file larger than this shows its last lines at once, from its last
    // kTailBytes, while every line is counted.
    static constexpr qint64 kTailBytes = 1 << 20;

    CLogView(CLogViewHost& host, CPrompter& prompter, QWidget* pParent = nullptr);
    ~CLogView() override;

    // Consolas where it exists, else the system's monospaced font, at
    // nPixelSize pixels: the view's font, and the edits' before sizing.
    static QFont MakeFixedFont(int nPixelSize);

    // Opens the file and reads it on a worker thread, showing the lines as
    // they come and the progress in the status line; the host hears
    // LogLoaded once it is read. On failure, now or at the end of the read,
    // tells the user why and puts the host in the no-file state; false
    // when the file could not even be opened.
    //
    // Standard input ("-"), a FIFO or a compressed file is copied into a
    // private spool as fast as it comes, and the spool is shown and
    // followed as a growing log, to the source's end: a stream's end stops
    // following, and no reset is asked about.
    bool LoadLog(const QString& strPath);
    bool IsLoading() const { return m_pLoader != nullptr; }
    // Whether the lines shown are a big file's last ones, shown while the
    // load counts every line: their numbers are not known yet.
    bool IsShowingTail() const { return m_pWholeStore != nullptr; }
    // Keeps the load from its next read pass until the lock is let go, to
    // look at the view midway. Let go before the load is closed.
    std::unique_lock<std::recursive_mutex> HoldLoad() { return m_storeLock.LockToRead(); }
    void SetTailBytesForTest(qint64 nBytes) { m_nTailBytes = nBytes; }
    // Closes the log, cancelling its load if it is still read.
    void CloseLog();
    // Escape during a load: the log is closed and the host stays in the
    // no-file state that the load put it in.
    void AbandonLoad();
    bool IsFollowTimerActive() const { return m_followTimer.isActive(); }
    // Whether a follow tick is due before the timer's next: a change at
    // the path, or bytes left by a pass that stopped at its bound.
    bool IsEarlyTickQueued() const { return m_wakeTimer.isActive(); }

    // While a load runs, its thread writes the store: the host is in the
    // no-file state, the operations below that need the whole log (search,
    // filter, marks, start marker) do nothing, and the others, like every
    // event of the view, read the store under the load's lock.

    CLogStore& Store() { return m_store; }
    const CLogStore& Store() const { return m_store; }
    const CFilteredRows& Rows() const { return m_rows; }
    int GetRowCount() const { return m_rows.GetRowCount(); }
    int RowToLine(int nRow) const { return m_rows.RowToLine(nRow); }

    // Row positioning.
    int Page() const;
    // Text columns that fit right of the gutter, the last one partly.
    int HPage() const;
    void ScrollToRow(int nRow);
    void EnsureRowVisible(int nRow);
    void RefreshView();
    void SelectFirstRow();
    void SelectLastRow();
    // The keyboard's moves: the row nRows away from the selected one, as a
    // click on it would select it, brought into view; the first text column
    // shown.
    void MoveSelection(int nRows);
    void ScrollToColumn(int nCol);
    // Marks or unmarks the selected row's entry, as a click in its marks
    // column does.
    void ToggleSelectedMark();
    // To the clipboard: the selected text, or with none the selected row's
    // entry; the entry whatever is selected in it. Lines are joined by line
    // feeds, TABs as shown.
    void CopySelection();
    void CopyEntry();
    void ClearTextSelection();
    void Repaint();
    void UpdateVScrollBar();
    void UpdateHScrollBar();
    // Hit test of a client point: its row (which may lie past the rows)
    // and its text column (negative left of the text).
    int HitRow(int y) const;
    bool IsOnRow(int nRow) const;
    int HitColumn(int x) const;

    int m_nTopRow = 0;
    int m_nLeftCol = 0;
    int m_nSelRow = -1;
    STextSelection m_sel;
    int m_nMouseRow = 0;
    bool m_bRowDrag = false;
    bool m_bOtherEntry = false;
    bool m_bFollow = true;
    int m_nStartMarker = -1;
    bool m_bShiftDown = false;
    bool m_bMouseTracked = false;
    SSearchCursor m_search;
    int m_nMarkCount = 0;
    bool m_bDblClick = false;
    int m_nCharWidth = 0;
    int m_nLineHeight = 0;
    SGutter m_gutter;
    QFont m_font;
    // Last pointer position over the view, for the status line.
    QPoint m_ptMouse;

    // Scroll-bar codes, as the scroll handlers take them.
    enum EScrollCode { SB_LINEUP, SB_LINEDOWN, SB_PAGEUP, SB_PAGEDOWN, SB_THUMBPOSITION, SB_THUMBTRACK, SB_OTHER };
    void OnVScroll(EScrollCode nCode, int nTrackPos = 0);
    void OnHScroll(EScrollCode nCode, int nTrackPos = 0);

    void OnTimer();

    // Searches from the selection for the search edit's text, occurrence by
    // occurrence (bText) or entry by entry.
    void SearchBackward(bool bText);
    void SearchForward(bool bText);

    // Shows only the entries holding the dialog's filter text (at column
    // nPos of their first line when nPos >= 0), or every line again.
    // ApplyFilter scans with the window still answering; false, with the
    // view as it was, when the user cancelled the scan.
    bool ApplyFilter(int nPos);
    void RemoveFilter();

    void ShowStartMarker();
    void RemoveStartMarker();
    // Unmarks every line.
    void ClearMarks();
    void SelectMarkBackward(bool bFromEnd);
    void SelectMarkForward(bool bFromStart);

protected:
    void timerEvent(QTimerEvent* pEvent) override;
    void paintEvent(QPaintEvent* pEvent) override;
    void resizeEvent(QResizeEvent* pEvent) override;
    void scrollContentsBy(int nDx, int nDy) override;
    void wheelEvent(QWheelEvent* pEvent) override;
    void keyPressEvent(QKeyEvent* pEvent) override;
    void keyReleaseEvent(QKeyEvent* pEvent) override;
    void mousePressEvent(QMouseEvent* pEvent) override;
    void mouseMoveEvent(QMouseEvent* pEvent) override;
    void mouseReleaseEvent(QMouseEvent* pEvent) override;
    void mouseDoubleClickEvent(QMouseEvent* pEvent) override;
    void contextMenuEvent(QContextMenuEvent* pEvent) override;
    bool event(QEvent* pEvent) override;
    bool viewportEvent(QEvent* pEvent) override;

private:
    int RowEntryKey(int nRow) const;
    int RowTextLength(int nRow) const;
    // The left column that shows the end of the longest line.
    int LastLeftColumn() const;

    void TakeOverSelection();
    QString SelectedText() const;
    QString EntryText(int nRow) const;
    // Tells the host how many rows arrived below while follow mode was off,
    // until following resumes; or that a stream ended.
    void UpdateFollowNotice();
    void SelectWordAt(int nCol);
    void OnLeftRelease(const QPoint& pt);
    void OnRightRelease(const QPoint& pt);
    void ToggleMark(int nLine);

    void Search(bool bText, bool bForward);
    // Lists the occurrences of the row that the view can show: whether one
    // lies past the last column, or the user cancelled reading a long row.
    enum class EExamined { Fits, PastLastColumn, Cancelled };
    EExamined ExamineRow(int nRow, const QString& strNeedle);
    // Runs read on line nLine's text, on a worker for a long line (pFile
    // then a handle of its own); false when the user cancelled it.
    bool ReadLine(int nLine, const std::function<void(CLogFile* pFile)>& read);
    // Selects a row whose occurrences all lie past the last column, and says why no text is selected.
    void SelectRowWithoutText(int nRow);
    void TellPastLastColumn();
    int FindRow(const CLineMatcher& matcher, int nFromRow, int nToRow, bool bText) const;
    void AcceptOccurrence(int nRow, int nIndex, const QString& strNeedle, bool bForward);
    void PlaceRowAt(int nRow, int nOffset);
    void SelectMark(bool bFromEnd, bool bForward);
    bool IsRowMarked(int nRow) const;

    // Runs a whole-log scan through m_scanRunner with no follow tick
    // meanwhile, so that the store does not change under it; false when
    // the user cancelled it.
    bool RunScan(const CWorker::Job& scan);
    void WithoutFollowTicks(const std::function<void()>& action);

    // Back to the no-file state once the store is closed.
    void ForgetFile();
    // Widens or narrows the line-number column to the largest line number.
    void FitGutterToLines();
    // LoadLog; bFollowEmpty: a file without a complete line yet is followed
    // rather than refused.
    bool Load(const QString& strPath, bool bFollowEmpty);
    // Opens a big file's tail in the store shown, and the whole file in
    // m_pWholeStore for the load; false when the file is read from its start.
    bool StartAtTail(const QString& strPath);
    // Reads the tail's window to its end; false when it read nothing or
    // the file was found reset.
    bool ReadTailWindow();
    // Once the load is over, its store takes the tail's place with the view
    // on the same lines; false when the file was found reset meanwhile,
    // which was dealt with as a follow tick deals with it.
    bool TakeWholeStore(int nLoadError);
    void OnLoadTick();
    void ShowLoadProgress();
    void FinishLoad();
    void CancelLoad();
    // While a load runs, the store is written by its thread: whatever reads
    // it here holds this lock. An empty lock otherwise.
    std::unique_lock<std::recursive_mutex> LockWhileLoading();
    // The same for an event of the view, but none for a context menu, which
    // waits for the user.
    std::unique_lock<std::recursive_mutex> LockUnlessMenu(const QEvent* pEvent);
    void OnScrollBarAction(Qt::Orientation orientation, int nAction);
    void ShowFileError(int nTextId, const QString& strPath, int nError = 0);
    // A follow tick, from the timer or brought early by a change.
    void FollowTick();
    // The spool's state in the status line, and once its source ended
    // and all of it was read (bEnd) how it ended.
    void ShowSpoolState(bool bEnd);
    // A compressed file's progress has the status line until its end.
    bool IsDecompressing() const;
    // Said right of the status line, where following's state is.
    bool InputEnded() const;
    void OnFileChanged();
    // The store closed itself: the file was reset or outgrew it.
    void OnStoreClosed(CLogStore::SReadStatus::EKind eKind);

    CLogViewHost& m_host;
    CPrompter& m_prompter;
    CLogStore m_store;
    CFilteredRows m_rows{m_store};
    QBasicTimer m_followTimer;
    CPassLock m_storeLock;
    std::unique_ptr<CStoreLoader> m_pLoader;
    // While a big file's tail is shown, the store the load writes: only
    // its thread touches it until it is done.
    std::unique_ptr<CLogStore> m_pWholeStore;
    qint64 m_nTailBytes = kTailBytes;
    // What LoadLog was given, as the title names it, and the spool that
    // holds a stream's bytes, removed with it.
    QString m_strSource;
    std::unique_ptr<CSpoolWriter> m_pSpool;
    bool m_bSpoolRead = false;
    bool m_bFollowEmpty = false;
    int m_nUnseenRows = 0;
    QBasicTimer m_loadTimer;
    CScanRunner m_scanRunner{m_host};
    // Notices of changes at the file's path, which wake follow ticks early.
    CChangeWatch m_changeWatch;
    std::unique_ptr<QSocketNotifier> m_pChangeNotifier;
    // The early follow tick: after a change, or at once while a burst waits.
    QBasicTimer m_wakeTimer;
    QElapsedTimer m_sinceFollowTick;
};
