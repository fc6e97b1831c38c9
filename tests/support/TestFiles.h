// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

// Log files made by a test in its own temporary folder.
class CTestFiles
{
public:
    QString Path(const QString& strName) const { return m_dir.filePath(strName); }
    QString Write(const QString& strName, const QByteArray& bytes) const;
    void Append(const QString& strPath, const QByteArray& bytes) const;
    // A log of nLines one-line entries.
    QString WriteLines(const QString& strName, int nLines) const;
    // A log of nLines one-line entries of kWideLineBytes bytes each, for
    // loads that last: written a block at a time.
    static constexpr int kWideLineBytes = 100;
    QString WriteWideLines(const QString& strName, int nLines) const;
    // Files named by bytes, for names that are no UTF-8, which QFile
    // cannot hold. The path of strName in the folder, as bytes.
    QByteArray NativePath(const QByteArray& name) const;
    static void WriteNative(const QByteArray& path, const QByteArray& bytes, bool bAppend = false);

private:
    QTemporaryDir m_dir;
};
