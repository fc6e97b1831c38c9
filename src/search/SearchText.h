// SPDX-License-Identifier: MIT
#pragma once

#include <QStringView>

namespace SearchText {

// A search text counts only when it holds a character other than the space
// U+0020: an empty text or one of spaces alone searches nothing.
inline bool HasText(QStringView text)
{
    for (QChar c : text)
        if (c != u' ')
            return true;
    return false;
}

} // namespace SearchText
