#include "TestFiles.h"

#include <QFile>

QString CTestFiles::Write(const QString& strName, const QByteArray& bytes) const
{
    const QString strPath = Path(strName);
    QFile file(strPath);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(bytes);
    return strPath;
}

void CTestFiles::Append(const QString& strPath, const QByteArray& bytes) const
{
    QFile file(strPath);
    if (file.open(QIODevice::WriteOnly | QIODevice::Append))
        file.write(bytes);
}

QString CTestFiles::WriteLines(const QString& strName, int nLines) const
{
    QByteArray bytes;
    for (int i = 0; i < nLines; ++i)
        bytes += "2021-03-14 10:00:00 line " + QByteArray::number(i) + '\n';
    return Write(strName, bytes);
}
