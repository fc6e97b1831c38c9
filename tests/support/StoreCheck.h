// SPDX-License-Identifier: MIT
#pragma once

#include "ReferenceLog.h"

#include <QString>

class CLogStore;

// Everything the store tells of its lines against the plain model of the
// same bytes: count, text, lengths, byte ranges, flags, entries. Empty when
// they agree, else the first difference.
QString CompareWithReference(const CLogStore& store, const SReferenceLog& reference);

// The same in a Qt Test function, failing it with the difference.
#define VERIFY_AS_REFERENCE(store, reference)                                                                   \
    do {                                                                                                          \
        const QString strDifference = CompareWithReference((store), (reference));                                \
        QVERIFY2(strDifference.isEmpty(), qPrintable(strDifference));                                            \
    } while (false)
