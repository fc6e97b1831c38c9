// SPDX-License-Identifier: MIT
#pragma once

#include "logstore/EntryRule.h"
#include "logstore/TextCodec.h"

#include <QtGlobal>

#include <optional>

class CLogFile;

// Where a big file's last lines begin, found from its first and last bytes
// alone, so that they are shown before the lines above them are counted:
// the first entry that starts within the file's last nWindow bytes, with
// the encoding and the grouping that a read from the start would find.
struct STailStart
{
    qint64 nOffset = 0;
    EEncoding encoding = EEncoding::Utf8;
    // Whether lines are grouped into entries: the file's first line decides.
    bool bGrouping = true;

    // None when the window reaches the file's second line (read it from its
    // start), or holds no whole entry (a last line or entry longer than it).
    // nSize: the file's size at its path, -1 when it cannot be had.
    static std::optional<STailStart> Find(CLogFile& file, qint64 nSize, const SEntryRule& rule, qint64 nWindow);
};
