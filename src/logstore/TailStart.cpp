// SPDX-License-Identifier: MIT
#include "logstore/TailStart.h"

#include "logstore/LineScanner.h"
#include "logstore/LogFile.h"

#include <QByteArray>

namespace {

// The first line's end is looked for this far: a longer first line is rare
// enough that such a file is read from its start.
constexpr qint64 kHeadBytes = 64 << 10;

QByteArray ReadBytes(CLogFile& file, qint64 nOffset, qint64 nBytes)
{
    QByteArray bytes(nBytes, Qt::Uninitialized);
    bytes.truncate(std::max<qint64>(file.ReadAt(nOffset, bytes.data(), nBytes), 0));
    return bytes;
}

} // namespace

std::optional<STailStart> STailStart::Find(CLogFile& file, qint64 nSize, const SEntryRule& rule, qint64 nWindow)
{
    // Gone from its path (size -1) or small: read from the start.
    if (nSize <= nWindow)
        return std::nullopt;
    CLineScanner scanner;
    scanner.SetPatterns(rule.strEntryTemplate, {rule.strSessionOpen, rule.strSessionClose});
    std::optional<SScannedLine> firstLine;
    scanner.SetLineHandler([&firstLine](const SScannedLine& line) {
        if (!firstLine)
            firstLine = line;
    });
    scanner.Reset();
    const QByteArray head = ReadBytes(file, 0, std::min(nSize, kHeadBytes));
    scanner.Feed(head.constData(), head.size());
    if (!firstLine)
        return std::nullopt;
    STailStart start;
    start.encoding = scanner.Encoding();
    start.bGrouping = firstLine->bStartsEntry;

    const qint64 nUnit = TextCodec::UnitBytes(start.encoding);
    qint64 nWindowStart = nSize - nWindow;
    nWindowStart -= nWindowStart % nUnit;
    const qint64 nSecondLine = firstLine->nStart + firstLine->nBytes;
    if (nWindowStart <= nSecondLine)
        return std::nullopt;

    // Cut from one unit before the window: the first line that comes out ends
    // at the first line end in the window, and the next one is whole.
    std::optional<qint64> entryStart;
    bool bCutLine = true;
    scanner.SetLineHandler([&](const SScannedLine& line) {
        if (bCutLine)
            bCutLine = false;
        else if (!entryStart && (line.bStartsEntry || !start.bGrouping))
            entryStart = line.nStart;
    });
    scanner.ResumeAt(nWindowStart - nUnit, start.encoding);
    const QByteArray window = ReadBytes(file, nWindowStart - nUnit, nSize - nWindowStart + nUnit);
    scanner.Feed(window.constData(), window.size());
    if (!entryStart)
        return std::nullopt;
    start.nOffset = *entryStart;
    return start;
}
