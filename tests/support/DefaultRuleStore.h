#pragma once

#include "logstore/LogStore.h"
#include "res/DefaultEntryRule.h"

// A store that groups lines as the view and the printer do.
class CDefaultRuleStore : public CLogStore
{
public:
    CDefaultRuleStore() { SetEntryRule(DefaultEntryRule()); }
};
