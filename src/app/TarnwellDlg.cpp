#include "app/TarnwellDlg.h"

#include "res/StringTable.h"
#include "view/Prompter.h"

#include <QCloseEvent>
#include <QFileInfo>
#include <QLabel>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

CTarnwellDlg::CTarnwellDlg(CPrompter& prompter, QWidget* pParent)
    : QDialog(pParent)
    , m_wndLogView(*this, prompter)
    , m_prompter(prompter)
    , m_btnLogOpen(new QToolButton(this))
    , m_staticStatus(new QLabel(this))
{
    setWindowTitle(QStringLiteral("Tarnwell"));
    setWindowFlags(Qt::Window | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    m_btnLogOpen->setIcon(style()->standardIcon(QStyle::SP_DialogOpenButton));
    m_btnLogOpen->setIconSize(QSize(32, 32));
    m_btnLogOpen->setToolTip(StringTable::Load(110));
    connect(m_btnLogOpen, &QToolButton::clicked, this, &CTarnwellDlg::OnLogOpen);

    auto* pLayout = new QVBoxLayout(this);
    pLayout->addWidget(m_btnLogOpen, 0, Qt::AlignLeft);
    pLayout->addWidget(&m_wndLogView, 1);
    pLayout->addWidget(m_staticStatus);
    resize(1100, 520);
}

void CTarnwellDlg::OnLogOpen()
{
    const QString strPath = m_prompter.AskOpenPath(this, QStringLiteral("Text File (*.log)"));
    if (!strPath.isEmpty())
        OpenLog(strPath);
}

void CTarnwellDlg::OpenLog(const QString& strPath)
{
    m_wndLogView.CloseLog();
    const QString strFullPath = QFileInfo(strPath).absoluteFilePath();
    if (!m_wndLogView.LoadLog(strFullPath))
        return;
    setWindowTitle(QStringLiteral("Tarnwell - ") + strFullPath);
    ResetControls(true);
}

// The open button is always enabled and the view and status line need no
// state: the interim window has nothing else to reset.
void CTarnwellDlg::ResetControls(bool /*bLoaded*/)
{
}

void CTarnwellDlg::SetStatusText(const QString& strText)
{
    m_staticStatus->setText(strText);
}

void CTarnwellDlg::closeEvent(QCloseEvent* pEvent)
{
    m_wndLogView.CloseLog();
    QDialog::closeEvent(pEvent);
}
