// SPDX-License-Identifier: MIT
#include "logstore/LogFile.h"

#include "logstore/ByteSource.h"
#include "logstore/Spool.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

// A byte of a file name that is not part of valid UTF-8 is kept in a QString as a lone low
// surrogate, 0xDC00 plus the byte. Such a byte is at least 0x80, hence this range: 0xE9 becomes
// 0xDCE9.
constexpr char16_t kFirstKeptByte = 0xDC80;
constexpr char16_t kLastKeptByte = 0xDCFF;

bool IsContinuation(uchar c)
{
    return (c & 0xC0) == 0x80;
}

// The length of the valid UTF-8 sequence at the start of bytes, 0 when
// there is none (overlong forms, surrogates and code points past U+10FFFF
// are invalid).
qsizetype Utf8SequenceLength(QByteArrayView bytes)
{
    const auto byte = [&bytes](qsizetype i) { return uchar(bytes[i]); };
    // Read without a size check, so bytes must not be empty; the loop in NameFromNative sees to
    // that.
    const uchar c = byte(0);
    if (c < 0x80)
        return 1;
    qsizetype nLength = 0;
    uchar nMin = 0x80;
    uchar nMax = 0xBF;
    // 0xC0 and 0xC1 could only start overlong forms, so two-byte sequences begin at 0xC2.
    if (c >= 0xC2 && c <= 0xDF) {
        nLength = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
        nLength = 3;
        // Only the second byte has a narrower range: after 0xE0 one below 0xA0 would be overlong,
        // after 0xED one above 0x9F would give a surrogate, as ED A0 80 would give U+D800.
        nMin = c == 0xE0 ? 0xA0 : 0x80;
        nMax = c == 0xED ? 0x9F : 0xBF;
    } else if (c >= 0xF0 && c <= 0xF4) {
        nLength = 4;
        nMin = c == 0xF0 ? 0x90 : 0x80;
        nMax = c == 0xF4 ? 0x8F : 0xBF;
    } else {
        return 0;
    }
    // The size is tested first, so that a sequence cut off by the end of the name is not read past
    // it.
    if (bytes.size() < nLength || byte(1) < nMin || byte(1) > nMax)
        return 0;
    for (qsizetype i = 2; i < nLength; ++i)
        if (!IsContinuation(byte(i)))
            return 0;
    return nLength;
}

#ifdef Q_OS_UNIX
bool StatPath(const QString& strPath, struct stat& info)
{
    return ::stat(CLogFile::NativeName(strPath).constData(), &info) == 0;
}
#endif

} // namespace

// On Unix the list is built from argv itself, so that NameFromNative can keep the bytes that
// decoding would lose. Elsewhere the application object must exist before this is called.
QStringList CLogFile::CommandLine(int argc, char** argv)
{
#ifdef Q_OS_UNIX
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(NameFromNative(argv[i]));
    return arguments;
#else
    Q_UNUSED(argc);
    Q_UNUSED(argv);
    return QCoreApplication::arguments();
#endif
}

QString CLogFile::NameFromNative(QByteArrayView native)
{
    QString strName;
    strName.reserve(native.size());
    while (!native.isEmpty()) {
        if (const qsizetype nLength = Utf8SequenceLength(native)) {
            strName += QString::fromUtf8(native.first(nLength));
            native = native.sliced(nLength);
        } else {
            // Cannot be mistaken for decoded text: Utf8SequenceLength rejects encoded surrogates,
            // so valid sequences never yield a lone one.
            strName += QChar(char16_t(0xDC00 + uchar(native.front())));
            // Only one byte is skipped, since a valid sequence may start right behind it: of C3
            // 41, the C3 is kept and the 41 read as 'A'.
            native = native.sliced(1);
        }
    }
    return strName;
}

QByteArray CLogFile::NativeName(const QString& strName)
{
    QByteArray native;
    native.reserve(strName.size());
    for (qsizetype i = 0; i < strName.size(); ++i) {
        const char16_t c = strName[i].unicode();
        // Pairs are told first, because their low half can lie in the range of the kept bytes:
        // U+1F480 is D83D DC80, and its DC80 is not a byte 0x80.
        const bool bPair = QChar::isHighSurrogate(c) && i + 1 < strName.size() && strName[i + 1].isLowSurrogate();
        if (bPair) {
            native += QStringView(strName).sliced(i, 2).toUtf8();
            ++i;
        } else if (c >= kFirstKeptByte && c <= kLastKeptByte) {
            native += char(c - 0xDC00);
        } else {
            native += QStringView(strName).sliced(i, 1).toUtf8();
        }
    }
    return native;
}

QString CLogFile::DisplayName(const QString& strName)
{
    // The kept bytes turn raw again and decode to replacement characters, so the result is for
    // showing only and can no longer name the file.
    return QString::fromUtf8(NativeName(strName));
}

// QFileInfo and QDir::currentPath would lose the kept bytes.
QString CLogFile::AbsoluteName(const QString& strName)
{
#ifdef Q_OS_UNIX
    if (QDir::isAbsolutePath(strName))
        return QDir::cleanPath(strName);
    // With a null buffer getcwd allocates the string itself, so it must go back through free.
    const std::unique_ptr<char, decltype(&std::free)> pCurrent(::getcwd(nullptr, 0), &std::free);
    if (!pCurrent)
        return strName;
    const QString strAbsolute = QDir::cleanPath(NameFromNative(pCurrent.get()) + u'/' + strName);
    // The system opens no path of PATH_MAX bytes or more: a deep file is
    // opened by its name from the current folder, which the viewer keeps.
    if (NativeName(strAbsolute).size() >= PATH_MAX)
        return QDir::cleanPath(strName);
    return strAbsolute;
#else
    return QFileInfo(strName).absoluteFilePath();
#endif
}

CLogFile::CLogFile() = default;

CLogFile::~CLogFile() = default;

std::unique_ptr<CLogFile> CLogFile::OpenSource(const QString& strPath, int* pnError)
{
    const CByteSource::EKind kind = CByteSource::KindAt(strPath);
    if (kind == CByteSource::EKind::File)
        return Open(strPath, pnError);
    std::unique_ptr<CLogFile> file(new CLogFile);
    file->m_pSource = CByteSource::Open(strPath, kind, pnError);
    // The spool is made only once the source is open, so a null spool at the return stands for
    // either failure, and a failed source leaves its own error in pnError.
    if (file->m_pSource)
        file->m_pSpool = CSpool::Create(false, pnError);
    return file->m_pSpool ? std::move(file) : nullptr;
}

std::unique_ptr<CLogFile> CLogFile::Open(const QString& strPath, int* pnError)
{
    const auto fail = [pnError](int nError) {
        if (pnError)
            *pnError = nError;
        return nullptr;
    };
    if (strPath.isEmpty())
        return fail(ENOENT);
    std::unique_ptr<CLogFile> file(new CLogFile);
#ifdef Q_OS_UNIX
    struct stat info;
    // The kind is checked before opening, because opening a FIFO for reading would block until
    // something writes to it.
    if (!StatPath(strPath, info))
        return fail(errno);
    if (S_ISDIR(info.st_mode))
        return fail(EISDIR);
    if (!S_ISREG(info.st_mode))
        return fail(kNotRegularFile);
    const int nHandle = ::open(NativeName(strPath).constData(), O_RDONLY | O_CLOEXEC);
    if (nHandle < 0)
        return fail(errno);
    // The handle passes to m_file only when this succeeds; otherwise it must be closed here.
    if (!file->m_file.open(nHandle, QIODevice::ReadOnly | QIODevice::Unbuffered, QFileDevice::AutoCloseHandle)) {
        ::close(nHandle);
        return fail(EIO);
    }
    // Asked of the open handle, not the path, which may have come to name another file since
    // StatPath. IsStillAt compares against this identity.
    if (::fstat(nHandle, &info) == 0) {
        file->m_nDevice = quint64(info.st_dev);
        file->m_nInode = quint64(info.st_ino);
    }
#else
    if (!QFileInfo(strPath).isFile())
        return fail(QFileInfo::exists(strPath) ? kNotRegularFile : ENOENT);
    file->m_file.setFileName(strPath);
    if (!file->m_file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return fail(EACCES);
#endif
    return file;
}

std::unique_ptr<CLogFile> CLogFile::Duplicate() const
{
    if (IsStream())
        return nullptr;
    std::unique_ptr<CLogFile> file(new CLogFile);
#ifdef Q_OS_UNIX
    // The new handle refers to the same open file, even if its path has since been renamed or
    // replaced, so the identity below can be copied.
    const int nHandle = ::fcntl(m_file.handle(), F_DUPFD_CLOEXEC, 0);
    if (nHandle < 0)
        return nullptr;
    if (!file->m_file.open(nHandle, QIODevice::ReadOnly | QIODevice::Unbuffered, QFileDevice::AutoCloseHandle)) {
        ::close(nHandle);
        return nullptr;
    }
#else
    file->m_file.setFileName(m_file.fileName());
    if (!file->m_file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return nullptr;
#endif
    file->m_nDevice = m_nDevice;
    file->m_nInode = m_nInode;
    file->m_nAddedAt = m_nAddedAt;
    file->m_added = m_added;
    return file;
}

qint64 CLogFile::SizeAtPath(const QString& strPath)
{
#ifdef Q_OS_UNIX
    struct stat info;
    return StatPath(strPath, info) ? qint64(info.st_size) : -1;
#else
    const QFileInfo info(strPath);
    return info.exists() ? info.size() : -1;
#endif
}

qint64 CLogFile::ReadAt(qint64 nOffset, char* buffer, qint64 nMax)
{
    m_nLargestRead = std::max(m_nLargestRead, nMax);
    // File bytes from m_nAddedAt on are hidden behind the added ones. With m_nAddedAt 100 and one
    // added byte, a read of 20 at 90 takes 10 from the file and 1 from m_added, and returns 11.
    const qint64 nFromFile = m_added.isEmpty() ? nMax : qBound(qint64(0), m_nAddedAt - nOffset, nMax);
    const qint64 nRead = nFromFile > 0 ? ReadFromFile(nOffset, buffer, nFromFile) : 0;
    // After a short read that stops before m_nAddedAt, the added bytes would land at the wrong
    // offset.
    if (m_added.isEmpty() || nOffset + nRead < m_nAddedAt)
        return nRead;
    const qint64 nFrom = nOffset + nRead - m_nAddedAt;
    const qint64 nCopy = qBound(qint64(0), m_added.size() - nFrom, nMax - nRead);
    if (nCopy > 0)
        std::memcpy(buffer + nRead, m_added.constData() + nFrom, std::size_t(nCopy));
    return nRead + nCopy;
}

// A duplicated handle shares its file position with the original: only a
// read that takes no position may run beside a read through the other.
qint64 CLogFile::ReadFromFile(qint64 nOffset, char* buffer, qint64 nBytes)
{
    if (IsStream())
        return ReadFromStream(nOffset, buffer, nBytes);
#ifdef Q_OS_UNIX
    return ReadHandleAt(m_file.handle(), nOffset, buffer, nBytes);
#else
    return m_file.seek(nOffset) ? qMax(qint64(0), m_file.read(buffer, nBytes)) : 0;
#endif
}

#ifdef Q_OS_UNIX
// Repeats pread until the buffer is full, the file ends or an error comes; an error just gives a
// short count.
qint64 CLogFile::ReadHandleAt(int nHandle, qint64 nOffset, char* buffer, qint64 nBytes)
{
    qint64 nRead = 0;
    while (nRead < nBytes) {
        const ssize_t n = ::pread(nHandle, buffer + nRead, std::size_t(nBytes - nRead), off_t(nOffset + nRead));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        nRead += n;
    }
    return nRead;
}
#endif

qint64 CLogFile::ReadFromStream(qint64 nOffset, char* buffer, qint64 nBytes)
{
    // What was read before comes from the spool, the rest from the source: with 100 bytes spooled,
    // 50 asked at 80 are 20 and up to 30 new ones. nOffset must not lie past the spool's end,
    // where new bytes are appended.
    const qint64 nSpooled = std::clamp(m_pSpool->Size() - nOffset, qint64(0), nBytes);
    const qint64 nRead = nSpooled > 0 ? m_pSpool->ReadAt(nOffset, buffer, nSpooled) : 0;
    if (nRead == nBytes || nOffset + nRead < m_pSpool->Size())
        return nRead;
    const qint64 nNew = m_pSource->Read(buffer + nRead, nBytes - nRead);
    if (nNew <= 0)
        return nRead;
    // Bytes that could not be kept are not given: they could not be read again.
    const qint64 nSizeBefore = m_pSpool->Size();
    if (const int nError = m_pSpool->Append(buffer + nRead, nNew))
        m_pSource->End(CByteSource::EEnd::SpoolFailed, nError);
    // Counted by how far the spool grew, so a partly failed append gives just the part that was
    // kept.
    return nRead + m_pSpool->Size() - nSizeBefore;
}

bool CLogFile::WaitForStream(int nMs)
{
    // Returns false at once, without waiting, for a file that is no stream.
    return IsStream() && m_pSource->WaitReady(nMs);
}

void CLogFile::ReleaseStreamBefore(qint64 nOffset)
{
    if (IsStream())
        m_pSpool->Release(nOffset);
}

void CLogFile::EndWith(qint64 nOffset, QByteArrayView lineEnd)
{
    m_nAddedAt = nOffset;
    // Copied, so the view need not outlive the call. An empty lineEnd makes ReadAt give the plain
    // file again.
    m_added = lineEnd.toByteArray();
}

bool CLogFile::IsStillAt(const QString& strPath) const
{
#ifdef Q_OS_UNIX
    struct stat info;
    if (!StatPath(strPath, info))
        return true;  // a missing path is not another file
    // A file truncated in place still counts as the same; one put in its place under the same name
    // does not.
    return quint64(info.st_dev) == m_nDevice && quint64(info.st_ino) == m_nInode;
#else
    Q_UNUSED(strPath);
    return true;
#endif
}
