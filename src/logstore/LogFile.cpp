#include "logstore/LogFile.h"

#include <QFileInfo>

#include <cstring>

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
    const qint64 nFromFile = m_added.isEmpty() ? nMax : qBound(qint64(0), m_nAddedAt - nOffset, nMax);
    qint64 nRead = 0;
    if (nFromFile > 0 && m_file.seek(nOffset))
        nRead = qMax(qint64(0), m_file.read(buffer, nFromFile));
    if (m_added.isEmpty() || nOffset + nRead < m_nAddedAt)
        return nRead;
    const qint64 nFrom = nOffset + nRead - m_nAddedAt;
    const qint64 nCopy = qBound(qint64(0), m_added.size() - nFrom, nMax - nRead);
    if (nCopy > 0)
        std::memcpy(buffer + nRead, m_added.constData() + nFrom, std::size_t(nCopy));
    return nRead + nCopy;
}

void CLogFile::EndWith(qint64 nOffset, QByteArrayView lineEnd)
{
    m_nAddedAt = nOffset;
    m_added = lineEnd.toByteArray();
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
