// SPDX-License-Identifier: MIT
#include "app/TarnwellDlg.h"

#include "res/DialogTemplate.h"

#include <QShortcut>

#include <climits>

using namespace DialogTemplate;

namespace {

// Keys that click a button, only while it is enabled.
struct SButtonKey
{
    int nId;
    QKeyCombination keys;
};

const SButtonKey kButtonKeys[] = {
    {IDC_LOG_OPEN, Qt::CTRL | Qt::Key_O},
    {IDC_LOG_TOP, Qt::CTRL | Qt::Key_Home},
    {IDC_LOG_BOTTOM, Qt::CTRL | Qt::Key_End},
    {IDC_SEARCH_NEXT, QKeyCombination(Qt::Key_F3)},
    {IDC_SEARCH_PREVIOUS, Qt::SHIFT | Qt::Key_F3},
    {IDC_SEARCH_DOWN, Qt::CTRL | Qt::Key_F3},
    {IDC_SEARCH_UP, Qt::CTRL | Qt::SHIFT | Qt::Key_F3},
    {IDC_MARK_DOWN, QKeyCombination(Qt::Key_F2)},
    {IDC_MARK_UP, Qt::SHIFT | Qt::Key_F2},
};

} // namespace

// Shortcuts of the whole window: an edit that has the focus keeps the keys
// it uses itself (arrows, Home, End, Ctrl+C in its text).
void CTarnwellDlg::AddShortcuts()
{
    for (const SButtonKey& key : kButtonKeys) {
        auto* pButton = static_cast<QAbstractButton*>(Control(key.nId));
        const QKeySequence sequence(key.keys);
        AddShortcut(sequence, [pButton] {
            if (pButton->isEnabled())
                pButton->click();
        });
        pButton->setToolTip(pButton->toolTip() + QStringLiteral(" (%1)").arg(sequence.toString(QKeySequence::NativeText)));
    }
    CLogView& v = m_wndLogView;
    AddShortcut(Qt::Key_Up, [&v] { v.MoveSelection(-1); });
    AddShortcut(Qt::Key_Down, [&v] { v.MoveSelection(1); });
    AddShortcut(Qt::Key_PageUp, [&v] { v.MoveSelection(-v.Page()); });
    AddShortcut(Qt::Key_PageDown, [&v] { v.MoveSelection(v.Page()); });
    AddShortcut(Qt::Key_Left, [&v] { v.OnHScroll(CLogView::SB_LINEUP); });
    AddShortcut(Qt::Key_Right, [&v] { v.OnHScroll(CLogView::SB_LINEDOWN); });
    AddShortcut(Qt::Key_Home, [&v] { v.ScrollToColumn(0); });
    AddShortcut(Qt::Key_End, [&v] { v.ScrollToColumn(INT_MAX); });
    AddShortcut(Qt::CTRL | Qt::Key_M, [&v] { v.ToggleSelectedMark(); });
    AddShortcut(QKeySequence::Copy, [&v] { v.CopySelection(); });
    AddShortcut(QKeySequence::Find, [this] {
        if (!m_editSearch.isEnabled())
            return;
        m_editSearch.setFocus(Qt::ShortcutFocusReason);
        m_editSearch.selectAll();
    });
    // X11 has no window menu of ours: the About box opens from the context
    // menu of the dialog's background and with F1.
    AddShortcut(QKeySequence::HelpContents, [this] { ShowAbout(); });
}

void CTarnwellDlg::AddShortcut(const QKeySequence& keys, const std::function<void()>& action)
{
    auto* pShortcut = new QShortcut(keys, this);
    connect(pShortcut, &QShortcut::activated, this, action);
}
