// SPDX-License-Identifier: MIT
#pragma once

#include "logstore/EntryRule.h"

// The entry rule of the string table, that the view and the printer read
// logs with.
SEntryRule DefaultEntryRule();
