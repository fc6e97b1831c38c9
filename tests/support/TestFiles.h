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

private:
    QTemporaryDir m_dir;
};
