// SPDX-License-Identifier: MIT
#include "Gzip.h"

#include <zlib.h>

namespace {

// deflateInit2's window bits for a gzip header and trailer.
constexpr int kGzipWindowBits = 15 + 16;
constexpr int kMemLevel = 8;

} // namespace

QByteArray Gzip(const QByteArray& bytes)
{
    z_stream stream{};
    if (deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, kGzipWindowBits, kMemLevel, Z_DEFAULT_STRATEGY)
        != Z_OK)
        return {};
    // deflateBound needs the initialised stream and gives an upper limit for the output, so a
    // single deflate call with Z_FINISH has room to complete.
    QByteArray out(qsizetype(deflateBound(&stream, uLong(bytes.size()))), Qt::Uninitialized);
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.constData()));
    stream.avail_in = uInt(bytes.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = uInt(out.size());
    const int nResult = deflate(&stream, Z_FINISH);
    // total_out is the size really written, and the buffer is cut from the upper limit down to it.
    out.truncate(qsizetype(stream.total_out));
    deflateEnd(&stream);
    // Anything but Z_STREAM_END means the member is incomplete, so no partial output is returned.
    return nResult == Z_STREAM_END ? out : QByteArray();
}
