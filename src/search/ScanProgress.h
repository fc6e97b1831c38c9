#pragma once

#include <QtGlobal>

#include <algorithm>
#include <atomic>

// What a whole-log scan running on a worker thread shares with the thread
// that waits for it: how far it is, and whether to stop.
struct SScanProgress
{
    std::atomic_bool bCancel = false;
    std::atomic<qint64> nDone = 0;  // lines scanned
    std::atomic<qint64> nTotal = 0; // lines to scan, set by the scan

    int Percent() const { return nTotal.load() > 0 ? int(std::min<qint64>(nDone.load() * 100 / nTotal.load(), 100)) : 0; }
};
