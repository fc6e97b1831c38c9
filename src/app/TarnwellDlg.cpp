// SPDX-License-Identifier: MIT
#include "app/TarnwellDlg.h"

#include "app/ButtonIconEngine.h"
#include "app/DialogUnits.h"
#include "res/DialogTemplate.h"
#include "res/StringTable.h"
#include "view/Prompter.h"

#include <QCloseEvent>
#include <QFontMetrics>
#include <QMenu>
#include <QScreen>

using namespace DialogTemplate;

namespace {

// Builds the main window from the dialog template and keeps its layout as the window changes size.
// The constructor creates and places the controls, gives them icons and tips, connects them to
// their commands, then measures the margins that resizeEvent works from. Control ties it together:
// the template, the image table and the tip table name a control by id, and it turns the id into
// the member widget. The host methods at the end let the log view read and set the edits and
// status line without knowing the widgets.
constexpr Qt::WindowFlags kWindowFlags = Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint
    | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint
    | Qt::WindowStaysOnTopHint;

// The icon of one button. The id must be one that Control maps to a QToolButton, since
// SetUpButtons casts the result unchecked.
struct SButtonImage
{
    int nId;
    // Bare image name: "log_top" is loaded from ":/images/log_top.svg".
    const char* szName;
    QSize size;
};

const SButtonImage kButtonImages[] = {
    {IDC_LOG_OPEN, "log_open", {64, 64}},
    {IDC_LOG_TOP, "log_top", {32, 32}},
    {IDC_LOG_BOTTOM, "log_bottom", {32, 32}},
    {IDC_SELECTED, "selected", {32, 32}},
    {IDC_SEARCH_UP, "search_up", {32, 32}},
    {IDC_SEARCH_PREVIOUS, "search_previous", {32, 32}},
    {IDC_SEARCH_DOWN, "search_down", {32, 32}},
    {IDC_SEARCH_NEXT, "search_next", {32, 32}},
    {IDC_FILTER_ADD_TEXT, "filter_add_text", {40, 24}},
    {IDC_FILTER_TEXT_VIEW, "filter_text_view", {40, 24}},
    {IDC_FILTER_REMOVE, "filter_remove", {24, 24}},
    {IDC_MARK_TOP, "mark_top", {24, 24}},
    {IDC_MARK_DOWN, "mark_down", {24, 24}},
    {IDC_MARK_UP, "mark_up", {24, 24}},
    {IDC_MARK_BOTTOM, "mark_bottom", {24, 24}},
    {IDC_MARK_REMOVE, "mark_remove", {24, 24}},
    {IDC_BEGIN, "begin", {24, 24}},
    {IDC_BEGIN_REMOVE, "begin_remove", {24, 24}},
    {IDC_SETTING_LOAD, "setting_load", {20, 20}},
    {IDC_SETTING_SAVE, "setting_save", {20, 20}},
};

struct SToolTip
{
    int nId;
    int nTextId;
};

const SToolTip kToolTips[] = {
    {IDC_LOG_OPEN, 110},         {IDC_LOG_TOP, 109},         {IDC_LOG_BOTTOM, 111},
    {IDC_SEARCH_UP, 112},        {IDC_SEARCH_DOWN, 114},     {IDC_SEARCH_PREVIOUS, 113},
    {IDC_SEARCH_NEXT, 115},      {IDC_SELECTED, 116},        {IDC_SEARCH, 117},
    {IDC_POSITION, 118},         {IDC_POSITION_CHECK, 119},  {IDC_FILTER_ADD_TEXT, 120},
    {IDC_FILTER_TEXT_VIEW, 121}, {IDC_FILTER_REMOVE, 122},   {IDC_SETTING_LOAD, 123},
    {IDC_SETTING_SAVE, 124},     {IDC_MARK_TOP, 125},        {IDC_MARK_BOTTOM, 126},
    {IDC_MARK_UP, 127},          {IDC_MARK_DOWN, 128},       {IDC_MARK_REMOVE, 129},
    {IDC_BEGIN, 130},            {IDC_BEGIN_REMOVE, 131},
};

// The view's fixed-pitch font, sized so that its character cell is 16
// pixels high.
QFont MakeEditFont()
{
    constexpr int kCellHeight = 16;
    QFont font = CLogView::MakeFixedFont(kCellHeight);
    const int nHeight = QFontMetrics(font).height();
    // Scales the size by the measured height, rounding down: a font that measures 19 gets 256 / 19
    // = 13 pixels. The lower bound is there because setPixelSize needs a size above zero.
    font.setPixelSize(qMax(1, kCellHeight * kCellHeight / nHeight));
    return font;
}

} // namespace

// The view gets the dialog as its host before the edits, buttons and labels declared after it are
// constructed, so its constructor must not call back into the host. It is handed the parameter
// prompter because m_prompter, declared later, is not yet bound.
CTarnwellDlg::CTarnwellDlg(CPrompter& prompter, QWidget* pParent)
    : QDialog(pParent, kWindowFlags)
    , m_wndLogView(*this, prompter, this)
    , m_prompter(prompter)
{
    // Registers the compiled-in images by hand, as Qt requires when they are linked from a static
    // library; it must come before the first ":/images" path is used.
    Q_INIT_RESOURCE(tarnwell);
    setWindowTitle(MainCaption());
    setWindowIcon(QIcon(QStringLiteral(":/images/tarnwell.svg")));
    // Tips show even while another window is active.
    setAttribute(Qt::WA_AlwaysShowToolTips);
    // Read before CreateControls, which paints the edits with it. The normal colour is kept so
    // that OnFilterHidden can restore it after the filter colour.
    m_crEditNormal = m_crEditBack = palette().color(QPalette::Active, QPalette::Base);

    CreateControls();
    SetUpButtons();
    AddToolTips();
    ConnectCommands();
    MeasureLayout();
    m_regKey.Open(QString::fromLatin1(kSettingsOrganization), QString::fromLatin1(kSettingsApplication));

    // Must follow AddToolTips: it appends each key's name to the button's tip, and setting the
    // tips later would erase it.
    AddShortcuts();
    m_wndLogView.setFocus();
}

// Returns a pointer to a member, which the caller must not delete. Callers here use the result
// without a null check, so an id added to the template or to a table needs a case here too.
QWidget* CTarnwellDlg::Control(int nId)
{
    switch (nId) {
    case IDC_LOG_OPEN: return &m_btnLogOpen;
    case IDC_SEARCH_UP: return &m_btnSearchUp;
    case IDC_SEARCH_DOWN: return &m_btnSearchDown;
    case IDC_LOG_VIEW: return &m_wndLogView;
    case IDC_LOG_TOP: return &m_btnLogTop;
    case IDC_SEARCH: return &m_editSearch;
    case IDC_SELECTED: return &m_btnSelected;
    case IDC_SEARCH_PREVIOUS: return &m_btnSearchPrevious;
    case IDC_SEARCH_NEXT: return &m_btnSearchNext;
    case IDC_FILTER_ADD_TEXT: return &m_btnFilterAddText;
    case IDC_FILTER_REMOVE: return &m_btnFilterRemove;
    case IDC_FILTER_TEXT_VIEW: return &m_btnFilterTextView;
    case IDC_MARK_TOP: return &m_btnMarkTop;
    case IDC_LOG_BOTTOM: return &m_btnLogBottom;
    case IDC_MARK_UP: return &m_btnMarkUp;
    case IDC_MARK_DOWN: return &m_btnMarkDown;
    case IDC_MARK_BOTTOM: return &m_btnMarkBottom;
    case IDC_SETTING_SAVE: return &m_btnSettingSave;
    case IDC_MARK_REMOVE: return &m_btnMarkRemove;
    case IDC_BEGIN_REMOVE: return &m_btnBeginRemove;
    case IDC_POSITION_CHECK: return &m_chkPosition;
    case IDC_BEGIN: return &m_btnBegin;
    case IDC_POSITION: return &m_editPosition;
    case IDC_SETTING_LOAD: return &m_btnSettingLoad;
    case IDC_STATUS: return &m_staticStatus;
    default: return nullptr;
    }
}

// Places every control at its template position, enabled only where the
// template says so, Tab going from one to the next as the eye reads them:
// row by row, left to right.
void CTarnwellDlg::CreateControls()
{
    const CDialogUnits units = CDialogUnits::FromFont(font());
    resize(units.ToPixels(MainSize()));
    QList<SItem> items = MainItems();
    // Rows are compared by exact top, then left: (10, 50), (10, 5), (2, 90) as top and left become
    // (2, 90), (10, 5), (10, 50). A control one unit lower counts as the next row; those at the
    // same position keep their template order.
    std::stable_sort(items.begin(), items.end(), [](const SItem& a, const SItem& b) {
        return std::pair(a.rc.top(), a.rc.left()) < std::pair(b.rc.top(), b.rc.left());
    });
    QWidget* pPrevious = nullptr;
    for (const SItem& item : items) {
        QWidget* pControl = Control(item.nId);
        pControl->setGeometry(units.ToPixels(item.rc));
        pControl->setEnabled(item.bEnabled);
        if (pPrevious)
            setTabOrder(pPrevious, pControl);
        pPrevious = pControl;
    }
    m_staticFollow.setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    const QFont fontEdit = MakeEditFont();
    for (QLineEdit* pEdit : Edits()) {
        pEdit->setFont(fontEdit);
        pEdit->setAlignment(Qt::AlignCenter);
    }
    SetEditBack(m_crEditBack);
}

void CTarnwellDlg::SetUpButtons()
{
    for (const SButtonImage& image : kButtonImages) {
        auto* pButton = static_cast<QToolButton*>(Control(image.nId));
        const QString strPath = QStringLiteral(":/images/%1.svg").arg(QLatin1String(image.szName));
        // The QIcon takes ownership of the engine.
        pButton->setIcon(QIcon(new CButtonIconEngine(strPath, *pButton)));
        pButton->setIconSize(image.size);
    }
}

void CTarnwellDlg::AddToolTips()
{
    for (const SToolTip& tip : kToolTips)
        Control(tip.nId)->setToolTip(StringTable::Load(tip.nTextId));
}

void CTarnwellDlg::ConnectCommands()
{
    CLogView& v = m_wndLogView;
    connect(&m_btnLogOpen, &QToolButton::clicked, this, &CTarnwellDlg::OnLogOpen);
    connect(&m_btnLogTop, &QToolButton::clicked, this, &CTarnwellDlg::OnLogTop);
    connect(&m_btnLogBottom, &QToolButton::clicked, &v, &CLogView::SelectLastRow);
    // The selected row is read at the click, not when connecting.
    connect(&m_btnSelected, &QToolButton::clicked, &v, [&v] { v.EnsureRowVisible(v.m_nSelRow); });
    connect(&m_btnSearchUp, &QToolButton::clicked, &v, [&v] { v.SearchBackward(false); });
    connect(&m_btnSearchPrevious, &QToolButton::clicked, &v, [&v] { v.SearchBackward(true); });
    connect(&m_btnSearchDown, &QToolButton::clicked, &v, [&v] { v.SearchForward(false); });
    connect(&m_btnSearchNext, &QToolButton::clicked, &v, [&v] { v.SearchForward(true); });
    connect(&m_btnFilterAddText, &QToolButton::clicked, this, &CTarnwellDlg::OnFilterAddText);
    connect(&m_btnFilterRemove, &QToolButton::clicked, this, &CTarnwellDlg::OnFilterRemove);
    connect(&m_btnMarkTop, &QToolButton::clicked, &v, [&v] { v.SelectMarkForward(true); });
    connect(&m_btnMarkDown, &QToolButton::clicked, &v, [&v] { v.SelectMarkForward(false); });
    connect(&m_btnMarkUp, &QToolButton::clicked, &v, [&v] { v.SelectMarkBackward(false); });
    connect(&m_btnMarkBottom, &QToolButton::clicked, &v, [&v] { v.SelectMarkBackward(true); });
    connect(&m_btnMarkRemove, &QToolButton::clicked, this, &CTarnwellDlg::OnMarkRemove);
    connect(&m_btnBegin, &QToolButton::clicked, &v, &CLogView::ShowStartMarker);
    connect(&m_btnBeginRemove, &QToolButton::clicked, this, &CTarnwellDlg::OnBeginRemove);
    // Uses clicked because setChecked does not emit it: ResetControls and OnSettingLoad can set
    // the box without running the handler.
    connect(&m_chkPosition, &QCheckBox::clicked, this, &CTarnwellDlg::OnPositionCheck);
    connect(&m_btnSettingLoad, &QToolButton::clicked, this, &CTarnwellDlg::OnSettingLoad);
    connect(&m_btnSettingSave, &QToolButton::clicked, this, &CTarnwellDlg::OnSettingSave);
    connect(&m_editSearch, &CEditLog::searchReset, this, &CTarnwellDlg::OnSearchReset);
    connect(&m_editSearch, &CEditLog::textTyped, this, &CTarnwellDlg::UpdateSearchControls);
    connect(&m_editSearch, &CEditLog::keyReleased, this, &CTarnwellDlg::OnSearchKeyReleased);
    connect(&m_btnFilterTextView, &CFilterButton::filterShown, this, &CTarnwellDlg::OnFilterShown);
    connect(&m_btnFilterTextView, &CFilterButton::filterHidden, this, &CTarnwellDlg::OnFilterHidden);
}

// The view keeps its distance to the right and bottom edges, the status
// line its distance to the bottom edge. The extra pixel keeps the status
// line's bottom one pixel above the client area's edge.
void CTarnwellDlg::MeasureLayout()
{
    m_nViewMarginX = width() - m_wndLogView.width();
    m_nViewMarginY = height() - m_wndLogView.height() + 1;
    m_nStatusOffsetY = m_staticStatus.height() + 1;
    // On a small or scaled screen the first size may not fit: the window
    // opens no larger than the screen's free area, and can be narrowed to
    // it, the controls above the view reflowing.
    QList<CDialogLayout::SControl> strip;
    // The view and the status line are left out because resizeEvent places them itself.
    for (const SItem& item : MainItems())
        if (item.nId != IDC_LOG_VIEW && item.nId != IDC_STATUS)
            strip.append({item.nId, Control(item.nId)->geometry()});
    m_layout = CDialogLayout(strip, m_wndLogView.geometry(), width());
    const QSize available = screen()->availableGeometry().size();
    setMinimumSize(m_layout.MinSize(size(), available, CDialogLayout::MinViewSize(m_wndLogView)));
    // The minimum wins over the free area. A first size of 1200 x 700 with 1024 x 768 free and a
    // minimum of 600 x 400 gives 1024 x 700.
    resize(size().boundedTo(available).expandedTo(minimumSize()));
}

void CTarnwellDlg::resizeEvent(QResizeEvent* pEvent)
{
    QDialog::resizeEvent(pEvent);
    // Narrower than its first size, the strip reflows and the view starts
    // lower by as much.
    for (const CDialogLayout::SControl& control : m_layout.Place(width()))
        Control(control.nId)->setGeometry(control.rc);
    const int nShift = m_layout.ViewShift(width());
    // The shift is also taken off the height, so the view's bottom edge stays put: at height 600
    // with margin 101 and shift 40, it is 459 high. The bounds keep a very small window from
    // giving a negative size.
    m_wndLogView.setGeometry(m_wndLogView.x(), m_layout.ViewTop(width()), qMax(0, width() - m_nViewMarginX),
                             qMax(0, height() - m_nViewMarginY - nShift));
    m_staticStatus.move(m_staticStatus.x(), height() - m_nStatusOffsetY);
    // Right of the status line, to the view's right edge.
    const int nFollowLeft = m_staticStatus.geometry().right() + 1;
    // QRect::right() is the last pixel inside, hence the added ones: a status line ending at 209
    // and a view ending at 789 give a notice from 210, 580 wide.
    m_staticFollow.setGeometry(nFollowLeft, m_staticStatus.y(),
                               qMax(0, m_wndLogView.geometry().right() + 1 - nFollowLeft), m_staticStatus.height());
    m_wndLogView.RefreshView();
}

void CTarnwellDlg::moveEvent(QMoveEvent* pEvent)
{
    QDialog::moveEvent(pEvent);
    m_wndLogView.RefreshView();
}

// Following stops before the window goes.
void CTarnwellDlg::closeEvent(QCloseEvent* pEvent)
{
    m_wndLogView.CloseLog();
    // Hides the dialog before the base handler runs. QDialog::closeEvent calls reject() on a
    // visible dialog and ignores the close if it stays visible, which it would, as reject() here
    // does not hide it.
    done(0);
    QDialog::closeEvent(pEvent);
}

// QDialog sends Escape here. The base version is not called, because it would hide the dialog.
void CTarnwellDlg::reject()
{
    m_wndLogView.AbandonLoad();
}

void CTarnwellDlg::contextMenuEvent(QContextMenuEvent* pEvent)
{
    // The view's right button sets the start marker.
    if (m_wndLogView.geometry().contains(pEvent->pos())) {
        // Both the position and the view's geometry are in dialog coordinates, so they compare
        // directly.
        pEvent->ignore();
        return;
    }
    QMenu menu(this);
    menu.addAction(StringTable::Load(StringTable::IDS_ABOUTBOX), this, &CTarnwellDlg::ShowAbout);
    menu.exec(pEvent->globalPos());
}

// The edits that share the fixed font, centring and background colour.
QList<QLineEdit*> CTarnwellDlg::Edits()
{
    return {&m_editSearch, &m_editPosition};
}

void CTarnwellDlg::ShowAbout()
{
    m_prompter.ShowAbout(this);
}

void CTarnwellDlg::SetEditBack(const QColor& color)
{
    m_crEditBack = color;
    for (QLineEdit* pEdit : Edits()) {
        QPalette palette = pEdit->palette();
        // Sets every colour group, otherwise a disabled edit or an inactive window would fall back
        // to another background.
        for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
            palette.setColor(group, QPalette::Base, color);
        pEdit->setPalette(palette);
    }
}

void CTarnwellDlg::SetStatusText(const QString& strText)
{
    m_staticStatus.setText(strText);
}

void CTarnwellDlg::SetFollowNotice(const QString& strText)
{
    m_staticFollow.setText(strText);
}

QString CTarnwellDlg::SearchText() const
{
    return m_editSearch.text();
}

// Leaves the search buttons as they are; UpdateSearchControls brings them in line with the new
// text.
void CTarnwellDlg::SetSearchText(const QString& strText)
{
    m_editSearch.setText(strText);
}

bool CTarnwellDlg::IsPositionChecked() const
{
    return m_chkPosition.isChecked();
}

void CTarnwellDlg::SetPositionText(const QString& strText)
{
    m_editPosition.setText(strText);
}

// The text of the filter, not of the search edit. OnFilterAddText stores it before calling
// ApplyFilter, so the view already gets the new text while filtering, and puts the old one back if
// that is cancelled.
QString CTarnwellDlg::FilterText() const
{
    return m_strFilterText;
}
