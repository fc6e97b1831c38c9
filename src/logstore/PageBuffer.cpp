// SPDX-License-Identifier: MIT
#include "logstore/PageBuffer.h"

#include <QtGlobal>

#include <cstdint>
#include <new>
#include <utility>

#ifdef Q_OS_LINUX
#include <sys/mman.h>
#endif

namespace {

// A buffer's memory comes from new[] or from a mapping of its own, and the record m_memory tells
// Release which of the two to undo. Moving hands the whole record over and leaves an empty one
// behind, so that one object frees the memory.
constexpr std::size_t kHugePage = std::size_t(2) << 20;

} // namespace

CPageBuffer::CPageBuffer(std::size_t nBytes, EPages pages)
{
    m_memory.nBytes = nBytes;
#if defined(Q_OS_LINUX) && defined(MADV_HUGEPAGE)
    if (pages == EPages::Huge && nBytes > 0) {
        // Whole huge pages, aligned: one that sticks out of the range the
        // system is asked for stays small.
        const std::size_t nRounded = (nBytes + kHugePage - 1) & ~(kHugePage - 1);
        void* pMapping = ::mmap(nullptr, nRounded + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (pMapping == MAP_FAILED)
            throw std::bad_alloc();
        m_memory.pMapping = pMapping;
        // Release has to unmap the whole mapping from its real start, which pData need not be.
        m_memory.nMapped = nRounded + kHugePage;
        const auto nStart = reinterpret_cast<std::uintptr_t>(pMapping);
        // The spare huge page leaves room to align: 3 MiB round up to 4 and map 6, so a mapping at
        // address 5 MiB gives data from 6 to 10 MiB, within its end at 11.
        m_memory.pData = reinterpret_cast<char*>((nStart + kHugePage - 1) & ~std::uintptr_t(kHugePage - 1));
        // Refused where huge pages are off: the buffer then has small pages.
        ::madvise(m_memory.pData, nRounded, MADV_HUGEPAGE);
        return;
    }
#else
    Q_UNUSED(pages);
#endif
#if defined(Q_OS_LINUX)
    if (pages == EPages::Mapped && nBytes > 0) {
        void* pMapping =
            ::mmap(nullptr, nBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
        if (pMapping == MAP_FAILED)
            throw std::bad_alloc();
        m_memory.pMapping = pMapping;
        m_memory.nMapped = nBytes;
        m_memory.pData = static_cast<char*>(pMapping);
        return;
    }
#endif
    // Zero bytes come here whatever pages were asked for, as mmap refuses an empty length. Unlike
    // a fresh mapping, this memory is not zeroed.
    m_memory.pData = new char[nBytes];
}

CPageBuffer::~CPageBuffer()
{
    Release();
}

CPageBuffer::CPageBuffer(CPageBuffer&& other) noexcept
    : m_memory(std::exchange(other.m_memory, {}))
{
}

CPageBuffer& CPageBuffer::operator=(CPageBuffer&& other) noexcept
{
    if (this != &other) {
        Release();
        m_memory = std::exchange(other.m_memory, {});
    }
    return *this;
}

void CPageBuffer::Release()
{
#ifdef Q_OS_LINUX
    if (m_memory.pMapping)
        ::munmap(m_memory.pMapping, m_memory.nMapped);
    else
#endif
        delete[] m_memory.pData;
    m_memory = {};
}
