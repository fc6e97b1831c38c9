// SPDX-License-Identifier: MIT
#include "cli/LinePrinter.h"

#include "cli/PrintOutput.h"
#include "logstore/ByteMasks.h"
#include "logstore/TextPieces.h"

#include <cstring>

namespace {

// A TAB as the view expands it.
constexpr QByteArrayView kTabSpaces("    ");

// ORs all bytes together and tests the high bits once at the end: a single byte of 0x80 or more
// anywhere leaves its bit set. Empty text counts as ASCII.
bool IsAscii(QByteArrayView text)
{
    const char* p = text.data();
    const char* pEnd = p + text.size();
    quint64 nBits = 0;
    for (; pEnd - p >= 8; p += 8) {
        quint64 nWord;
        // Copied because the text may start at an address not aligned for a 64-bit read.
        std::memcpy(&nWord, p, 8);
        nBits |= nWord;
    }
    for (; p < pEnd; ++p)
        nBits |= uchar(*p);
    return (nBits & kSwarHighBits) == 0;
}

} // namespace

CLinePrinter::CLinePrinter(CPrintOutput& output, bool bLineNumbers, const std::atomic_bool& bStop)
    : m_output(output)
    , m_bLineNumbers(bLineNumbers)
    , m_bStop(bStop)
{
}

bool CLinePrinter::CanPrint() const
{
    return !m_bStop && m_output.State() == CPrintOutput::EState::Open;
}

void CLinePrinter::Print(int nLine, QByteArrayView line, bool bPlain, bool bCrLf, EEncoding encoding)
{
    PrintLineNumber(nLine);
    // Such a line goes out with its own line end, so no "\n" is added. Any other loses its line
    // end first and gets a single "\n".
    if (bPlain && !bCrLf) {
        m_output.Write(line);
        return;
    }
    PrintText(line.first(line.size() - TextCodec::LineEndBytes(bCrLf, encoding)), encoding);
    m_output.Write("\n");
}

void CLinePrinter::PrintLong(CLogFile& file, int nLine, qint64 nOffset, qint64 nBytes, bool bCrLf,
                             EEncoding encoding)
{
    CTextPieces pieces(CTextPieces::FileReader(file), nOffset, nBytes - TextCodec::LineEndBytes(bCrLf, encoding), encoding);
    PrintLineNumber(nLine);
    // When printing stops midway the remaining pieces are dropped.
    while (!pieces.AtEnd() && CanPrint())
        PrintText(pieces.Next(), encoding);
    m_output.Write("\n");
}

void CLinePrinter::PrintLineNumber(int nLine)
{
    if (m_bLineNumbers)
        m_output.WriteLineNumber(nLine + 1);
    // Counted with or without numbers shown: CLogPrinter tells from this count whether a file
    // opened again had lines printed before.
    ++m_nPrinted;
}

// UTF-8 text shows as its own bytes when it is ASCII, but for its TABs;
// other text is decoded as the view decodes it.
void CLinePrinter::PrintText(QByteArrayView text, EEncoding encoding)
{
    if (encoding != EEncoding::Utf8 || !IsAscii(text)) {
        m_output.Write(TextCodec::Decode(encoding, text).toUtf8());
        return;
    }
    // For "a", TAB, "b" this writes "a", the four spaces, and leaves "b" for the write after the
    // loop. The width is fixed, whatever column the TAB stands in.
    for (qsizetype nTab = text.indexOf('\t'); nTab >= 0; nTab = text.indexOf('\t')) {
        m_output.Write(text.first(nTab));
        m_output.Write(kTabSpaces);
        text = text.sliced(nTab + 1);
    }
    m_output.Write(text);
}
