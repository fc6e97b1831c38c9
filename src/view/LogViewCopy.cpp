// SPDX-License-Identifier: MIT
#include "view/LogView.h"

#include <QClipboard>
#include <QGuiApplication>

// Puts log text on the clipboard: the selected columns of the selected row or, without such text,
// the whole entry that row belongs to. Both copy commands take the loading lock before reading the
// store, and leave the clipboard as it was when there is no text.
QString CLogView::SelectedText() const
{
    // Both columns are inclusive, so 3 to 5 counts 3; a fresh press at column 5 leaves the end at
    // -1 and counts -5, which yields no text.
    const int nCols = m_sel.m_nSelEndCol - m_sel.m_nSelStartCol + 1;
    if (!IsOnRow(m_nSelRow) || m_sel.m_nSelStartCol < 0 || nCols <= 0)
        return {};
    return m_store.LineTextSlice(RowToLine(m_nSelRow), m_sel.m_nSelStartCol, nCols).strText;
}

QString CLogView::EntryText(int nRow) const
{
    if (!IsOnRow(nRow))
        return {};
    const int nFirst = m_store.EntryStart(RowToLine(nRow));
    QStringList lines;
    for (int i = nFirst; i <= nFirst + m_store.ContCount(nFirst); ++i)
        lines.append(m_store.LineText(i));
    return lines.join(u'\n');
}

void CLogView::CopySelection()
{
    const auto lock = LockWhileLoading();
    QString strText = m_sel.m_bHasSel ? SelectedText() : QString();
    if (strText.isEmpty())
        strText = EntryText(m_nSelRow);
    if (!strText.isEmpty())
        QGuiApplication::clipboard()->setText(strText);
}

void CLogView::CopyEntry()
{
    const auto lock = LockWhileLoading();
    const QString strText = EntryText(m_nSelRow);
    if (!strText.isEmpty())
        QGuiApplication::clipboard()->setText(strText);
}
