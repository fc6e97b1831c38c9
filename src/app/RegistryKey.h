// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QVariant>

#include <memory>

class QSettings;

// One key of the user's settings store, in the platform's native format:
// Software\<organisation>\<application> under HKEY_CURRENT_USER on Windows,
// <config>/<organisation>/<application>.conf on Linux. Every access opens
// the store afresh, so a value saved by another running copy is seen.
class CRegistryKey
{
public:
    CRegistryKey();
    ~CRegistryKey();

    void Open(const QString& strOrganization, const QString& strApplication);

    // Reads a string value into strOut; false, with strOut unchanged, when
    // the key is not open or unreadable, or the value is missing or no
    // single string.
    bool GetString(const QString& strName, QString& strOut) const;
    // Reads a 32-bit number; false, with nOut unchanged, as GetString and
    // when the number is out of range.
    bool GetDword(const QString& strName, int& nOut) const;

    // Failures to write are not reported.
    void SetString(const QString& strName, const QString& strValue);
    void SetDword(const QString& strName, int nValue);

private:
    // False when a file of the store at Qt's default places is neither a
    // regular file nor a folder, so that reading it could block.
    bool StoreFilesAreSafe() const;
    // The store, or null when the key is not open or not safe to read.
    std::unique_ptr<QSettings> Settings() const;
    // A value, invalid when missing or when the key is not open.
    QVariant Value(const QString& strName) const;

    QString m_strOrganization;
    QString m_strApplication;
};
