#include "cli/LogPrinter.h"

#include "cli/PrintOutput.h"
#include "logstore/ByteMasks.h"
#include "logstore/TextCodec.h"
#include "logstore/TextPieces.h"
#include "res/DefaultEntryRule.h"
#include "res/StringTable.h"

#include <cstdio>
#include <cstring>
#include <utility>

namespace {

// A TAB as the view expands it.
constexpr QByteArrayView kTabSpaces("    ");

bool IsAscii(QByteArrayView text)
{
    const char* p = text.data();
    const char* pEnd = p + text.size();
    quint64 nBits = 0;
    for (; pEnd - p >= 8; p += 8) {
        quint64 nWord;
        std::memcpy(&nWord, p, 8);
        nBits |= nWord;
    }
    for (; p < pEnd; ++p)
        nBits |= uchar(*p);
    return (nBits & kSwarHighBits) == 0;
}

} // namespace

CLogPrinter::CLogPrinter(CPrintOutput& output, const QString& strFilter, int nPos, bool bLineNumbers,
                         const std::atomic_bool& bStop)
    : m_output(output)
    , m_bLineNumbers(bLineNumbers)
    , m_bStop(bStop)
    , m_store(DefaultEntryRule())
{
    if (!strFilter.isEmpty())
        m_pFilter = std::make_unique<CEntryFilter>(m_store, strFilter, nPos);
}

CLogPrinter::~CLogPrinter() = default;

CLogPrinter::EResult CLogPrinter::PrintFile(const QString& strPath, bool bFollow)
{
    m_bFollow = bFollow;
    if (!m_store.OpenFile(strPath))
        return EResult::OpenFailed;
    const EResult result = PrintWhole();
    if (result != EResult::Printed)
        return result;
    return m_store.m_arrLines.size() > 0 ? EResult::Printed : EResult::BadFormat;
}

CLogPrinter::EResult CLogPrinter::PrintAppended()
{
    using EKind = CLogStore::SReadStatus::EKind;
    const CLogStore::SReadStatus status = m_store.ReadAvailable();
    if (status.eKind == EKind::TooManyLines)
        return EResult::TooManyLines;
    if (status.eKind == EKind::Reset) {
        m_output.Flush();
        // Only the statement of the viewer's question: there is no one to ask.
        const QString strReset = StringTable::Load(StringTable::IDS_FILE_RESET).section(u'\n', 0, 0);
        std::fprintf(stderr, "%s\n", strReset.toUtf8().constData());
    }
    // A path that names no file yet is tried again at the next poll.
    if (!m_store.IsOpen()) {
        if (m_store.OpenFile(m_store.m_strPath)) {
            const EResult result = PrintWhole();
            m_bReopenFailed = result == EResult::OpenFailed;
            return result;
        }
        return std::exchange(m_bReopenFailed, true) ? EResult::Printed : EResult::OpenFailed;
    }
    if (status)
        PrintKept(status.nFirstNew, status.nEndNew);
    return EResult::Printed;
}

// The whole-log filter first, over everything read; the lines of each later
// pass go through PrintKept.
CLogPrinter::EResult CLogPrinter::PrintWhole()
{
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
    if (!m_bFollow) {
        m_store.StoreUnfinishedLine();
        if (m_store.LineLimitReached())
            return EResult::TooManyLines;
    }
    m_reader.Clear();
    m_nLastKept = -1;
    const auto print = [this](int nFrom, int nTo) {
        PrintLines(nFrom, nTo);
        m_nLastKept = nTo - 1;
    };
    if (m_pFilter)
        m_pFilter->ForEachKeptEntry(print);
    else
        print(0, m_store.m_arrLines.size());
    return EResult::Printed;
}

void CLogPrinter::PrintKept(int nFrom, int nTo)
{
    if (m_pFilter)
        m_nLastKept = m_pFilter->ForEachKeptAppended(nFrom, nTo, m_nLastKept,
                                                     [this](int nFirst, int nEnd) { PrintLines(nFirst, nEnd); });
    else
        PrintLines(nFrom, nTo);
}

// Kept lines lie close together: a block read serves many of them.
void CLogPrinter::PrintLines(int nFrom, int nTo)
{
    qint64 nOffset = nFrom < nTo ? m_store.m_arrLines.LineStart(nFrom) : 0;
    for (int i = nFrom; i < nTo && !m_bStop && m_output.State() == CPrintOutput::EState::Open; ++i) {
        const qint64 nBytes = m_store.m_arrLines.LineBytes(i);
        if (nBytes > CTextPieces::kPieceBytes) {
            if (!PrintLongLine(i, nOffset, nBytes))
                return;
            nOffset += nBytes;
            continue;
        }
        const QByteArrayView line = m_reader.Read(*m_store.m_pFile, nOffset, nBytes);
        // A file cut shorter meanwhile is found reset at the next poll.
        if (line.isEmpty())
            return;
        PrintLine(i, line);
        nOffset += nBytes;
    }
}

void CLogPrinter::PrintLine(int nLine, QByteArrayView line)
{
    const quint8 nFlags = m_store.m_arrLines.Flags(nLine);
    const bool bCrLf = nFlags & CLineIndex::CrLf;
    PrintLineNumber(nLine);
    if ((nFlags & CLineIndex::Plain) && !bCrLf) {
        m_output.Write(line);
        return;
    }
    PrintText(line.first(line.size() - (bCrLf ? 2 : 1) * TextCodec::UnitBytes(m_store.m_lineScanner.Encoding())));
    m_output.Write("\n");
}

// Never the whole line in memory, however long it is.
bool CLogPrinter::PrintLongLine(int nLine, qint64 nOffset, qint64 nBytes)
{
    const EEncoding encoding = m_store.m_lineScanner.Encoding();
    const int nEnd = m_store.m_arrLines.HasFlag(nLine, CLineIndex::CrLf) ? 2 : 1;
    const qint64 nText = nBytes - nEnd * TextCodec::UnitBytes(encoding);
    CTextPieces pieces(CTextPieces::FileReader(*m_store.m_pFile), nOffset, nText, encoding);
    PrintLineNumber(nLine);
    while (!pieces.AtEnd() && m_output.State() == CPrintOutput::EState::Open && !m_bStop)
        PrintText(pieces.Next());
    m_output.Write("\n");
    return pieces.Done() == nText;
}

void CLogPrinter::PrintLineNumber(int nLine)
{
    if (m_bLineNumbers)
        m_output.WriteLineNumber(nLine + 1);
    m_bPrinted = true;
}

// UTF-8 text shows as its own bytes when it is ASCII, but for its TABs;
// other text is decoded as the view decodes it.
void CLogPrinter::PrintText(QByteArrayView text)
{
    const EEncoding encoding = m_store.m_lineScanner.Encoding();
    if (encoding != EEncoding::Utf8 || !IsAscii(text)) {
        m_output.Write(TextCodec::Decode(encoding, text).toUtf8());
        return;
    }
    for (qsizetype nTab = text.indexOf('\t'); nTab >= 0; nTab = text.indexOf('\t')) {
        m_output.Write(text.first(nTab));
        m_output.Write(kTabSpaces);
        text = text.sliced(nTab + 1);
    }
    m_output.Write(text);
}
