// SPDX-License-Identifier: MIT
#pragma once

#include "logstore/FreshPages.h"

#include <QtGlobal>

#include <cstddef>
#include <memory>
#include <vector>

// A growable array stored in fixed-size chunks: appending never moves or
// copies what is already stored, so a store of millions of elements grows
// without reallocation spikes and without touching memory twice.
template <typename T, int ChunkBits = 16>
class CChunkedArray
{
public:
    static constexpr std::size_t kChunkSize = std::size_t(1) << ChunkBits;

    std::size_t size() const { return m_nSize; }
    bool empty() const { return m_nSize == 0; }

    T& operator[](std::size_t i) { return m_chunks[i >> ChunkBits][i & (kChunkSize - 1)]; }
    const T& operator[](std::size_t i) const { return m_chunks[i >> ChunkBits][i & (kChunkSize - 1)]; }
    T& back() { return (*this)[m_nSize - 1]; }

    void push_back(const T& value)
    {
        if ((m_nSize >> ChunkBits) == m_chunks.size())
            AddChunk();
        (*this)[m_nSize++] = value;
    }

    // Frees every chunk: size and capacity drop to zero.
    void clear()
    {
        m_chunks.clear();
        m_chunks.shrink_to_fit();
        m_nSize = 0;
    }

    std::size_t MemoryBytes() const
    {
        return m_chunks.size() * kChunkSize * sizeof(T) + m_chunks.capacity() * sizeof(void*);
    }

private:
    // Out of line: push_back stays small enough to inline in the loops that
    // fill the array, which fill every chunk.
    Q_NEVER_INLINE void AddChunk()
    {
        m_chunks.push_back(std::make_unique_for_overwrite<T[]>(kChunkSize));
        FreshPages::Populate(m_chunks.back().get(), kChunkSize * sizeof(T));
    }

    std::vector<std::unique_ptr<T[]>> m_chunks;
    std::size_t m_nSize = 0;
};
