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

constexpr std::size_t kHugePage = std::size_t(2) << 20;

} // namespace

CPageBuffer::CPageBuffer(std::size_t nBytes, EPages pages)
    : m_nBytes(nBytes)
{
#if defined(Q_OS_LINUX) && defined(MADV_HUGEPAGE)
    if (pages == EPages::Huge && nBytes > 0) {
        // Whole huge pages, aligned: one that sticks out of the range the
        // system is asked for stays small.
        const std::size_t nRounded = (nBytes + kHugePage - 1) & ~(kHugePage - 1);
        m_nMapped = nRounded + kHugePage;
        m_pMapping = ::mmap(nullptr, m_nMapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (m_pMapping == MAP_FAILED)
            throw std::bad_alloc();
        const auto nStart = reinterpret_cast<std::uintptr_t>(m_pMapping);
        m_pData = reinterpret_cast<char*>((nStart + kHugePage - 1) & ~std::uintptr_t(kHugePage - 1));
        // Refused where huge pages are off: the buffer then has small pages.
        ::madvise(m_pData, nRounded, MADV_HUGEPAGE);
        return;
    }
#else
    Q_UNUSED(pages);
#endif
    m_pData = new char[nBytes];
}

CPageBuffer::~CPageBuffer()
{
    Release();
}

CPageBuffer::CPageBuffer(CPageBuffer&& other) noexcept
    : m_pData(std::exchange(other.m_pData, nullptr))
    , m_nBytes(std::exchange(other.m_nBytes, 0))
    , m_pMapping(std::exchange(other.m_pMapping, nullptr))
    , m_nMapped(std::exchange(other.m_nMapped, 0))
{
}

CPageBuffer& CPageBuffer::operator=(CPageBuffer&& other) noexcept
{
    if (this != &other) {
        Release();
        m_pData = std::exchange(other.m_pData, nullptr);
        m_nBytes = std::exchange(other.m_nBytes, 0);
        m_pMapping = std::exchange(other.m_pMapping, nullptr);
        m_nMapped = std::exchange(other.m_nMapped, 0);
    }
    return *this;
}

void CPageBuffer::Release()
{
#ifdef Q_OS_LINUX
    if (m_pMapping)
        ::munmap(m_pMapping, m_nMapped);
    else
#endif
        delete[] m_pData;
    m_pData = nullptr;
    m_nBytes = 0;
    m_pMapping = nullptr;
    m_nMapped = 0;
}
