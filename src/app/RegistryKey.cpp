#include "app/RegistryKey.h"

#include <QSettings>

CRegistryKey::CRegistryKey() = default;
CRegistryKey::~CRegistryKey() = default;

void CRegistryKey::Open(const QString& strOrganization, const QString& strApplication)
{
    m_strOrganization = strOrganization;
    m_strApplication = strApplication;
}

std::unique_ptr<QSettings> CRegistryKey::Settings() const
{
    if (m_strOrganization.isEmpty())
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
    const int n = value.toInt(&bOk);
    if (!bOk)
        return false;
    nOut = n;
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
