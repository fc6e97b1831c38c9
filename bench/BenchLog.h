// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

// The log at strPath, or else a generated one of nMegabytes MiB in the
// temporary folder, kept for later runs. The generator, tarnwell_genlog
// beside this program, runs in its own process so that its memory does not
// count in this one's. Empty on failure.
QString PrepareBenchLog(const QString& strPath, qint64 nMegabytes);

// Reads the whole file once, so that the timings after it read from the
// page cache; false when it cannot be read.
bool WarmFileCache(const QString& strPath);
