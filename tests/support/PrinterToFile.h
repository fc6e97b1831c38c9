// SPDX-License-Identifier: MIT
#pragma once

#include "cli/LogPrinter.h"
#include "cli/PrintOutput.h"

#include <QByteArray>
#include <QString>

#include <atomic>
#include <cstdio>
#include <memory>

// A printer writing to a temporary file, read back whole.
struct SPrinter
{
    // Members are built in this order and destroyed in reverse: the stream has to exist before
    // output, and output and bStop before the printer that is given them.
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> pStream{std::tmpfile(), std::fclose};
    CPrintOutput output{pStream.get()};
    std::atomic_bool bStop = false;
    CLogPrinter printer;

    SPrinter(const QString& strFilter, int nPos, bool bNumbers)
        : printer(output, strFilter, nPos, bNumbers, bStop)
    {
    }

    QByteArray Printed()
    {
        // Buffered output must reach the stream first, or ftell would report too small a size.
        output.Flush();
        const long nEnd = std::ftell(pStream.get());
        QByteArray bytes(nEnd, Qt::Uninitialized);
        std::rewind(pStream.get());
        bytes.truncate(qsizetype(std::fread(bytes.data(), 1, std::size_t(nEnd), pStream.get())));
        // Back to the end, so that later printing is appended and the next call again returns
        // everything.
        std::fseek(pStream.get(), 0, SEEK_END);
        return bytes;
    }
};
