#pragma once

#include "view/LogView.h"
#include "view/LogViewHost.h"

#include <QDialog>

class CPrompter;
class QLabel;
class QToolButton;

// The main window: the log view with the controls around it.
class CTarnwellDlg : public QDialog, public CLogViewHost
{
    Q_OBJECT

public:
    explicit CTarnwellDlg(CPrompter& prompter, QWidget* pParent = nullptr);

    // Closes the current log and opens the file at strPath, as the open
    // button does once a file is chosen.
    void OpenLog(const QString& strPath);

    void ResetControls(bool bLoaded) override;
    void SetStatusText(const QString& strText) override;

    CLogView m_wndLogView;

protected:
    void closeEvent(QCloseEvent* pEvent) override;

private:
    void OnLogOpen();

    CPrompter& m_prompter;
    QToolButton* m_btnLogOpen;
    QLabel* m_staticStatus;
};
