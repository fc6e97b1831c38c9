// SPDX-License-Identifier: MIT
#include "app/TarnwellApp.h"

#include "app/QtPrompter.h"
#include "app/QuitSignals.h"
#include "app/TarnwellDlg.h"
#include "logstore/ByteSource.h"

#include <QCommandLineParser>
#include <QLibraryInfo>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#include <unistd.h>
#endif

// Sets up the application and runs its one dialog. InitInstance() parses the command line, puts
// the quit signals in place, shows the dialog, opens a log if one was named or piped in, and stays
// in the dialog's event loop until that ends.
CTarnwellApp::CTarnwellApp(int& argc, char** argv)
    : QApplication(argc, argv)
{
    setApplicationName(QStringLiteral("Tarnwell"));
    setApplicationVersion(QStringLiteral(TARNWELL_VERSION));
    LoadQtTranslations();
}

// Without them Qt's texts stay in English; nothing else depends on them.
void CTarnwellApp::LoadQtTranslations()
{
    // The translator is a member because installing it does not hand over ownership, and it must
    // stay alive while in use.
    if (m_qtTranslator.load(QStringLiteral("qtbase_fr"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        installTranslator(&m_qtTranslator);
}

void CTarnwellApp::DescribeOptions(QCommandLineParser& parser)
{
    parser.setApplicationDescription(QStringLiteral(
        "Viewer for log files that are still being written.\n"
        "Run 'tarnwell --print --help' for printing a log's entries from the command line."));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addPositionalArgument(QStringLiteral("FILE"), 
                                 QStringLiteral("Log file to open: also a FIFO, a gzip file, or - for standard input, "
                                                "which is read when it is a pipe and no FILE is given."),
                                 QStringLiteral("[FILE]"));
}

bool CTarnwellApp::WantsTextOnly(int argc, char** argv)
{
    // Reads the raw arguments, so it needs no application object; argv[0] is the program's name.
    for (int i = 1; i < argc; ++i) {
        const QByteArray arg(argv[i]);
        if (arg == "-h" || arg == "--help" || arg == "--help-all" || arg == "-v" || arg == "--version")
            return true;
    }
    return false;
}

// `cmd | tarnwell`; not a terminal, nor the /dev/null that a desktop
// session gives.
bool CTarnwellApp::IsStandardInputPiped()
{
#ifdef Q_OS_UNIX
    struct stat info;
    // Sockets count too, since some parent processes connect their children through them; a
    // redirected regular file does not.
    return ::fstat(STDIN_FILENO, &info) == 0 && (S_ISFIFO(info.st_mode) || S_ISSOCK(info.st_mode));
#else
    return false;
#endif
}

int CTarnwellApp::InitInstance(const QStringList& arguments)
{
    QCommandLineParser parser;
    DescribeOptions(parser);
    // Prints and ends the process itself for help, version or an unknown option, so nothing below
    // runs then.
    parser.process(arguments);

    // Declared before the dialog and so destroyed after it: a signal is still caught while the
    // dialog cleans up.
    const CQuitSignals quitSignals;
    CQtPrompter prompter;
    CTarnwellDlg dialog(prompter);
    setWindowIcon(dialog.windowIcon());
    dialog.show();
    // A named file wins over a pipe, and further positional arguments are ignored.
    if (!parser.positionalArguments().isEmpty())
        dialog.OpenLog(parser.positionalArguments().constFirst());
    else if (IsStandardInputPiped())
        dialog.OpenLog(CByteSource::StandardInputName());
    // A quit signal ends this loop as well, so that the dialog's destructor runs on return.
    dialog.exec();
    return 0;
}
