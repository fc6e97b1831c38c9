// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QStringList>

#include <optional>

class QCommandLineParser;

// `tarnwell --print`: writes the lines of a log that pass a filter to
// standard output, and with --follow keeps printing what is appended, until
// interrupted. Runs without a display; needs a QCoreApplication.
class CPrintCommand
{
public:
    // Exit statuses, as grep gives them.
    enum EStatus { Printed = 0, NothingPrinted = 1, Error = 2 };

    // Whether the command line asks for printing rather than a window.
    static bool IsRequested(int argc, char** argv);

    // nMaxLines: lines a file may hold (lower only to test the limit).
    explicit CPrintCommand(int nMaxLines);

    // Reads the options from the command line (program name first, file
    // names as CLogFile keeps them) and runs.
    int Run(const QStringList& arguments);

private:
    // Reads the options; the exit status when the run ends there (help
    // shown, or options that cannot be used, said on standard error).
    std::optional<int> ReadOptions(QCommandLineParser& parser, const QStringList& arguments);
    // Says what is wrong and how the command is used; returns Error.
    int Usage(const QString& strError) const;

    int m_nMaxLines;
    QString m_strPath;
    QString m_strFilter;
    int m_nPos = -1;
    bool m_bLineNumbers = false;
    bool m_bFollow = false;
};
