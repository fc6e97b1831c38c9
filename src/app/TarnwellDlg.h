// SPDX-License-Identifier: MIT
#pragma once

#include "app/DialogLayout.h"
#include "app/EditLog.h"
#include "app/EditPosition.h"
#include "app/FilterButton.h"
#include "app/RegistryKey.h"
#include "view/LogView.h"
#include "view/LogViewHost.h"

#include <QCheckBox>
#include <QColor>
#include <QDialog>
#include <QLabel>
#include <QToolButton>

#include <functional>

class CPrompter;

// The main window: the log view with its row of command buttons, the
// search and position edits and the status line, laid out as the dialog
// template places them. Enter and Escape never close it; only closing the
// window does, and that stops following first.
class CTarnwellDlg : public QDialog, public CLogViewHost
{
    Q_OBJECT

public:
    // Where the saved search lives (Software\Tarnwell\Filter on Windows).
    static constexpr char kSettingsOrganization[] = "Tarnwell";
    static constexpr char kSettingsApplication[] = "Filter";

    explicit CTarnwellDlg(CPrompter& prompter, QWidget* pParent = nullptr);

    // The control with the template id nId, or null for an unknown id.
    QWidget* Control(int nId);

    // Closes the current log and opens the file at strPath, as the open
    // button does once a file is chosen.
    void OpenLog(const QString& strPath);

    // The background of the two edits, enabled or not.
    void SetEditBack(const QColor& color);

    // CLogViewHost
    void ResetControls(bool bLoaded) override;
    void LogLoaded(const QString& strPath) override;
    void SetStatusText(const QString& strText) override;
    void SetFollowNotice(const QString& strText) override;
    QString SearchText() const override;
    void SetSearchText(const QString& strText) override;
    bool IsPositionChecked() const override;
    void SetPositionText(const QString& strText) override;
    bool UpdateSearchControls() override;
    void UpdateMarkControls(int nMarkCount) override;
    void EnableStartMarkerButtons() override;
    QString FilterText() const override;

    // Enter and Escape end here; Escape cancels a load.
    void accept() override {}
    void reject() override;

    CRegistryKey m_regKey;
    QColor m_crEditNormal;
    const QColor m_crEditFilter{134, 214, 150};
    QColor m_crEditBack;
    QString m_strSavedSearch;
    QString m_strSavedPosition;
    QString m_strFilterText;
    int m_nFilterPos = -1;
    bool m_bFilterActive = false;
    bool m_bMarksExist = false;
    bool m_bSearchText = false;

    CLogView m_wndLogView;
    CEditLog m_editSearch{this};
    QToolButton m_btnLogOpen{this};
    QToolButton m_btnFilterRemove{this};
    QToolButton m_btnSearchUp{this};
    QToolButton m_btnSearchNext{this};
    QToolButton m_btnSearchDown{this};
    QToolButton m_btnSearchPrevious{this};
    QToolButton m_btnLogTop{this};
    QToolButton m_btnSelected{this};
    QToolButton m_btnLogBottom{this};
    QToolButton m_btnMarkBottom{this};
    QToolButton m_btnMarkDown{this};
    QToolButton m_btnMarkTop{this};
    QToolButton m_btnMarkUp{this};
    QToolButton m_btnBegin{this};
    QToolButton m_btnBeginRemove{this};
    QToolButton m_btnMarkRemove{this};
    CFilterButton m_btnFilterTextView{this};
    QToolButton m_btnFilterAddText{this};
    CEditPosition m_editPosition{this};
    QCheckBox m_chkPosition{this};
    QToolButton m_btnSettingLoad{this};
    QToolButton m_btnSettingSave{this};
    QLabel m_staticStatus{this};
    // Not in the template: that follow mode is off, right of the status.
    QLabel m_staticFollow{this};

protected:
    void closeEvent(QCloseEvent* pEvent) override;
    void resizeEvent(QResizeEvent* pEvent) override;
    void moveEvent(QMoveEvent* pEvent) override;
    void contextMenuEvent(QContextMenuEvent* pEvent) override;

private:
    void CreateControls();
    void SetUpButtons();
    void AddToolTips();
    void ConnectCommands();
    void AddShortcuts();
    void AddShortcut(const QKeySequence& keys, const std::function<void()>& action);
    void MeasureLayout();
    void ShowAbout();
    QList<QLineEdit*> Edits();

    // Commands of the controls.
    void OnLogOpen();
    void OnLogTop();
    void OnFilterAddText();
    void OnFilterRemove();
    void OnMarkRemove();
    void OnBeginRemove();
    void OnPositionCheck();
    void OnSettingSave();
    void OnSettingLoad();
    void OnSearchReset();
    void OnSearchKeyReleased(bool bEnter, bool bUpward);
    void OnFilterShown();
    void OnFilterHidden();

    void EnableSearchButtons(bool bEnable);
    void EnableFilterButtons(bool bEnable);
    void EnableMarkButtons(bool bEnable);
    void EnableBeginButtons(bool bEnable);
    // The stored search text, when there is a non-empty one.
    bool HasSavedSearch() const;

    CPrompter& m_prompter;
    int m_nViewMarginX = 0;
    int m_nViewMarginY = 0;
    int m_nStatusOffsetY = 0;
    CDialogLayout m_layout;
};
