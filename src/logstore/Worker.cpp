// SPDX-License-Identifier: MIT
#include "logstore/Worker.h"

#include <utility>

// Runs one job on its own thread and joins it before destruction, as that thread writes members
// through this.
CWorker::~CWorker()
{
    Cancel();
}

void CWorker::Start(Job job)
{
    m_thread = std::thread([this, job = std::move(job)] {
        job(m_progress);
        m_bDone = true;
    });
}

void CWorker::Join()
{
    if (m_thread.joinable())
        m_thread.join();
}

void CWorker::Cancel()
{
    RequestCancel();
    Join();
}
