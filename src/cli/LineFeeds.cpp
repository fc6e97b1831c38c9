// SPDX-License-Identifier: MIT
#include "cli/LineFeeds.h"

#include "logstore/ByteMasks.h"

#include <algorithm>

namespace {

// Sixteen bytes at a time: the skimmer counts the lines it jumps over.
qint64 CountLfBytes(const char* p, qint64 n)
{
    qint64 nCount = 0;
    qint64 i = 0;
#ifdef TARNWELL_SCANNER_SSE2
    const __m128i lf = _mm_set1_epi8('\n');
    while (n - i >= 16) {
        // Each byte of the sum counts up to 255 line feeds.
        const qint64 nEnd = i + std::min<qint64>((n - i) & ~qint64(15), 255 * 16);
        __m128i sum = _mm_setzero_si128();
        for (; i < nEnd; i += 16)
            sum = _mm_sub_epi8(sum, _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i)), lf));
        const __m128i halves = _mm_sad_epu8(sum, _mm_setzero_si128());
        nCount += _mm_cvtsi128_si64(halves) + _mm_cvtsi128_si64(_mm_unpackhi_epi64(halves, halves));
    }
#endif
    for (; i < n; ++i)
        nCount += p[i] == '\n';
    return nCount;
}

} // namespace

namespace LineFeeds {

qint64 Count(QByteArrayView bytes, EEncoding encoding)
{
    if (encoding == EEncoding::Utf8)
        return CountLfBytes(bytes.data(), bytes.size());
    const QByteArrayView lineFeed = TextCodec::LineFeed(encoding);
    qint64 nCount = 0;
    for (qsizetype i = 0; i + 1 < bytes.size(); i += 2)
        nCount += bytes[i] == lineFeed[0] && bytes[i + 1] == lineFeed[1];
    return nCount;
}

} // namespace LineFeeds
