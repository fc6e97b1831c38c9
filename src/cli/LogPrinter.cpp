// SPDX-License-Identifier: MIT
#include "cli/LogPrinter.h"

#include "cli/PrintOutput.h"
#include "logstore/ByteSource.h"
#include "res/DefaultEntryRule.h"
#include "res/StringTable.h"

#include <cstdio>
#include <utility>

namespace {

// How long a stream is waited for at once: an interruption is noticed then.
constexpr int kStreamWaitMs = 100;

} // namespace

CLogPrinter::CLogPrinter(CPrintOutput& output, const QString& strFilter, int nPos, bool bLineNumbers,
                         const std::atomic_bool& bStop)
    : m_output(output)
    , m_entryRule(DefaultEntryRule())
    , m_file(true)
    , m_lines(output, bLineNumbers, bStop)
    , m_entries(m_file, m_scanner, m_lines, strFilter, nPos)
    , m_skimmer(m_scanner, m_entryRule, m_entries)
{
    // A printing process reads once and ends: faults of small pages would
    // cost it more than the memory of a huge one.
    m_file.SetReadPages(CPageBuffer::EPages::Huge);
    m_scanner.SetLineHandler([this](const SScannedLine& line) { m_entries.Take(line); });
    m_scanner.SetPatterns(m_entryRule.strEntryTemplate, {m_entryRule.strSessionOpen, m_entryRule.strSessionClose});
}

CLogPrinter::EResult CLogPrinter::PrintFile(const QString& strPath, bool bFollow)
{
    m_bFollow = bFollow;
    if (!Open(strPath))
        return EResult::OpenFailed;
    const EResult result = PrintWhole();
    if (result != EResult::Printed)
        return result;
    // Followed, a file without a whole line yet is waited for.
    const bool bWaits = m_bFollow && !m_file.IsStream();
    return bWaits || m_entries.LineCount() > 0 || !m_lines.CanPrint() ? EResult::Printed : EResult::BadFormat;
}

CLogPrinter::EResult CLogPrinter::PrintAppended()
{
    const CFollowedFile::EPass pass = ReadPass();
    if (m_entries.LimitReached()) {
        m_file.Close();
        return EResult::TooManyLines;
    }
    if (pass == CFollowedFile::EPass::Reset)
        SayReset();
    // A path that names no file yet is tried again at the next poll.
    if (!m_file.IsOpen()) {
        if (Open(m_file.Path())) {
            const EResult result = PrintWhole();
            m_bReopenFailed = result == EResult::OpenFailed;
            return result;
        }
        return std::exchange(m_bReopenFailed, true) ? EResult::Printed : EResult::OpenFailed;
    }
    return EResult::Printed;
}

bool CLogPrinter::Open(const QString& strPath)
{
    if (!m_file.Open(strPath))
        return false;
    m_scanner.Reset();
    // Opened again while it was printed: it changed. Said now, not at its
    // first bytes: a file emptied may stay empty.
    if (m_lines.PrintedCount() > m_nPrintedAtStart)
        SayReset();
    m_entries.BeginFile();
    m_skimmer.BeginFile();
    return true;
}

CLogPrinter::EResult CLogPrinter::PrintWhole()
{
    for (int nStart = 1;; ++nStart) {
        // A generated file gives other text at each read: one pass holds it.
        do {
            while (ReadPass() == CFollowedFile::EPass::Read && !m_file.IsGenerated()) {
            }
        } while (WaitForStream());
        if (m_entries.LimitReached()) {
            m_file.Close();
            return EResult::TooManyLines;
        }
        if (m_file.IsOpen())
            break;
        if (nStart == CFollowedFile::kReadStarts)
            return EResult::KeptChanging;
        if (!Open(m_file.Path()))
            return EResult::OpenFailed;
    }
    if (!m_bFollow || m_file.IsStream())
        PrintUnfinishedLine();
    if (m_entries.LimitReached()) {
        m_file.Close();
        return EResult::TooManyLines;
    }
    const CByteSource* pSource = m_file.IsStream() ? m_file.File()->Source() : nullptr;
    return pSource && pSource->EndReason() != CByteSource::EEnd::Input ? EResult::StreamFailed : EResult::Printed;
}

void CLogPrinter::PrintUnfinishedLine()
{
    // Ending within what could start a byte-order mark, the file has none:
    // those bytes are text.
    if (!m_scanner.BomDecided()) {
        m_scanner.ResumeAt(0, EEncoding::Utf8);
        ReadPass();
    }
    if (!m_file.IsOpen() || m_scanner.PendingBytes() == 0)
        return;
    const QByteArrayView lineFeed = TextCodec::LineFeed(m_scanner.Encoding());
    m_file.EndWith(lineFeed);
    Feed(lineFeed.data(), lineFeed.size());
}

CFollowedFile::EPass CLogPrinter::ReadPass()
{
    const CFollowedFile::EPass pass =
        m_file.ReadPass([this](const char* data, qint64 nBytes) { return Feed(data, nBytes); });
    if (pass == CFollowedFile::EPass::Read && m_file.IsStream())
        m_file.File()->ReleaseStreamBefore(m_entries.EarliestNeeded());
    return pass;
}

bool CLogPrinter::WaitForStream()
{
    if (!m_file.IsStream() || m_file.File()->Source()->Ended() || !m_entries.GoesOn())
        return false;
    m_output.Flush();
    m_file.File()->WaitForStream(kStreamWaitMs);
    return true;
}

qint64 CLogPrinter::Feed(const char* data, qint64 nBytes)
{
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
