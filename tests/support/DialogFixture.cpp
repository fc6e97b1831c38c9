// SPDX-License-Identifier: MIT
#include "DialogFixture.h"

#include <QTest>

// Runs dialogs on settings kept in a temporary folder. The constructor redirects QSettings there,
// which has to happen before a dialog or Settings opens them. Start and NewDialog then create
// shown dialogs that share the current prompter.
CDialogFixture::CDialogFixture()
{
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_settingsDir.path());
}

bool CDialogFixture::Start()
{
    // The old dialog was built on the old prompter, so it has to go before the next line destroys
    // that prompter.
    m_pDlg.reset();
    m_pPrompter = std::make_unique<CScriptedPrompter>();
    m_pDlg = NewDialog();
    return QTest::qWaitForWindowExposed(m_pDlg.get());
}

std::unique_ptr<CTarnwellDlg> CDialogFixture::NewDialog()
{
    auto pDlg = std::make_unique<CTarnwellDlg>(*m_pPrompter);
    pDlg->show();
    return pDlg;
}

QSettings CDialogFixture::Settings()
{
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, QString::fromLatin1(CTarnwellDlg::kSettingsOrganization),
                     QString::fromLatin1(CTarnwellDlg::kSettingsApplication));
}

QString CDialogFixture::SettingsPath() const
{
    return m_settingsDir.filePath(QStringLiteral("%1/%2.conf")
                                      .arg(QLatin1String(CTarnwellDlg::kSettingsOrganization),
                                           QLatin1String(CTarnwellDlg::kSettingsApplication)));
}
