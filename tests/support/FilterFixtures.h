// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>

// Three entries; "target" in the third line of the first, at column 15 of
// the second's first line and at column 11 of the last one's.
inline const QByteArray kThreeEntriesLog = "2021-01-01 one\n"
                                           "  x\n"
                                           "  target here\n"
                                           "2021-01-02 two target\n"
                                           "2021-01-03 three\n"
                                           "  more\n"
                                           "2021-01-04 target first\n";

// nEntries entries numbered from nFrom, with 0 to 3 continuation lines
// each: every fifth with "target" at column 11 of its first line, some of
// the others with it in a continuation line.
inline QByteArray ManyEntries(int nFrom, int nEntries)
{
    QByteArray bytes;
    for (int n = nFrom; n < nFrom + nEntries; ++n) {
        bytes += (n % 5 == 0 ? "2021-01-05 target " : "2021-01-05 entry ") + QByteArray::number(n) + '\n';
        for (int k = 0; k < n % 4; ++k)
            bytes += (n % 3 == 1 && k == n % 2 ? "  detail target " : "  detail ") + QByteArray::number(k) + '\n';
    }
    return bytes;
}
