// SPDX-License-Identifier: MIT
#include "TestFiles.h"

#include <QFile>

#include <cstdio>
#include <memory>

// Files land in one temporary folder that lives as long as this object, their bytes written
// without line-end translation. Write replaces what an earlier call left under the same name, and
// WriteLines builds its whole log in memory before handing it to Write.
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

QString CTestFiles::WriteWideLines(const QString& strName, int nLines) const
{
    constexpr int kBlockLines = 10000;
    const QString strPath = Path(strName);
    QFile file(strPath);
    if (!file.open(QIODevice::WriteOnly))
        return QString();
    QByteArray block;
    for (int i = 0; i < nLines; ++i) {
        QByteArray line = "2021-03-14 10:00:00 wide line " + QByteArray::number(i) + ' ';
        line += QByteArray(kWideLineBytes - 1 - line.size(), 'w') + '\n';
        block += line;
        // The second condition writes the last, shorter block: 25000 lines go out as 10000, 10000
        // and 5000.
        if ((i + 1) % kBlockLines == 0 || i + 1 == nLines) {
            file.write(block);
            block.clear();
        }
    }
    return strPath;
}

QByteArray CTestFiles::NativePath(const QByteArray& name) const
{
    return QFile::encodeName(m_dir.path()) + '/' + name;
}

void CTestFiles::WriteNative(const QByteArray& path, const QByteArray& bytes, bool bAppend)
{
    // When fopen fails the pointer is null, so nothing is written and fclose is not called.
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> pFile(std::fopen(path.constData(), bAppend ? "ab" : "wb"),
                                                                std::fclose);
    if (pFile)
        std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), pFile.get());
}
