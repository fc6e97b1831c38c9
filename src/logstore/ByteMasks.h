// SPDX-License-Identifier: MIT
#pragma once

#include <QtGlobal>

#include <vector>

// SSE2 is on every x86-64 processor; elsewhere plain integers do.
#if defined(__SSE2__) || defined(_M_X64) || (defined(_M_IX86_FP) && _M_IX86_FP >= 2)
#define TARNWELL_SCANNER_SSE2
#include <emmintrin.h>
#endif

// Byte-wise arithmetic on 64-bit words: every byte 1, every high bit,
// every low seven bits.
constexpr quint64 kSwarOnes = 0x0101010101010101ULL;
constexpr quint64 kSwarHighBits = 0x8080808080808080ULL;
constexpr quint64 kSwarLowBits = 0x7F7F7F7F7F7F7F7FULL;

// One bit per byte of a 64-byte word, bit k for byte k: what the line
// scanner needs to know of every byte of a file, found in one pass. Few
// lines hold anything but printable ASCII and tabs: the rest of what a
// line holds is told by its bytes, when its nCtlOrHigh bits ask.
struct SByteMasks
{
    quint64 nLf = 0;
    quint64 nTab = 0;
    quint64 nCtlOrHigh = 0;  // below 0x20, DEL or outside ASCII
    quint64 nMarker = 0;     // c0, or c0 then c1, as asked for: where a marker may start
};

// The bytes that all markers start with, whose places are wanted: none,
// c0, or c0 followed by c1; for the last, the byte after the last word is
// read too.
struct SMarkerStart
{
    int nBytes = 0;
    unsigned char c0 = 0;
    unsigned char c1 = 0;
};

// Classifies nWords 64-byte words from p into out, in one call: the
// constants and the dispatch cost once per batch, not once per word.
using MaskFunction = void (*)(const unsigned char* p, qint64 nWords, SMarkerStart marker, SByteMasks* out);

struct SMaskFunction
{
    const char* name;
    MaskFunction function;
};

// Every classifier that this processor runs, fastest first: AVX-512, AVX2,
// SSE2, or else plain 64-bit integers. They all give the same masks.
std::vector<SMaskFunction> AvailableMasks();

// The fastest of them.
MaskFunction ChooseMasks();
