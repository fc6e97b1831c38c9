// SPDX-License-Identifier: MIT
#include "app/QtPrompter.h"

#include "app/AboutDlg.h"

#include <QFileDialog>
#include <QMessageBox>

// Asks and tells the user things through modal Qt dialogs; each call returns only when its dialog
// has closed.
void CQtPrompter::ShowError(QWidget* pOwner, const QString& strText, const QString& strCaption)
{
    QMessageBox::critical(pOwner, strCaption, strText, QMessageBox::Ok);
}

bool CQtPrompter::AskYesNo(QWidget* pOwner, const QString& strText, const QString& strCaption)
{
    // Escape counts as No, the box's only button with a rejecting role.
    return QMessageBox::critical(pOwner, strCaption, strText, QMessageBox::Yes | QMessageBox::No)
        == QMessageBox::Yes;
}

QString CQtPrompter::AskOpenPath(QWidget* pOwner, const QString& strFilter)
{
    QFileDialog dialog(pOwner, QString(), QString(), strFilter);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    // A cancelled dialog gives an empty string, so callers need no separate flag.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

void CQtPrompter::ShowAbout(QWidget* pOwner)
{
    // The temporary lives until exec() returns.
    CAboutDlg(pOwner).exec();
}
