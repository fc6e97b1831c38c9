// SPDX-License-Identifier: MIT
#include "logstore/ByteMasks.h"

#include <cstring>

#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#define TARNWELL_SCANNER_AVX2
#include <immintrin.h>
#endif

namespace {

#ifndef TARNWELL_SCANNER_SSE2
// The high bit of each byte of n where that byte is zero.
quint64 ZeroBytes(quint64 n)
{
    return ~(((n & kSwarLowBits) + kSwarLowBits) | n | kSwarLowBits);
}

// The high bits of the bytes of n, as the low eight bits.
quint64 GatherHighBits(quint64 n)
{
    return ((n & kSwarHighBits) * 0x0002040810204081ULL) >> 56;
}

// Eight bytes at a time in plain integers.
void ScalarMasks(const unsigned char* p, qint64 nWords, unsigned char c0, unsigned char c1, SByteMasks* out)
{
    for (qint64 w = 0; w < nWords; ++w, p += 64) {
        SByteMasks m;
        for (int k = 0; k < 64; k += 8) {
            quint64 n;
            std::memcpy(&n, p + k, sizeof n);
            const auto bits = [k](quint64 nHigh) { return GatherHighBits(nHigh) << k; };
            m.nLf |= bits(ZeroBytes(n ^ ('\n' * kSwarOnes)));
            m.nCr |= bits(ZeroBytes(n ^ ('\r' * kSwarOnes)));
            m.nTab |= bits(ZeroBytes(n ^ ('\t' * kSwarOnes)));
            m.nHigh |= bits(n);
            // Below 0x20: the low seven bits do not reach 0x80 with 0x60 added.
            m.nCtlOrHigh |= bits(~((n & kSwarLowBits) + 0x60 * kSwarOnes) | n | ZeroBytes(n ^ (0x7F * kSwarOnes)));
            m.nFirst |= bits(ZeroBytes(n ^ (c0 * kSwarOnes)));
            if (c1 != c0)
                m.nSecond |= bits(ZeroBytes(n ^ (c1 * kSwarOnes)));
        }
        if (c1 == c0)
            m.nSecond = m.nFirst;
        out[w] = m;
    }
}
#endif

#ifdef TARNWELL_SCANNER_SSE2
void Sse2Masks(const unsigned char* p, qint64 nWords, unsigned char c0, unsigned char c1, SByteMasks* out)
{
    for (qint64 w = 0; w < nWords; ++w, p += 64) {
        SByteMasks m;
        for (int k = 0; k < 64; k += 16) {
            const auto bits = [k](__m128i v) { return quint64(unsigned(_mm_movemask_epi8(v))) << k; };
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + k));
            m.nLf |= bits(_mm_cmpeq_epi8(v, _mm_set1_epi8('\n')));
            m.nCr |= bits(_mm_cmpeq_epi8(v, _mm_set1_epi8('\r')));
            m.nTab |= bits(_mm_cmpeq_epi8(v, _mm_set1_epi8('\t')));
            m.nHigh |= bits(v);
            // Signed, one up: DEL and the bytes from 0x80 wrap below 0x21.
            m.nCtlOrHigh |= bits(_mm_cmplt_epi8(_mm_add_epi8(v, _mm_set1_epi8(1)), _mm_set1_epi8(0x21)));
            m.nFirst |= bits(_mm_cmpeq_epi8(v, _mm_set1_epi8(char(c0))));
            if (c1 != c0)
                m.nSecond |= bits(_mm_cmpeq_epi8(v, _mm_set1_epi8(char(c1))));
        }
        if (c1 == c0)
            m.nSecond = m.nFirst;
        out[w] = m;
    }
}
#endif

#ifdef TARNWELL_SCANNER_AVX2
__attribute__((target("avx2"))) quint64 Bits(__m256i v, int k)
{
    return quint64(unsigned(_mm256_movemask_epi8(v))) << k;
}

__attribute__((target("avx2")))
void Avx2Masks(const unsigned char* p, qint64 nWords, unsigned char c0, unsigned char c1, SByteMasks* out)
{
    for (qint64 w = 0; w < nWords; ++w, p += 64) {
        SByteMasks m;
        for (int k = 0; k < 64; k += 32) {
            const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + k));
            m.nLf |= Bits(_mm256_cmpeq_epi8(v, _mm256_set1_epi8('\n')), k);
            m.nCr |= Bits(_mm256_cmpeq_epi8(v, _mm256_set1_epi8('\r')), k);
            m.nTab |= Bits(_mm256_cmpeq_epi8(v, _mm256_set1_epi8('\t')), k);
            m.nHigh |= Bits(v, k);
            // Signed, one up: DEL and the bytes from 0x80 wrap below 0x21.
            m.nCtlOrHigh |= Bits(_mm256_cmpgt_epi8(_mm256_set1_epi8(0x21), _mm256_add_epi8(v, _mm256_set1_epi8(1))), k);
            m.nFirst |= Bits(_mm256_cmpeq_epi8(v, _mm256_set1_epi8(char(c0))), k);
            if (c1 != c0)
                m.nSecond |= Bits(_mm256_cmpeq_epi8(v, _mm256_set1_epi8(char(c1))), k);
        }
        if (c1 == c0)
            m.nSecond = m.nFirst;
        out[w] = m;
    }
}

// A whole word at once, each mask straight from a compare.
__attribute__((target("avx512f,avx512bw")))
void Avx512Masks(const unsigned char* p, qint64 nWords, unsigned char c0, unsigned char c1, SByteMasks* out)
{
    for (qint64 w = 0; w < nWords; ++w, p += 64) {
        const __m512i v = _mm512_loadu_si512(p);
        SByteMasks m;
        m.nLf = _mm512_cmpeq_epi8_mask(v, _mm512_set1_epi8('\n'));
        m.nCr = _mm512_cmpeq_epi8_mask(v, _mm512_set1_epi8('\r'));
        m.nTab = _mm512_cmpeq_epi8_mask(v, _mm512_set1_epi8('\t'));
        m.nHigh = _mm512_movepi8_mask(v);
        // Signed, one up: DEL and the bytes from 0x80 wrap below 0x21.
        m.nCtlOrHigh = _mm512_cmplt_epi8_mask(_mm512_add_epi8(v, _mm512_set1_epi8(1)), _mm512_set1_epi8(0x21));
        m.nFirst = _mm512_cmpeq_epi8_mask(v, _mm512_set1_epi8(char(c0)));
        m.nSecond = c1 != c0 ? _mm512_cmpeq_epi8_mask(v, _mm512_set1_epi8(char(c1))) : m.nFirst;
        out[w] = m;
    }
}
#endif

} // namespace

std::vector<SMaskFunction> AvailableMasks()
{
    std::vector<SMaskFunction> available;
#ifdef TARNWELL_SCANNER_AVX2
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw"))
        available.push_back({"AVX-512", Avx512Masks});
    if (__builtin_cpu_supports("avx2"))
        available.push_back({"AVX2", Avx2Masks});
#endif
#ifdef TARNWELL_SCANNER_SSE2
    available.push_back({"SSE2", Sse2Masks});
#else
    available.push_back({"64-bit integers", ScalarMasks});
#endif
    return available;
}

MaskFunction ChooseMasks()
{
    return AvailableMasks().front().function;
}
