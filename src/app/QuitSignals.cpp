// SPDX-License-Identifier: MIT
#include "app/QuitSignals.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <csignal>

#include <fcntl.h>
#include <unistd.h>

namespace {

// Turns these signals into an orderly exit of the event loop. The handler writes a byte to a pipe,
// the notifier sees it in the event loop, and the exit is made there, where Qt may be called. The
// write end is static because a handler gets no object, so one instance at a time can serve.
constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};

} // namespace

int CQuitSignals::s_nWriteEnd = -1;

CQuitSignals::CQuitSignals(QObject* pParent)
    : QObject(pParent)
{
    int ends[2];
    // Non-blocking, so that the draining loop ends on an empty pipe and the handler never waits on
    // a full one.
    if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    m_nReadEnd = ends[0];
    s_nWriteEnd = ends[1];
    m_pNotifier = new QSocketNotifier(m_nReadEnd, QSocketNotifier::Read, this);
    connect(m_pNotifier, &QSocketNotifier::activated, this, [this] {
        char byte;
        while (::read(m_nReadEnd, &byte, 1) > 0) {
        }
        QCoreApplication::exit(0);
    });
    for (const int nSignal : kSignals)
        std::signal(nSignal, OnSignal);
}

CQuitSignals::~CQuitSignals()
{
    if (m_nReadEnd < 0)
        return;
    // Handlers go before the pipe closes, or a late signal would write to a closed descriptor.
    for (const int nSignal : kSignals)
        std::signal(nSignal, SIG_DFL);
    ::close(s_nWriteEnd);
    ::close(m_nReadEnd);
    s_nWriteEnd = -1;
}

void CQuitSignals::OnSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = ::write(s_nWriteEnd, &byte, 1);
}
