// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

#include <memory>

// A private file that keeps the bytes of a source that can be read only
// once, so that they can be read again at any offset. Only its owner can
// read it (mode 0600, in the user's cache or temporary folder), and it is
// removed with it; a named one that a killed program left is removed when
// the next is made.
class CSpool
{
public:
    // A spool with a name, that a reader opens by its path; or (!bNamed)
    // one removed at once, only reachable through this object. Null, with
    // errno in *pnError, when no file could be made.
    static std::unique_ptr<CSpool> Create(bool bNamed, int* pnError);
    ~CSpool();
    CSpool(const CSpool&) = delete;
    CSpool& operator=(const CSpool&) = delete;

    // Empty for a spool without a name.
    const QString& Path() const { return m_strPath; }
    qint64 Size() const { return m_nSize; }

    // Adds bytes at the end; 0, or errno when not all could be written (a
    // full disk): Size() then tells how many were.
    int Append(const char* data, qint64 nBytes);
    // Reads up to nMax bytes at nOffset; the count.
    qint64 ReadAt(qint64 nOffset, char* buffer, qint64 nMax) const;
    // The bytes before nOffset will not be read again: their room on disk
    // is given back, in large steps.
    void Release(qint64 nOffset);

private:
    CSpool(int nHandle, const QString& strPath);

    int m_nHandle;
    QString m_strPath;
    qint64 m_nSize = 0;
    qint64 m_nReleased = 0;
};
