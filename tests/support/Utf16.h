// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QString>

// The text in UTF-16 behind its byte order mark, as a log written by a
// Windows program may be.
QByteArray ToUtf16(const QString& strText, bool bBigEndian = false);
