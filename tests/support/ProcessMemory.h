// SPDX-License-Identifier: MIT
#pragma once

#include <QtGlobal>

// Resident memory of this process as Linux tells it in /proc/self; -1
// where the system does not tell it.
qint64 ResidentBytes();      // VmRSS, now
qint64 PeakResidentBytes();  // VmHWM, the peak since the start or the last reset
// Threads of this process, now; -1 where the system does not tell.
int ThreadCount();
// Starts the peak over from the current resident size, where the system allows it.
void ResetPeakResident();
