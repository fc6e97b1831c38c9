#include "logstore/LogFile.h"

#include <QFileInfo>

CLogFile::CLogFile(const QString& strPath)
    : m_file(strPath)
{
}

std::unique_ptr<CLogFile> CLogFile::Open(const QString& strPath)
{
    if (strPath.isEmpty() || !QFileInfo(strPath).isFile())
        return nullptr;
    std::unique_ptr<CLogFile> file(new CLogFile(strPath));
    if (!file->m_file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return nullptr;
    return file;
}

qint64 CLogFile::SizeAtPath(const QString& strPath)
{
    const QFileInfo info(strPath);
    return info.exists() ? info.size() : -1;
}

qint64 CLogFile::ReadAt(qint64 nOffset, char* buffer, qint64 nMax)
{
    if (!m_file.seek(nOffset))
        return 0;
    const qint64 nRead = m_file.read(buffer, nMax);
    return nRead > 0 ? nRead : 0;
}
