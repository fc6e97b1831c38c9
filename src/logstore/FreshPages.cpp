// SPDX-License-Identifier: MIT
#include "logstore/FreshPages.h"

#include <QtGlobal>

#ifdef Q_OS_LINUX
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#endif

// Maps in one madvise call the pages that lie wholly within the range, and does nothing in builds
// without MADV_POPULATE_WRITE.
void FreshPages::Populate(void* p, std::size_t nBytes)
{
#if defined(Q_OS_LINUX) && defined(MADV_POPULATE_WRITE)
    static const std::uintptr_t nPage = std::uintptr_t(::sysconf(_SC_PAGESIZE));
    // Start rounds up, end down: 8192 bytes at address 4100 give 8192 to 12288, one page.
    const std::uintptr_t nFirst = (reinterpret_cast<std::uintptr_t>(p) + nPage - 1) & ~(nPage - 1);
    const std::uintptr_t nEnd = (reinterpret_cast<std::uintptr_t>(p) + nBytes) & ~(nPage - 1);
    // Kernels before 5.14 refuse: the pages then fault in one by one.
    if (nEnd > nFirst)
        ::madvise(reinterpret_cast<void*>(nFirst), nEnd - nFirst, MADV_POPULATE_WRITE);
#else
    Q_UNUSED(p);
    Q_UNUSED(nBytes);
#endif
}
