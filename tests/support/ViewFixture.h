#pragma once

#include "FakeHost.h"
#include "ScriptedPrompter.h"
#include "view/LogView.h"

// A shown view whose client area holds exactly nPage whole rows.
struct SViewFixture
{
    CFakeHost host;
    CScriptedPrompter prompter;
    CLogView view{host, prompter};

    explicit SViewFixture(int nPage = 20, int nWidth = 600);
    // Returns false when the view cannot be given that page.
    bool SetPage(int nPage);
};
