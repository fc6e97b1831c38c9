// SPDX-License-Identifier: MIT
#pragma once

#include "logstore/WorkProgress.h"

#include <atomic>
#include <functional>
#include <thread>

// One job on a thread of its own. The thread that started it polls it
// rather than hearing from it: a call queued from the worker would pass
// through Qt's locks, which the thread sanitizer cannot see into. Every
// threaded job of the window (a load, a scan) runs on one of these.
class CWorker
{
public:
    using Job = std::function<void(SWorkProgress&)>;

    CWorker() = default;
    // Cancels a job still running and waits for its thread.
    ~CWorker();
    CWorker(const CWorker&) = delete;
    CWorker& operator=(const CWorker&) = delete;

    // Runs job on a new thread. Precondition: Start was not called before.
    void Start(Job job);
    // Whether the job has returned; what it wrote is then read after Join.
    bool IsDone() const { return m_bDone.load(); }
    // Shared with the job: how far it is, and the request to stop.
    SWorkProgress& Progress() { return m_progress; }
    const SWorkProgress& Progress() const { return m_progress; }
    // Asks the job to stop at its next look at the request.
    void RequestCancel() { m_progress.bCancel = true; }
    bool IsCancelRequested() const { return m_progress.bCancel.load(); }
    // Waits for the job's end; from then on its results may be read.
    void Join();
    // RequestCancel, then Join.
    void Cancel();

private:
    SWorkProgress m_progress;
    std::atomic_bool m_bDone = false;
    std::thread m_thread;
};
