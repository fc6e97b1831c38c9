// SPDX-License-Identifier: MIT
#pragma once

#include "FakeHost.h"
#include "ScriptedPrompter.h"
#include "view/LogView.h"

// Waits until the view's load is over; true when it left a log shown.
bool WaitLoaded(CLogView& view);
// Starts loading strPath and waits until it is over, as LoadLog did when
// it read the whole file before returning.
bool LoadAndWait(CLogView& view, const QString& strPath);

// Posts an Escape press to the view: the next scan sees it first thing
// and is cancelled, however fast it would have been.
void PressEscapeDuringNextScan(CLogView& view);

// The gutter's edges, left to right: numbers, their end, marks, their end,
// text.
QList<int> GutterEdges(const CLogView& view);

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
