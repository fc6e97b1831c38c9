// SPDX-License-Identifier: MIT
#include "app/TarnwellDlg.h"

#include "logstore/ByteSource.h"
#include "logstore/LogFile.h"
#include "res/DialogTemplate.h"
#include "res/StringTable.h"
#include "view/Prompter.h"

#include <QDir>

#include <utility>

namespace {

const QString kFilterTextValue = QStringLiteral("FilterText");
const QString kOffsetValue = QStringLiteral("Offset");

// The 0-based column of a 1-based position text, -1 for an empty text. The
// number is read as the C library reads one: its leading digits, none
// giving 0; columns below 0 are raised to 0.
int PositionColumn(const QString& strPos)
{
    if (strPos.isEmpty())
        return -1;
    QStringView digits = QStringView(strPos).trimmed();
    if (digits.startsWith(u'-'))
        return 0;
    if (digits.startsWith(u'+'))
        digits = digits.mid(1);
    qint64 nValue = 0;
    for (QChar c : digits) {
        if (c < u'0' || c > u'9')
            break;
        nValue = qMin<qint64>(nValue * 10 + (c.unicode() - u'0'), INT_MAX);
    }
    return int(qMax<qint64>(nValue - 1, 0));
}

void Enable(std::initializer_list<QWidget*> controls, bool bEnable)
{
    for (QWidget* pControl : controls)
        pControl->setEnabled(bEnable);
}

} // namespace

void CTarnwellDlg::EnableSearchButtons(bool bEnable)
{
    Enable({&m_btnSearchDown, &m_btnSearchPrevious, &m_btnSearchUp, &m_btnSearchNext, &m_btnFilterAddText}, bEnable);
}

void CTarnwellDlg::EnableFilterButtons(bool bEnable)
{
    Enable({&m_btnFilterTextView, &m_btnFilterRemove}, bEnable);
}

void CTarnwellDlg::EnableMarkButtons(bool bEnable)
{
    Enable({&m_btnMarkDown, &m_btnMarkUp, &m_btnMarkTop, &m_btnMarkBottom, &m_btnMarkRemove}, bEnable);
}

void CTarnwellDlg::EnableBeginButtons(bool bEnable)
{
    Enable({&m_btnBegin, &m_btnBeginRemove}, bEnable);
}

void CTarnwellDlg::EnableStartMarkerButtons()
{
    EnableBeginButtons(true);
}

bool CTarnwellDlg::HasSavedSearch() const
{
    QString strText;
    return m_regKey.GetString(kFilterTextValue, strText) && !strText.isEmpty();
}

void CTarnwellDlg::OnLogOpen()
{
    const QString strPath = m_prompter.AskOpenPath(
        this, QStringLiteral("Text File (*.log);;Journaux tournés (*.log.* *.gz);;Tous les fichiers (*)"));
    if (!strPath.isEmpty())
        OpenLog(strPath);
}

// The previous log goes even when the new one then fails to load; a failed
// load tells the user and resets the controls, and keeps the title.
void CTarnwellDlg::OpenLog(const QString& strPath)
{
    m_wndLogView.CloseLog();
    const bool bStandardInput = strPath == CByteSource::StandardInputName();
    m_wndLogView.LoadLog(bStandardInput ? strPath : CLogFile::AbsoluteName(strPath));
}

void CTarnwellDlg::LogLoaded(const QString& strPath)
{
    setWindowTitle(DialogTemplate::MainCaption() + QStringLiteral(" - ")
                   + QDir::toNativeSeparators(StringTable::SourceName(strPath)));
    ResetControls(true);
}

void CTarnwellDlg::ResetControls(bool bLoaded)
{
    EnableFilterButtons(false);
    m_bFilterActive = false;
    m_strFilterText.clear();
    m_strSavedSearch.clear();
    m_bSearchText = false;
    EnableSearchButtons(false);
    EnableMarkButtons(false);
    m_bMarksExist = false;
    EnableBeginButtons(false);
    m_editSearch.setText(m_strSavedSearch);
    m_editPosition.setEnabled(false);
    m_editPosition.clear();
    Enable({&m_editSearch, &m_chkPosition, &m_btnLogTop, &m_btnSelected, &m_btnLogBottom, &m_btnSettingSave}, bLoaded);
    m_chkPosition.setChecked(false);
    m_btnSettingLoad.setEnabled(bLoaded && HasSavedSearch());
}

bool CTarnwellDlg::UpdateSearchControls()
{
    const bool bText = m_editSearch.HasText();
    if (bText == m_bSearchText)
        return bText;
    EnableSearchButtons(bText);
    if (bText && m_chkPosition.isChecked()) {
        m_editPosition.setEnabled(true);
    } else {
        m_editPosition.setEnabled(false);
        m_editPosition.clear();
    }
    m_bSearchText = bText;
    return bText;
}

void CTarnwellDlg::UpdateMarkControls(int nMarkCount)
{
    const bool bMarks = nMarkCount != 0;
    if (bMarks == m_bMarksExist)
        return;
    EnableMarkButtons(bMarks);
    m_bMarksExist = bMarks;
}

void CTarnwellDlg::OnLogTop()
{
    m_wndLogView.SelectFirstRow();
}

void CTarnwellDlg::OnFilterAddText()
{
    if (!m_editSearch.HasText())
        return;
    // The view asks for the text while it filters; a cancelled filter
    // leaves the one that was on.
    const QString strOldText = std::exchange(m_strFilterText, m_editSearch.text());
    const bool bOldActive = std::exchange(m_bFilterActive, true);
    const int nOldPos = std::exchange(m_nFilterPos, PositionColumn(m_editPosition.text()));
    if (m_wndLogView.ApplyFilter(m_nFilterPos)) {
        EnableFilterButtons(true);
        return;
    }
    m_strFilterText = strOldText;
    m_bFilterActive = bOldActive;
    m_nFilterPos = nOldPos;
}

// The filter position stays: the filter button shows only an active filter.
void CTarnwellDlg::OnFilterRemove()
{
    if (!m_bFilterActive)
        return;
    EnableFilterButtons(false);
    m_bFilterActive = false;
    m_strFilterText.clear();
    m_wndLogView.RemoveFilter();
}

void CTarnwellDlg::OnMarkRemove()
{
    m_wndLogView.ClearMarks();
    UpdateMarkControls(0);
}

void CTarnwellDlg::OnBeginRemove()
{
    EnableBeginButtons(false);
    m_wndLogView.RemoveStartMarker();
}

// The box has already toggled when its click arrives.
void CTarnwellDlg::OnPositionCheck()
{
    if (!m_chkPosition.isChecked()) {
        m_editPosition.clear();
        m_editPosition.setEnabled(false);
    } else if (m_editSearch.HasText()) {
        m_editPosition.setEnabled(true);
    }
}

// The box is not consulted: its edit is empty whenever it is off.
void CTarnwellDlg::OnSettingSave()
{
    const QString strText = m_editSearch.text();
    m_regKey.SetString(kFilterTextValue, strText);
    m_regKey.SetDword(kOffsetValue, PositionColumn(m_editPosition.text()));
    m_btnSettingLoad.setEnabled(!strText.isEmpty());
}

// Fills the inputs only; nothing is filtered or searched.
void CTarnwellDlg::OnSettingLoad()
{
    QString strText;
    m_regKey.GetString(kFilterTextValue, strText);
    int nOffset = -1;
    m_regKey.GetDword(kOffsetValue, nOffset);
    m_wndLogView.ClearTextSelection();
    m_editSearch.setText(strText);
    if (nOffset < 0) {
        m_editPosition.clear();
    } else {
        m_editPosition.setText(QString::number(qint64(nOffset) + 1));
        m_editPosition.setEnabled(true);
        m_chkPosition.setChecked(true);
    }
    UpdateSearchControls();
}

// The next search starts from the selected row, not from the last hit.
void CTarnwellDlg::OnSearchReset()
{
    m_wndLogView.ClearTextSelection();
}

void CTarnwellDlg::OnSearchKeyReleased(bool bEnter, bool bUpward)
{
    if (!UpdateSearchControls() || !bEnter)
        return;
    if (bUpward)
        m_wndLogView.SearchBackward(true);
    else
        m_wndLogView.SearchForward(true);
}

// The texts are set, not typed: neither the view's selection nor the
// enabled states change while the filter is shown.
void CTarnwellDlg::OnFilterShown()
{
    m_strSavedSearch = m_editSearch.text();
    m_editSearch.setText(m_strFilterText);
    if (m_nFilterPos != -1) {
        m_strSavedPosition = m_editPosition.text();
        m_editPosition.setText(QString::number(m_nFilterPos + 1));
        // The position shows even when the box is off.
        if (!m_chkPosition.isChecked())
            m_editPosition.setEnabled(true);
    }
    SetEditBack(m_crEditFilter);
}

void CTarnwellDlg::OnFilterHidden()
{
    m_editSearch.setText(m_strSavedSearch);
    if (m_nFilterPos != -1)
        m_editPosition.setText(m_strSavedPosition);
    if (!m_chkPosition.isChecked())
        m_editPosition.setEnabled(false);
    SetEditBack(m_crEditNormal);
}
