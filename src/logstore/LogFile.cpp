#include "logstore/LogFile.h"

#include <QFileInfo>

#include <algorithm>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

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
#ifdef Q_OS_UNIX
    struct stat info;
    if (::fstat(file->m_file.handle(), &info) == 0) {
        file->m_nDevice = quint64(info.st_dev);
        file->m_nInode = quint64(info.st_ino);
    }
#endif
    return file;
}

qint64 CLogFile::SizeAtPath(const QString& strPath)
{
    const QFileInfo info(strPath);
    return info.exists() ? info.size() : -1;
}

qint64 CLogFile::ReadAt(qint64 nOffset, char* buffer, qint64 nMax)
{
    m_nLargestRead = std::max(m_nLargestRead, nMax);
    if (!m_file.seek(nOffset))
        return 0;
    const qint64 nRead = m_file.read(buffer, nMax);
    return nRead > 0 ? nRead : 0;
}

bool CLogFile::IsStillAt(const QString& strPath) const
{
#ifdef Q_OS_UNIX
    struct stat info;
    if (::stat(QFile::encodeName(strPath).constData(), &info) != 0)
        return true;  // a missing path is not another file
    return quint64(info.st_dev) == m_nDevice && quint64(info.st_ino) == m_nInode;
#else
    Q_UNUSED(strPath);
    return true;
#endif
}
