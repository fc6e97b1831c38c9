// SPDX-License-Identifier: MIT
#include "cli/PrintCommand.h"

#include "cli/LogPrinter.h"
#include "cli/PrintOutput.h"
#include "logstore/ByteSource.h"
#include "logstore/ChangeWatch.h"
#include "logstore/LogFile.h"
#include "res/StringTable.h"
#include "search/SearchText.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <optional>

#include <unistd.h>

namespace {

// The longest wait between two polls: a change at the path wakes sooner.
constexpr int kPollPeriodMs = 100;

const QString kPrint = QStringLiteral("print");
const QString kFilter = QStringLiteral("filter");
const QString kPosition = QStringLiteral("position");
const QString kLineNumbers = QStringLiteral("line-numbers");
const QString kFollow = QStringLiteral("follow");
const QString kHelp = QStringLiteral("help");

// Set by SIGINT and SIGTERM: the printer stops at its next line or poll.
std::atomic_bool g_bStop = false;

void OnStopSignal(int)
{
    g_bStop = true;
}

void InstallSignalHandlers()
{
    std::signal(SIGINT, OnStopSignal);
    std::signal(SIGTERM, OnStopSignal);
#ifdef SIGPIPE
    // A reader that went away shows as EPIPE on the next write instead.
    std::signal(SIGPIPE, SIG_IGN);
#endif
}

void PrintError(const QByteArray& text)
{
    std::fprintf(stderr, "%s\n", text.constData());
}

void PrintError(const QString& strText)
{
    PrintError(strText.toUtf8());
}

// The text as it always read, then on a line of its own the path, as its
// own bytes as other tools print a name, and the system's reason if any.
void PrintError(int nTextId, const QString& strPath, int nError)
{
    const QByteArray name = strPath == CByteSource::StandardInputName() ? StringTable::SourceName(strPath).toUtf8()
                                                                         : CLogFile::NativeName(strPath);
    QByteArray text = StringTable::Load(nTextId).toUtf8() + '\n' + name;
    if (nError != 0)
        text += " : " + StringTable::Reason(nError).toUtf8();
    PrintError(text);
}

int ErrorTextId(CLogPrinter::EResult result)
{
    switch (result) {
    case CLogPrinter::EResult::OpenFailed:
        return StringTable::IDS_OPEN_FAILED;
    case CLogPrinter::EResult::BadFormat:
        return StringTable::IDS_BAD_FORMAT;
    case CLogPrinter::EResult::TooManyLines:
        return StringTable::IDS_TOO_MANY_LINES;
    case CLogPrinter::EResult::KeptChanging:
        return StringTable::IDS_FILE_CHANGED;
    case CLogPrinter::EResult::Printed:
    case CLogPrinter::EResult::StreamFailed:
        break;
    }
    return 0;
}

// A failed open or stream says why.
void PrintError(CLogPrinter::EResult result, const CLogPrinter& printer, const QString& strPath)
{
    if (result == CLogPrinter::EResult::StreamFailed) {
        const CByteSource& source = *printer.File()->Source();
        PrintError(StringTable::StreamEndTextId(source.EndReason()), strPath, source.Error());
        return;
    }
    PrintError(ErrorTextId(result), strPath, result == CLogPrinter::EResult::OpenFailed ? printer.OpenError() : 0);
}

// One poll, its lines handed to the output. Woken by a change (bDrain), it
// polls on while that reads, so that a file about to be truncated or
// renamed away is read to its end before its writer goes further.
CLogPrinter::EResult Poll(CLogPrinter& printer, CPrintOutput& output, bool bDrain)
{
    for (;;) {
        const qint64 nOffset = printer.ReadOffset();
        const CLogPrinter::EResult result = printer.PrintAppended();
        output.Flush();
        if (!bDrain || result != CLogPrinter::EResult::Printed || printer.ReadOffset() == nOffset || g_bStop
            || output.State() != CPrintOutput::EState::Open)
            return result;
    }
}

} // namespace

bool CPrintCommand::IsRequested(int argc, char** argv)
{
    for (int i = 1; i < argc && std::strcmp(argv[i], "--") != 0; ++i)
        if (std::strcmp(argv[i], "--print") == 0)
            return true;
    return false;
}

CPrintCommand::CPrintCommand(int nMaxLines)
    : m_nMaxLines(nMaxLines)
{
}

int CPrintCommand::Run(const QStringList& arguments)
{
    QCommandLineParser parser;
    if (const std::optional<int> nStatus = ReadOptions(parser, arguments))
        return *nStatus;
    InstallSignalHandlers();
    CPrintOutput output(stdout);
    CLogPrinter printer(output, m_strFilter, m_nPos, m_bLineNumbers, g_bStop);
    printer.SetMaxLines(m_nMaxLines);
    // Armed before the first read, so that no change after it goes unseen.
    std::optional<CChangeWatch> watch;
    if (m_bFollow && m_strPath != CByteSource::StandardInputName())
        watch.emplace().Watch(m_strPath);
    const CLogPrinter::EResult result = printer.PrintFile(m_strPath, m_bFollow);
    output.Flush();
    if (result != CLogPrinter::EResult::Printed) {
        PrintError(result, printer, m_strPath);
        return Error;
    }
    // A stream was read to its end: nothing can be appended to it.
    while (m_bFollow && !printer.IsStream() && !g_bStop && output.State() == CPrintOutput::EState::Open) {
        const bool bChanged = watch->WaitForChange(kPollPeriodMs);
        if (g_bStop)
            break;
        const CLogPrinter::EResult appended = Poll(printer, output, bChanged);
        if (appended != CLogPrinter::EResult::Printed)
            PrintError(appended, printer, m_strPath);
        // A file that cannot be opened again may come back; the others end the run.
        if (appended == CLogPrinter::EResult::TooManyLines || appended == CLogPrinter::EResult::KeptChanging)
            return Error;
    }
    if (output.State() == CPrintOutput::EState::Failed) {
        PrintError(QString::fromLocal8Bit(std::strerror(output.Error())));
        return Error;
    }
    return printer.HasPrinted() ? Printed : NothingPrinted;
}

std::optional<int> CPrintCommand::ReadOptions(QCommandLineParser& parser, const QStringList& arguments)
{
    parser.setApplicationDescription(
        QStringLiteral("Writes to standard output, as UTF-8, every line of every entry of FILE that passes the "
                       "filter, as the viewer shows them.\n"
                       "Exit status: 0 when a line was printed, 1 when none, 2 on error: FILE cannot be opened, "
                       "has no line (--follow waits for one), has more than 2147483647 lines, or keeps changing "
                       "while it is read.\n"
                       "A last line without its line feed is printed, unless --follow waits for it.\n"
                       "FILE may be - for standard input (the default when it is no terminal), a FIFO, or a gzip "
                       "file, decompressed as it is read: such a stream is printed as it comes, to its end, with "
                       "or without --follow."));
    parser.addOption({kPrint, QStringLiteral("Print FILE instead of opening a window.")});
    parser.addOption({kFilter,
                      QStringLiteral("Keep the entries with TEXT in any of their lines (exact case). Without it, "
                                     "every line is printed."),
                      QStringLiteral("TEXT")});
    parser.addOption({kPosition,
                      QStringLiteral("Keep only the entries whose first line has TEXT starting at column N (1 is "
                                     "the first column)."),
                      QStringLiteral("N")});
    parser.addOption({kLineNumbers, QStringLiteral("Put each line's number in the file, and a TAB, before it.")});
    parser.addOption({kFollow,
                      QStringLiteral("Keep printing the lines appended to FILE as they come (at least every 100 ms), "
                                     "until interrupted; "
                                     "a file truncated or replaced is read again from its start.")});
    parser.addOption({{QStringLiteral("h"), kHelp}, QStringLiteral("Show this help.")});
    parser.addPositionalArgument(QStringLiteral("FILE"), QStringLiteral("Log file to print, - for standard input."));

    if (!parser.parse(arguments))
        return Usage(parser.errorText());
    if (parser.isSet(kHelp)) {
        std::fputs(parser.helpText().toUtf8().constData(), stdout);
        return Printed;
    }
    QStringList files = parser.positionalArguments();
    if (files.isEmpty() && !::isatty(STDIN_FILENO))
        files.append(CByteSource::StandardInputName());
    if (files.size() != 1)
        return Usage(QStringLiteral("One FILE is needed."));
    m_strPath = files.constFirst();
    m_bLineNumbers = parser.isSet(kLineNumbers);
    m_bFollow = parser.isSet(kFollow);
    if (parser.isSet(kFilter)) {
        // As in the viewer, spaces alone filter nothing. The text is no
        // name: bytes that are no UTF-8 read as U+FFFD, as in the log.
        m_strFilter = CLogFile::DisplayName(parser.value(kFilter));
        if (!SearchText::HasText(m_strFilter))
            return Usage(QStringLiteral("The filter text needs a character other than a space."));
    }
    if (parser.isSet(kPosition)) {
        bool bNumber = false;
        const int nPosition = parser.value(kPosition).toInt(&bNumber);
        if (m_strFilter.isEmpty() || !bNumber || nPosition < 1)
            return Usage(QStringLiteral("--position needs --filter and a number from 1."));
        m_nPos = nPosition - 1;
    }
    return std::nullopt;
}

int CPrintCommand::Usage(const QString& strError) const
{
    PrintError(strError);
    PrintError(QStringLiteral("Usage: %1 --print [--filter TEXT [--position N]] [--line-numbers] [--follow] FILE\n"
                              "       %1 --print --help")
                   .arg(QCoreApplication::applicationName()));
    return Error;
}
