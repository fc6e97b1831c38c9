// SPDX-License-Identifier: MIT
#include "res/DefaultEntryRule.h"

#include "res/StringTable.h"

// Builds the entry rule from strings 103, 106 and 107, passed to SEntryRule by position.
SEntryRule DefaultEntryRule()
{
    return {StringTable::Load(StringTable::IDS_ENTRY_TEMPLATE), StringTable::Load(StringTable::IDS_SESSION_OPEN),
            StringTable::Load(StringTable::IDS_SESSION_CLOSE)};
}
