// SPDX-License-Identifier: MIT
#include "Utf16.h"

// Each UTF-16 unit becomes two bytes, U+20AC giving AC 20 or, big endian, 20 AC; surrogate pairs
// stay two units.
QByteArray ToUtf16(const QString& strText, bool bBigEndian)
{
    QByteArray bytes = bBigEndian ? QByteArray("\xFE\xFF") : QByteArray("\xFF\xFE");
    for (QChar c : strText) {
        const char16_t u = c.unicode();
        bytes.append(char(bBigEndian ? u >> 8 : u & 0xFF));
        bytes.append(char(bBigEndian ? u & 0xFF : u >> 8));
    }
    return bytes;
}
