// SPDX-License-Identifier: MIT
#pragma once

#include <functional>

// Looks for a row away from nFrom to the end of nRows rows in the
// direction given, then from the other end back to nFrom, nFrom itself
// excluded. findBetween(nFirst, nLast) looks from nFirst to nLast, both
// included, in the direction of the search, and gives the row found or -1.
int FindWrappingAround(int nFrom, int nRows, bool bForward, const std::function<int(int, int)>& findBetween);
