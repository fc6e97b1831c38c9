// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

// For checks that report a message rather than fail a test (the fuzzer has
// no test to fail): leaves the calling function with "what: actual instead
// of expected" when the two differ.
#define CHECK_SAME(actual, expected, what)                                                                       \
    do {                                                                                                          \
        if ((actual) != (expected))                                                                               \
            return QStringLiteral("%1: %2 instead of %3").arg(what).arg(actual).arg(expected);                    \
    } while (false)
