// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>

// A buffer of memory of its own, of small pages or, where the system offers
// them for the asking, of huge ones: the first write then maps 2 MiB at
// once where 4 KiB pages would fault in one by one, each fault costing as
// much as copying a few dozen KiB. Huge pages suit the few big buffers of a
// short-lived process: each may add a huge page to its resident memory.
// Mapped pages are small pages of a mapping of their own, mapped at once:
// for a buffer made and dropped again and again beside long-lived memory,
// which the heap would leave holes for.
class CPageBuffer
{
public:
    enum class EPages { Small, Huge, Mapped };

    CPageBuffer() = default;
    CPageBuffer(std::size_t nBytes, EPages pages);
    ~CPageBuffer();
    CPageBuffer(CPageBuffer&& other) noexcept;
    CPageBuffer& operator=(CPageBuffer&& other) noexcept;
    CPageBuffer(const CPageBuffer&) = delete;
    CPageBuffer& operator=(const CPageBuffer&) = delete;

    char* data() const { return m_memory.pData; }
    std::size_t size() const { return m_memory.nBytes; }

private:
    struct SMemory
    {
        char* pData = nullptr;
        std::size_t nBytes = 0;
        void* pMapping = nullptr;  // huge pages: what the system gave, around pData
        std::size_t nMapped = 0;
    };

    void Release();

    SMemory m_memory;
};
