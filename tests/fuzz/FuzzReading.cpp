// SPDX-License-Identifier: MIT
// libFuzzer entry over the reading path; scripts/fuzz.sh builds and runs it.

#include "ReadingCheck.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static CReadingCheck check;
    const QString strFailure = check.Check(QByteArrayView(data, qsizetype(size)));
    if (!strFailure.isEmpty()) {
        std::fprintf(stderr, "reading property broken: %s\n", qPrintable(strFailure));
        std::abort();
    }
    return 0;
}
