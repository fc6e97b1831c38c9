// SPDX-License-Identifier: MIT
#pragma once

#include <QEvent>
#include <QSet>

class QObject;

// What becomes of the user's input while a whole-log scan runs on a worker
// and the window goes on answering. Whatever could act on the view, the
// store or the search is dropped; a release is kept for after the scan
// only when its press came before it, so that a held key or button still
// comes up and nothing acts on half a gesture; Escape cancels the scan, a
// window's close is put off until its end; paint, resize, expose, timers
// and plain pointer moves pass.
class CScanInputRule
{
public:
    enum class EVerdict { Pass, Drop, Defer, Cancel, Close };

    EVerdict Judge(QObject* pWatched, QEvent* pEvent);
    // After the scan: the releases of presses it dropped are dropped still,
    // whenever they come; anything else passes.
    EVerdict JudgeAfterScan(QEvent* pEvent);
    // Whether a press dropped during a scan still waits for its release.
    bool AwaitsReleases() const { return !m_droppedPresses.isEmpty(); }

private:
    // Keys by their code, mouse buttons and touch by codes of their own.
    QSet<int> m_droppedPresses;
};
