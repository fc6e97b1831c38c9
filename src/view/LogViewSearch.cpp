// SPDX-License-Identifier: MIT
#include "view/LogView.h"

#include "res/StringTable.h"
#include "search/LineMatcher.h"
#include "search/SearchText.h"
#include "view/LogViewHost.h"
#include "view/Prompter.h"
#include "view/WrapAround.h"

#include <QLocale>

#include <algorithm>

CLogView::EExamined CLogView::ExamineRow(int nRow, const QString& strNeedle)
{
    m_search.m_nMatchEntry = RowEntryKey(nRow);
    const int nLine = RowToLine(nRow);
    QList<int> arrFound;
    bool bFits = true;
    const bool bRead = ReadLine(nLine, [&](CLogFile* pFile) {
        bFits = CLineMatcher::FindMatchColumns(arrFound, m_store, nLine, strNeedle, pFile);
    });
    m_search.m_arrMatchCols = std::move(arrFound);
    if (!bRead)
        return EExamined::Cancelled;
    return bFits ? EExamined::Fits : EExamined::PastLastColumn;
}

// A line read in a few milliseconds is read at once; a longer one on a
// worker, as a scan, through a handle of its own, while the window answers.
// While loading no scan may run: then at once too.
bool CLogView::ReadLine(int nLine, const std::function<void(CLogFile* pFile)>& read)
{
    constexpr qint64 kQuickLineBytes = 4 << 20;
    std::unique_ptr<CLogFile> pFile;
    if (!IsLoading() && m_store.Lines().TextBytes(nLine, m_store.Encoding()) > kQuickLineBytes)
        pFile = m_store.DuplicateFile();
    if (!pFile) {
        read(nullptr);
        return true;
    }
    return RunScan([&](SWorkProgress&) { read(pFile.get()); });
}

void CLogView::SelectRowWithoutText(int nRow)
{
    ClearTextSelection();
    m_nSelRow = nRow;
    // An entry search goes on past it.
    m_search.m_nFoundEntry = m_search.m_nMatchEntry;
    EnsureRowVisible(nRow);
    Repaint();
    TellPastLastColumn();
}

void CLogView::TellPastLastColumn()
{
    // No follow tick while the box is up.
    WithoutFollowTicks([this] {
        const QString strColumn = QLocale(QLocale::French).toString(CLogStore::kMaxColumns);
        m_prompter.ShowError(this, StringTable::Load(StringTable::IDS_PAST_LAST_COLUMN).arg(strColumn),
                             StringTable::Load(StringTable::IDS_ERROR_CAPTION));
    });
}

// No load runs under a scan: the operations that scan do nothing while
// loading, so no load tick can end a load here and start the follow timer
// behind WithoutFollowTicks' back.
bool CLogView::RunScan(const CWorker::Job& scan)
{
    Q_ASSERT(!IsLoading());
    bool bDone = false;
    WithoutFollowTicks([&] { bDone = m_scanRunner.Run(scan); });
    return bDone;
}

void CLogView::WithoutFollowTicks(const std::function<void()>& action)
{
    const bool bFollowing = m_followTimer.isActive();
    m_followTimer.stop();
    action();
    if (bFollowing)
        m_followTimer.start(kFollowPeriodMs, this);
}

// The first row from nFromRow to nToRow (both included, either direction)
// holding the needle; entry-wise, rows of the entry last found are passed
// over. Only rows the filter shows are looked at.
int CLogView::FindRow(const CLineMatcher& matcher, int nFromRow, int nToRow, bool bText) const
{
    const auto accept = [this, bText](int nLine) {
        return m_rows.LineToRow(nLine) >= 0 && (bText || m_store.EntryStart(nLine) != m_search.m_nFoundEntry);
    };
    const int nLine = matcher.FindLine(RowToLine(nFromRow), RowToLine(nToRow), accept);
    return nLine < 0 ? -1 : m_rows.LineToRow(nLine);
}

void CLogView::SearchBackward(bool bText)
{
    Search(bText, false);
}

void CLogView::SearchForward(bool bText)
{
    Search(bText, true);
}

void CLogView::Search(bool bText, bool bForward)
{
    if (IsLoading())
        return;
    const int nRows = GetRowCount();
    const int nSel = m_nSelRow;
    if (nSel < 0 || nSel >= nRows)
        return;
    const QString strNeedle = m_host.SearchText();
    if (!SearchText::HasText(strNeedle))
        return;
    const QList<int>& arrMatchCols = m_search.m_arrMatchCols;
    if (m_sel.m_nSelStartCol == -1) {
        if (ExamineRow(nSel, strNeedle) == EExamined::Cancelled)
            return;
        m_search.m_nMatchIndex = bForward ? -1 : int(arrMatchCols.size());
    }
    const int nNext = m_search.m_nMatchIndex + (bForward ? 1 : -1);
    if (bText && nNext >= 0 && nNext < arrMatchCols.size()) {
        AcceptOccurrence(nSel, nNext, strNeedle, bForward);
        return;
    }
    // Away from the selection to the end of the log, then from the other
    // end back to it, unless the selection is at that end already.
    CLineMatcher matcher(m_store, strNeedle);
    int nFound = -1;
    const bool bDone = RunScan([&](SWorkProgress& progress) {
        progress.nTotal = m_store.LineCount();
        matcher.SetProgress(&progress);
        nFound = FindWrappingAround(nSel, nRows, bForward, [&](int nFirst, int nLast) {
            return FindRow(matcher, nFirst, nLast, bText);
        });
    });
    if (!bDone)
        return;
    if (nFound < 0) {
        if (ExamineRow(nSel, strNeedle) == EExamined::PastLastColumn)
            TellPastLastColumn();
        return;
    }
    if (ExamineRow(nFound, strNeedle) == EExamined::Cancelled)
        return;
    if (arrMatchCols.isEmpty()) {
        SelectRowWithoutText(nFound);
        return;
    }
    AcceptOccurrence(nFound, bForward ? 0 : int(arrMatchCols.size()) - 1, strNeedle, bForward);
}

void CLogView::AcceptOccurrence(int nRow, int nIndex, const QString& strNeedle, bool bForward)
{
    m_search.m_nMatchIndex = nIndex;
    m_search.m_nFoundEntry = m_search.m_nMatchEntry;
    m_nSelRow = nRow;
    const int nStartCol = m_search.m_arrMatchCols[nIndex];
    m_sel.Select(nStartCol, nStartCol + int(strNeedle.size()) - 1);
    // Going up, the row just below the last whole row counts as shown.
    const int nShownEnd = m_nTopRow + Page() + (bForward ? 0 : 1);
    if (nRow < m_nTopRow || nRow >= nShownEnd)
        EnsureRowVisible(nRow);
    Repaint();
}
