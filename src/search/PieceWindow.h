// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QStringView>

#include <algorithm>

// A line's decoded text seen a piece at a time: each piece after the end
// of the one before that an occurrence across the cut would start in.
struct SPieceWindow
{
    QString strText;
    qint64 nColumn = 0;  // of strText's first character

    void Push(QStringView piece, qsizetype nNeedle)
    {
        const qsizetype nKeep = std::min(strText.size(), nNeedle - 1);
        nColumn += strText.size() - nKeep;
        strText = strText.right(nKeep);
        strText += piece;
    }
};
