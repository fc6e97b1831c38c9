// SPDX-License-Identifier: MIT
#include "logstore/ByteMasks.h"

#include <cstring>

#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#define TARNWELL_SCANNER_AVX2
#include <immintrin.h>
#endif

namespace {

// One instance of a classifier for each count of marker bytes, so that
// the loop over the words tests none.
template <void (*None)(const unsigned char*, qint64, SMarkerStart, SByteMasks*),
          void (*One)(const unsigned char*, qint64, SMarkerStart, SByteMasks*),
          void (*Two)(const unsigned char*, qint64, SMarkerStart, SByteMasks*)>
void ByMarkerBytes(const unsigned char* p, qint64 nWords, SMarkerStart marker, SByteMasks* out)
{
    // Two serves every count from 2 up, so a longer marker is sought by c0 and c1 alone; zero and
    // negative counts leave nMarker at 0.
    if (marker.nBytes <= 0)
        None(p, nWords, marker, out);
    else if (marker.nBytes == 1)
        One(p, nWords, marker, out);
    else
        Two(p, nWords, marker, out);
}

#ifndef TARNWELL_SCANNER_SSE2
// The high bit of each byte of n where that byte is zero.
quint64 ZeroBytes(quint64 n)
{
    // Exact for each byte, since 0x7F + 0x7F = 0xFE carries nothing into the next one. A byte 0x00
    // gives 0x7F, inverted to 0x80; 0x01 sums to 0x80, and 0x80 keeps its own high bit through |
    // n, so both invert to 0x00.
    return ~(((n & kSwarLowBits) + kSwarLowBits) | n | kSwarLowBits);
}

// The high bits of the bytes of n, as the low eight bits.
quint64 GatherHighBits(quint64 n)
{
    // The factor has bits 0, 7, 14 up to 49 set, so the high bit of byte i lands on bit 56 + i,
    // and no two products meet to carry. For byte 2, bit 23 moves up by 35 to bit 58, which the
    // shift leaves as bit 2.
    return ((n & kSwarHighBits) * 0x0002040810204081ULL) >> 56;
}

// Eight bytes at a time in plain integers.
template <int nMarkerBytes>
void ScalarMasks(const unsigned char* p, qint64 nWords, SMarkerStart marker, SByteMasks* out)
{
    for (qint64 w = 0; w < nWords; ++w, p += 64) {
        SByteMasks m;
        for (int k = 0; k < 64; k += 8) {
            quint64 n;
            std::memcpy(&n, p + k, sizeof n);
            const auto bits = [k](quint64 nHigh) { return GatherHighBits(nHigh) << k; };
            // XOR with the repeated character turns the matching bytes, and no others, into zero:
            // 0x0A ^ 0x0A is 0, 0x0B ^ 0x0A is 1.
            m.nLf |= bits(ZeroBytes(n ^ ('\n' * kSwarOnes)));
            m.nTab |= bits(ZeroBytes(n ^ ('\t' * kSwarOnes)));
            // Below 0x20: the low seven bits do not reach 0x80 with 0x60 added.
            m.nCtlOrHigh |= bits(~((n & kSwarLowBits) + 0x60 * kSwarOnes) | n | ZeroBytes(n ^ (0x7F * kSwarOnes)));
            if constexpr (nMarkerBytes >= 1) {
                quint64 nStarts = ZeroBytes(n ^ (marker.c0 * kSwarOnes));
                if constexpr (nMarkerBytes >= 2) {
                    quint64 nNext;
                    // At k = 56 this reads bytes 57 to 64, one past the word, so that a c0 in byte
                    // 63 is matched with a c1 that opens the next word.
                    std::memcpy(&nNext, p + k + 1, sizeof nNext);
                    nStarts &= ZeroBytes(nNext ^ (marker.c1 * kSwarOnes));
                }
                m.nMarker |= bits(nStarts);
            }
        }
        out[w] = m;
    }
}
#endif

#ifdef TARNWELL_SCANNER_SSE2
// Builds each word's masks from four 16-byte loads, whose 16 result bits shift to their places by
// k: byte 5 of the load at k = 32 becomes bit 37.
template <int nMarkerBytes>
void Sse2Masks(const unsigned char* p, qint64 nWords, SMarkerStart marker, SByteMasks* out)
{
    for (qint64 w = 0; w < nWords; ++w, p += 64) {
        SByteMasks m;
        for (int k = 0; k < 64; k += 16) {
            const auto bits = [k](__m128i v) { return quint64(unsigned(_mm_movemask_epi8(v))) << k; };
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + k));
            m.nLf |= bits(_mm_cmpeq_epi8(v, _mm_set1_epi8('\n')));
            m.nTab |= bits(_mm_cmpeq_epi8(v, _mm_set1_epi8('\t')));
            // Signed, one up: DEL and the bytes from 0x80 wrap below 0x21.
            m.nCtlOrHigh |= bits(_mm_cmplt_epi8(_mm_add_epi8(v, _mm_set1_epi8(1)), _mm_set1_epi8(0x21)));
            if constexpr (nMarkerBytes >= 1) {
                __m128i nStarts = _mm_cmpeq_epi8(v, _mm_set1_epi8(char(marker.c0)));
                if constexpr (nMarkerBytes >= 2) {
                    const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + k + 1));
                    nStarts = _mm_and_si128(nStarts, _mm_cmpeq_epi8(next, _mm_set1_epi8(char(marker.c1))));
                }
                m.nMarker |= bits(nStarts);
            }
        }
        out[w] = m;
    }
}
#endif

#ifdef TARNWELL_SCANNER_AVX2
__attribute__((target("avx2"))) quint64 Bits(__m256i v, int k)
{
    // Without the unsigned cast a match in byte 31 makes the int negative, and widening it would
    // set the upper 32 bits as well.
    return quint64(unsigned(_mm256_movemask_epi8(v))) << k;
}

// Compiled for AVX2 whatever the rest of the program is built for, so it may run only after the
// processor check in AvailableMasks.
template <int nMarkerBytes>
__attribute__((target("avx2")))
void Avx2Masks(const unsigned char* p, qint64 nWords, SMarkerStart marker, SByteMasks* out)
{
    for (qint64 w = 0; w < nWords; ++w, p += 64) {
        SByteMasks m;
        for (int k = 0; k < 64; k += 32) {
            const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + k));
            m.nLf |= Bits(_mm256_cmpeq_epi8(v, _mm256_set1_epi8('\n')), k);
            m.nTab |= Bits(_mm256_cmpeq_epi8(v, _mm256_set1_epi8('\t')), k);
            // Signed, one up: DEL and the bytes from 0x80 wrap below 0x21.
            m.nCtlOrHigh |= Bits(_mm256_cmpgt_epi8(_mm256_set1_epi8(0x21), _mm256_add_epi8(v, _mm256_set1_epi8(1))), k);
            if constexpr (nMarkerBytes >= 1) {
                __m256i nStarts = _mm256_cmpeq_epi8(v, _mm256_set1_epi8(char(marker.c0)));
                if constexpr (nMarkerBytes >= 2) {
                    const __m256i next = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + k + 1));
                    nStarts = _mm256_and_si256(nStarts, _mm256_cmpeq_epi8(next, _mm256_set1_epi8(char(marker.c1))));
                }
                m.nMarker |= Bits(nStarts, k);
            }
        }
        out[w] = m;
    }
}

// A whole word at once, each mask straight from a compare.
template <int nMarkerBytes>
__attribute__((target("avx512f,avx512bw")))
void Avx512Masks(const unsigned char* p, qint64 nWords, SMarkerStart marker, SByteMasks* out)
{
    for (qint64 w = 0; w < nWords; ++w, p += 64) {
        // The compares below yield 64-bit masks, one bit per byte, so no inner loop or shift is
        // needed.
        const __m512i v = _mm512_loadu_si512(p);
        SByteMasks m;
        m.nLf = _mm512_cmpeq_epi8_mask(v, _mm512_set1_epi8('\n'));
        m.nTab = _mm512_cmpeq_epi8_mask(v, _mm512_set1_epi8('\t'));
        // Signed, one up: DEL and the bytes from 0x80 wrap below 0x21.
        m.nCtlOrHigh = _mm512_cmplt_epi8_mask(_mm512_add_epi8(v, _mm512_set1_epi8(1)), _mm512_set1_epi8(0x21));
        if constexpr (nMarkerBytes >= 1)
            m.nMarker = _mm512_cmpeq_epi8_mask(v, _mm512_set1_epi8(char(marker.c0)));
        if constexpr (nMarkerBytes >= 2)
            m.nMarker &= _mm512_cmpeq_epi8_mask(_mm512_loadu_si512(p + 1), _mm512_set1_epi8(char(marker.c1)));
        out[w] = m;
    }
}
#endif

} // namespace

// The order of the push_back calls is the ranking that ChooseMasks relies on, and the last #if
// adds an entry in either branch, so the list is never empty.
std::vector<SMaskFunction> AvailableMasks()
{
    std::vector<SMaskFunction> available;
#ifdef TARNWELL_SCANNER_AVX2
    __builtin_cpu_init();
    // Both are checked because Avx512Masks is compiled for both; lacking either, the processor
    // could fault on its instructions.
    if (__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw"))
        available.push_back({"AVX-512", ByMarkerBytes<Avx512Masks<0>, Avx512Masks<1>, Avx512Masks<2>>});
    if (__builtin_cpu_supports("avx2"))
        available.push_back({"AVX2", ByMarkerBytes<Avx2Masks<0>, Avx2Masks<1>, Avx2Masks<2>>});
#endif
#ifdef TARNWELL_SCANNER_SSE2
    // Needs no check at run time: the macro is defined only where the build itself targets SSE2.
    available.push_back({"SSE2", ByMarkerBytes<Sse2Masks<0>, Sse2Masks<1>, Sse2Masks<2>>});
#else
    available.push_back({"64-bit integers", ByMarkerBytes<ScalarMasks<0>, ScalarMasks<1>, ScalarMasks<2>>});
#endif
    return available;
}

// Runs the processor checks anew at each call, so the pointer is worth keeping.
MaskFunction ChooseMasks()
{
    return AvailableMasks().front().function;
}
