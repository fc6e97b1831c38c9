// SPDX-License-Identifier: MIT
#include "app/RegistryKey.h"

#include <QFileInfo>
#include <QLibraryInfo>
#include <QSettings>
#include <QStandardPaths>

#include <limits>

CRegistryKey::CRegistryKey() = default;
CRegistryKey::~CRegistryKey() = default;

void CRegistryKey::Open(const QString& strOrganization, const QString& strApplication)
{
    m_strOrganization = strOrganization;
    m_strApplication = strApplication;
}

// Qt reads every file of the store (the application's and the
// organisation's, the user's and the system's) as it opens it, and would
// wait for good on a FIFO or a device. Such a store counts as missing.
bool CRegistryKey::StoreFilesAreSafe() const
{
#if defined(Q_OS_UNIX) && !defined(Q_OS_DARWIN)
    const QString strFolders[] = {QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation),
                                  QLibraryInfo::path(QLibraryInfo::SettingsPath)};
    const QString strNames[] = {m_strOrganization + u'/' + m_strApplication, m_strOrganization};
    for (const QString& strFolder : strFolders) {
        for (const QString& strName : strNames) {
            const QFileInfo info(strFolder + u'/' + strName + QStringLiteral(".conf"));
            if (info.exists() && !info.isFile() && !info.isDir())
                return false;
        }
    }
#endif
    return true;
}

std::unique_ptr<QSettings> CRegistryKey::Settings() const
{
    if (m_strOrganization.isEmpty() || !StoreFilesAreSafe())
        return nullptr;
    return std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope, m_strOrganization,
                                       m_strApplication);
}

// The store's status is no guide to damage: Qt reports it only to the first
// reader of a changed file. What can be read with the right type is used.
QVariant CRegistryKey::Value(const QString& strName) const
{
    const std::unique_ptr<QSettings> pSettings = Settings();
    return pSettings ? pSettings->value(strName) : QVariant();
}

bool CRegistryKey::GetString(const QString& strName, QString& strOut) const
{
    const QVariant value = Value(strName);
    if (value.typeId() != QMetaType::QString)
        return false;
    strOut = value.toString();
    return true;
}

bool CRegistryKey::GetDword(const QString& strName, int& nOut) const
{
    const QVariant value = Value(strName);
    bool bOk = false;
    // toInt() would wrap a larger number silently.
    const qlonglong n = value.toLongLong(&bOk);
    if (!bOk || n < std::numeric_limits<int>::min() || n > std::numeric_limits<int>::max())
        return false;
    nOut = int(n);
    return true;
}

void CRegistryKey::SetString(const QString& strName, const QString& strValue)
{
    if (const std::unique_ptr<QSettings> pSettings = Settings())
        pSettings->setValue(strName, strValue);
}

void CRegistryKey::SetDword(const QString& strName, int nValue)
{
    if (const std::unique_ptr<QSettings> pSettings = Settings())
        pSettings->setValue(strName, nValue);
}
