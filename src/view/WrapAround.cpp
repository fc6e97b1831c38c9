// SPDX-License-Identifier: MIT
#include "view/WrapAround.h"

int FindWrappingAround(int nFrom, int nRows, bool bForward, const std::function<int(int, int)>& findBetween)
{
    const int nStep = bForward ? 1 : -1;
    const int nStart = bForward ? 0 : nRows - 1;
    const int nEnd = bForward ? nRows - 1 : 0;
    int nFound = -1;
    // Each half is looked at only when it holds a row.
    if (nFrom != nEnd)
        nFound = findBetween(nFrom + nStep, nEnd);
    if (nFound < 0 && nFrom != nStart)
        nFound = findBetween(nStart, nFrom - nStep);
    return nFound;
}
