#include "cli/LogPrinter.h"

#include "cli/LineFeeds.h"
#include "cli/PrintOutput.h"
#include "res/DefaultEntryRule.h"
#include "res/StringTable.h"

#include <cstdio>
#include <utility>

namespace {

constexpr qint64 kCountBlock = 1 << 20;

// The lines of a file as the scanner cuts them, the last one without its
// line feed counted with bUnfinished.
qint64 CountLines(CLogFile& file, bool bUnfinished)
{
    QByteArray block(kCountBlock, Qt::Uninitialized);
    EEncoding encoding = EEncoding::Utf8;
    qint64 nLines = 0;
    bool bOpenLine = false;
    for (qint64 nOffset = 0;;) {
        const qint64 nRead = file.ReadAt(nOffset, block.data(), kCountBlock);
        if (nRead <= 0)
            break;
        QByteArrayView bytes(block.constData(), nRead);
        if (nOffset == 0) {
            const TextCodec::SBom bom = TextCodec::DetectBom(bytes);
            encoding = bom.encoding;
            bytes = bytes.sliced(bom.nLength);
        }
        const int nUnit = TextCodec::UnitBytes(encoding);
        bytes.truncate(bytes.size() / nUnit * nUnit);
        nLines += LineFeeds::Count(bytes, encoding);
        if (!bytes.isEmpty())
            bOpenLine = !bytes.endsWith(TextCodec::LineFeed(encoding));
        nOffset += nRead;
    }
    return nLines + (bUnfinished && bOpenLine ? 1 : 0);
}

} // namespace

CLogPrinter::CLogPrinter(CPrintOutput& output, const QString& strFilter, int nPos, bool bLineNumbers,
                         const std::atomic_bool& bStop)
    : m_output(output)
    , m_store(DefaultEntryRule())
    , m_lines(output, bLineNumbers, bStop)
    , m_entries(m_store, m_lines, strFilter, nPos)
    , m_skimmer(m_store, m_entries)
{
    m_store.StreamTo([this](const SScannedLine& line) { m_entries.Take(line); },
                     [this](const char* data, qint64 nBytes) { return Feed(data, nBytes); });
}

CLogPrinter::EResult CLogPrinter::PrintFile(const QString& strPath, bool bFollow)
{
    m_bFollow = bFollow;
    if (!m_store.OpenFile(strPath))
        return EResult::OpenFailed;
    const EResult result = PrintWhole();
    if (result != EResult::Printed)
        return result;
    return m_entries.LineCount() > 0 || !m_lines.CanPrint() ? EResult::Printed : EResult::BadFormat;
}

CLogPrinter::EResult CLogPrinter::PrintAppended()
{
    const CLogStore::SReadStatus status = m_store.ReadAvailable();
    if (m_entries.LimitReached()) {
        m_store.Close();
        return EResult::TooManyLines;
    }
    if (status.eKind == CLogStore::SReadStatus::EKind::Reset)
        SayReset();
    // A path that names no file yet is tried again at the next poll.
    if (!m_store.IsOpen()) {
        if (m_store.OpenFile(m_store.m_strPath)) {
            const EResult result = PrintWhole();
            m_bReopenFailed = result == EResult::OpenFailed;
            return result;
        }
        return std::exchange(m_bReopenFailed, true) ? EResult::Printed : EResult::OpenFailed;
    }
    return EResult::Printed;
}

CLogPrinter::EResult CLogPrinter::PrintWhole()
{
    if (HoldsTooManyLines()) {
        m_store.Close();
        return EResult::TooManyLines;
    }
    switch (m_store.ReadWhole()) {
    case CLogStore::EWholeRead::OpenFailed:
        return EResult::OpenFailed;
    case CLogStore::EWholeRead::TooManyLines:
        return EResult::TooManyLines;
    case CLogStore::EWholeRead::KeptChanging:
        return EResult::KeptChanging;
    case CLogStore::EWholeRead::Read:
    case CLogStore::EWholeRead::Cancelled:  // never asked for here
        break;
    }
    if (!m_bFollow)
        m_store.StoreUnfinishedLine();
    if (m_entries.LimitReached()) {
        m_store.Close();
        return EResult::TooManyLines;
    }
    return EResult::Printed;
}

// Each line takes a byte at least: only a file of more bytes than the
// limit has lines may hold too many.
bool CLogPrinter::HoldsTooManyLines()
{
    if (CLogFile::SizeAtPath(m_store.m_strPath) <= m_store.m_nMaxLines)
        return false;
    return CountLines(*m_store.m_pFile, !m_bFollow) > m_store.m_nMaxLines;
}

qint64 CLogPrinter::Feed(const char* data, qint64 nBytes)
{
    if (m_store.m_lineScanner.Offset() == 0) {
        // Read again from its start while it was first read: it changed.
        if (m_lines.PrintedCount() > m_nPrintedAtStart)
            SayReset();
        m_entries.BeginFile();
        m_skimmer.BeginFile();
    }
    return m_entries.GoesOn() ? m_skimmer.Feed(data, nBytes) : 0;
}

void CLogPrinter::SayReset()
{
    m_output.Flush();
    // Only the statement of the viewer's question: there is no one to ask.
    const QString strReset = StringTable::Load(StringTable::IDS_FILE_RESET).section(u'\n', 0, 0);
    std::fprintf(stderr, "%s\n", strReset.toUtf8().constData());
    m_nPrintedAtStart = m_lines.PrintedCount();
}
