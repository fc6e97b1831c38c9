// SPDX-License-Identifier: MIT
#include "view/LogView.h"

#include "res/StringTable.h"
#include "search/LineMatcher.h"
#include "view/LogViewHost.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QMenu>
#include <QMouseEvent>

namespace {

// The column of the first space of line nLine at or after nFrom, or the
// line's end; stops looking once past the last column. Read a piece at a
// time (through pFile as CLogStore::ForEachTextPiece does): a word of any
// length costs bounded memory.
qint64 SpaceFrom(const CLogStore& store, int nLine, qint64 nFrom, CLogFile* pFile)
{
    qint64 nSpace = nFrom;
    store.ForEachTextPiece(nLine, nFrom, [&nSpace](qint64 nCol, QStringView text) {
        const qsizetype nFound = text.indexOf(u' ');
        nSpace = nCol + (nFound >= 0 ? nFound : text.size());
        return nFound < 0 && nSpace <= CLogStore::kMaxColumns;
    }, pFile);
    return nSpace;
}

// The column of the last space of line nLine before nTo, or -1.
qint64 SpaceBefore(const CLogStore& store, int nLine, qint64 nTo, CLogFile* pFile)
{
    qint64 nSpace = -1;
    store.ForEachTextPiece(nLine, 0, [&](qint64 nCol, QStringView text) {
        const qsizetype nFound = text.first(std::clamp<qint64>(nTo - nCol, 0, text.size())).lastIndexOf(u' ');
        if (nFound >= 0)
            nSpace = nCol + nFound;
        return nCol + text.size() < nTo;
    }, pFile);
    return nSpace;
}

} // namespace

int CLogView::HitRow(int y) const
{
    return y / m_nLineHeight + m_nTopRow;
}

bool CLogView::IsOnRow(int nRow) const
{
    return nRow >= 0 && nRow < GetRowCount();
}

int CLogView::HitColumn(int x) const
{
    return (x - m_gutter.m_nxText) / m_nCharWidth + m_nLeftCol;
}

int CLogView::RowEntryKey(int nRow) const
{
    return IsOnRow(nRow) ? m_store.EntryStart(RowToLine(nRow)) : -1;
}

int CLogView::RowTextLength(int nRow) const
{
    return IsOnRow(nRow) ? m_store.LineTextLength(RowToLine(nRow)) : 0;
}

// A selected text becomes the search text, and the next search goes on
// from the selected occurrence.
void CLogView::TakeOverSelection()
{
    const int nLine = IsOnRow(m_nSelRow) ? RowToLine(m_nSelRow) : -1;
    const QString strSel = SelectedText();
    // As in every X11 text view, for a middle click elsewhere.
    QClipboard* pClipboard = QGuiApplication::clipboard();
    if (!strSel.isEmpty() && pClipboard->supportsSelection())
        pClipboard->setText(strSel, QClipboard::Selection);
    // While loading, the search edit is off and is cleared once the log is read.
    if (!strSel.isEmpty() && !IsLoading()) {
        m_host.SetSearchText(strSel);
        m_host.UpdateSearchControls();
        if (m_host.IsPositionChecked())
            m_host.SetPositionText(QString::number(m_sel.m_nSelStartCol + 1));
    }
    m_sel.m_bSelDone = true;
    // An empty selection holds no occurrence, nor one cancelled.
    QList<int> arrFound;
    if (!strSel.isEmpty())
        ReadLine(nLine, [&](CLogFile* pFile) { CLineMatcher::FindMatchColumns(arrFound, m_store, nLine, strSel, pFile); });
    QList<int>& arrMatchCols = m_search.m_arrMatchCols;
    arrMatchCols = std::move(arrFound);
    m_search.m_nMatchEntry = m_search.m_nFoundEntry = RowEntryKey(m_nSelRow);
    m_search.m_nMatchIndex = int(arrMatchCols.indexOf(m_sel.m_nSelStartCol));
    if (m_search.m_nMatchIndex < 0)
        m_search.m_nMatchIndex = int(arrMatchCols.size());
}

void CLogView::mousePressEvent(QMouseEvent* pEvent)
{
    const QPoint pt = pEvent->position().toPoint();
    const int nRow = HitRow(pt.y());
    pEvent->accept();
    if (pEvent->button() != Qt::LeftButton || !IsOnRow(nRow))
        return;
    // With no row selected before, the pressed row is another entry.
    m_bOtherEntry = RowEntryKey(nRow) != RowEntryKey(m_nSelRow) || !IsOnRow(m_nSelRow);
    if (m_gutter.IsRightOfMarks(pt.x())) {
        const int nPrevRow = m_nSelRow;
        m_nSelRow = nRow;
        m_sel.m_bSelDone = false;
        if (!m_bShiftDown) {
            m_sel.m_nSelStartCol = HitColumn(pt.x());
            m_sel.m_nSelEndCol = -1;
            m_sel.m_bHasSel = true;
            setFocus();
        } else if (!m_bOtherEntry) {
            m_sel.m_bHasSel = true;
            m_sel.m_nSelEndCol = qMin(HitColumn(pt.x()), RowTextLength(nPrevRow)) - 1;
        } else {
            ClearTextSelection();
        }
    } else {
        if (nRow != m_nSelRow)
            ClearTextSelection();
        m_nSelRow = nRow;
        m_bRowDrag = true;
    }
    Repaint();
}

void CLogView::mouseMoveEvent(QMouseEvent* pEvent)
{
    const QPoint pt = pEvent->position().toPoint();
    m_bMouseTracked = true;
    m_ptMouse = pt;
    m_nMouseRow = pt.y() / m_nLineHeight;
    if (m_sel.IsBeingDragged() || m_bRowDrag) {
        if (m_bRowDrag && m_gutter.IsRightOfMarks(pt.x())) {
            m_sel.m_bHasSel = true;
            m_sel.m_bSelDone = false;
            m_sel.m_nSelStartCol = 0;
            m_bRowDrag = false;
        }
        if (m_gutter.IsRightOfMarks(pt.x()))
            m_sel.m_nSelEndCol = qMin(HitColumn(pt.x()) - 1, RowTextLength(m_nSelRow) - 1);
    }
    Repaint();
    pEvent->accept();
}

void CLogView::mouseReleaseEvent(QMouseEvent* pEvent)
{
    const QPoint pt = pEvent->position().toPoint();
    if (pEvent->button() == Qt::RightButton) {
        OnRightRelease(pt);
    } else if (pEvent->button() == Qt::LeftButton) {
        OnLeftRelease(pt);
    }
    pEvent->accept();
}

void CLogView::OnLeftRelease(const QPoint& pt)
{
    m_bRowDrag = false;
    if (m_bDblClick) {
        m_bDblClick = false;
        ClearTextSelection();
    } else if (m_sel.IsBeingDragged()) {
        m_sel.m_nSelEndCol = qMin(HitColumn(pt.x()), RowTextLength(m_nSelRow)) - 1;
        if (m_gutter.IsRightOfMarks(pt.x())) {
            if (m_sel.m_nSelEndCol < m_sel.m_nSelStartCol) {
                ClearTextSelection();
            } else {
                if (m_sel.m_nSelStartCol == -1)
                    m_sel.m_nSelStartCol = 0;
                TakeOverSelection();
            }
        }
    } else if (m_gutter.IsInMarks(pt.x())) {
        const int nRow = HitRow(pt.y());
        if (m_bOtherEntry) {
            ClearTextSelection();
            m_nSelRow = nRow;
        }
        if (IsOnRow(nRow))
            ToggleMark(RowEntryKey(nRow));
    }
    Repaint();
}

// Marks and the start marker wait for the whole log, as their buttons do.
void CLogView::ToggleMark(int nLine)
{
    if (IsLoading())
        return;
    const bool bMarked = !m_store.IsMarked(nLine);
    m_store.SetMarked(nLine, bMarked);
    m_nMarkCount += bMarked ? 1 : -1;
    m_host.UpdateMarkControls(m_nMarkCount);
}

void CLogView::ToggleSelectedMark()
{
    if (IsLoading() || !IsOnRow(m_nSelRow))
        return;
    ToggleMark(RowEntryKey(m_nSelRow));
    Repaint();
}

void CLogView::OnRightRelease(const QPoint& pt)
{
    if (m_gutter.IsInMarks(pt.x())) {
        if (m_bOtherEntry)
            ClearTextSelection();
        const int nRow = HitRow(pt.y());
        if (IsOnRow(nRow) && m_nStartMarker == -1 && !IsLoading()) {
            m_nSelRow = nRow;
            m_host.EnableStartMarkerButtons();
            m_nStartMarker = RowEntryKey(nRow);
        }
    }
    Repaint();
}

void CLogView::mouseDoubleClickEvent(QMouseEvent* pEvent)
{
    const QPoint pt = pEvent->position().toPoint();
    const int nRow = HitRow(pt.y());
    pEvent->accept();
    if (pEvent->button() != Qt::LeftButton || m_bShiftDown || !IsOnRow(nRow))
        return;
    m_nSelRow = nRow;
    const int nCol = HitColumn(pt.x());
    if (m_gutter.IsRightOfMarks(pt.x()) && nCol >= 0 && nCol < RowTextLength(nRow)) {
        SelectWordAt(nCol);
    } else if (m_gutter.IsInNumbers(pt.x())) {
        m_gutter.LayOut(!m_gutter.AreNumbersShown());
        m_bDblClick = true;
    }
}

// Words are separated by spaces only: a log's words include punctuation.
// A double click on a space starts the word at the next column.
// The word's end is looked for first: a word running past the last column
// is refused before its start is read.
void CLogView::SelectWordAt(int nCol)
{
    const int nLine = RowToLine(m_nSelRow);
    qint64 nStart = 0;
    qint64 nEnd = 0;
    const bool bRead = ReadLine(nLine, [&](CLogFile* pFile) {
        nEnd = SpaceFrom(m_store, nLine, nCol, pFile);
        const bool bOnSpace = nEnd == nCol;
        if (bOnSpace)
            nEnd = SpaceFrom(m_store, nLine, nCol + 1, pFile);
        if (nEnd <= CLogStore::kMaxColumns)
            nStart = bOnSpace ? nCol + 1 : SpaceBefore(m_store, nLine, nCol, pFile) + 1;
    });
    if (!bRead) {
        ClearTextSelection();
        return;
    }
    if (nEnd > CLogStore::kMaxColumns) {
        ClearTextSelection();
        // No box while loading: this event holds the load's lock.
        if (!IsLoading())
            TellPastLastColumn();
        return;
    }
    m_sel.m_nSelStartCol = int(nStart);
    m_sel.m_nSelEndCol = int(nEnd) - 1;
    m_sel.m_bHasSel = true;
    TakeOverSelection();
}

// The menu waits for the user: it must not hold the load's lock meanwhile
// (the view's events take no lock for it), and reads the store under the
// lock only before it opens and once an action is chosen.
void CLogView::contextMenuEvent(QContextMenuEvent* pEvent)
{
    pEvent->accept();
    // The marks column's right button sets the start marker.
    if (m_gutter.IsInMarks(pEvent->pos().x()))
        return;
    bool bRow = false;
    {
        const auto lock = LockWhileLoading();
        bRow = IsOnRow(m_nSelRow);
    }
    QMenu menu(this);
    menu.addAction(StringTable::Load(StringTable::IDS_COPY), this, &CLogView::CopySelection)->setEnabled(bRow);
    menu.addAction(StringTable::Load(StringTable::IDS_COPY_ENTRY), this, &CLogView::CopyEntry)->setEnabled(bRow);
    menu.exec(pEvent->globalPos());
}

bool CLogView::viewportEvent(QEvent* pEvent)
{
    const auto lock = LockUnlessMenu(pEvent);
    if (pEvent->type() == QEvent::Leave) {
        if (m_sel.IsBeingDragged())
            ClearTextSelection();
        m_bMouseTracked = false;
        Repaint();
    }
    return QAbstractScrollArea::viewportEvent(pEvent);
}
