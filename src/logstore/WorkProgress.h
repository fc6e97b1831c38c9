// SPDX-License-Identifier: MIT
#pragma once

#include <QtGlobal>

#include <algorithm>
#include <atomic>

// What a job running on a worker thread shares with the thread that waits
// for it: how far it is (lines scanned, bytes read), and whether to stop.
struct SWorkProgress
{
    std::atomic_bool bCancel = false;
    std::atomic<qint64> nDone = 0;
    std::atomic<qint64> nTotal = 0;

    int Percent() const { return nTotal.load() > 0 ? int(std::min<qint64>(nDone.load() * 100 / nTotal.load(), 100)) : 0; }
};
