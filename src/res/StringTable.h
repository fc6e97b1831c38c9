// SPDX-License-Identifier: MIT
#pragma once

#include "logstore/ByteSource.h"

#include <QString>

// Every text the program shows, keyed by its fixed number (101 to 146).
namespace StringTable {

enum Id {
    IDS_ABOUTBOX = 101,
    IDS_OPEN_FAILED = 102,
    IDS_ENTRY_TEMPLATE = 103,
    IDS_BAD_FORMAT = 104,
    IDS_ERROR_CAPTION = 105,
    IDS_SESSION_OPEN = 106,
    IDS_SESSION_CLOSE = 107,
    IDS_FILE_RESET = 108,
    IDS_TOO_MANY_LINES = 132,
    IDS_FILE_CHANGED = 133,
    IDS_PAST_LAST_COLUMN = 134,
    IDS_LOADING = 135,
    IDS_SCANNING = 136,
    IDS_COPY = 137,
    IDS_COPY_ENTRY = 138,
    IDS_NEW_LINE = 139,
    IDS_NEW_LINES = 140,
    IDS_NOT_REGULAR_FILE = 141,
    IDS_STANDARD_INPUT = 142,
    IDS_INPUT_ENDED = 143,
    IDS_READ_FAILED = 144,
    IDS_CORRUPT_ARCHIVE = 145,
    IDS_SPOOL_FAILED = 146,
    IDS_FIRST = IDS_ABOUTBOX,
    IDS_LAST = 146,
};

// The text of string `id`, or an empty string for an unknown number.
QString Load(int id);

// Why a file could not be opened, from CLogFile::Open's error: the
// system's words for an errno. Empty for 0.
QString Reason(int nError);

// What says that a stream stopped before its end, for a reason other than
// EEnd::Input; 0 for that one.
int StreamEndTextId(CByteSource::EEnd reason);

// The name to show for a path: "entrée standard" for standard input.
QString SourceName(const QString& strPath);

} // namespace StringTable
