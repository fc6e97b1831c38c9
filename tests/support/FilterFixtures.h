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
