// SPDX-License-Identifier: MIT
#include "app/TarnwellApp.h"
#include "cli/PrintCommand.h"
#include "logstore/LogFile.h"
#include "logstore/LogStore.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <csignal>

namespace {

// The command line with file names as the system gave them, once the
// application has taken its own options. Qt's arguments() would turn bytes
// that are no UTF-8 into U+FFFD; on Windows it has the wide command line.
QStringList Arguments(int argc, char** argv)
{
#ifdef Q_OS_UNIX
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(CLogFile::NameFromNative(argv[i]));
    return arguments;
#else
    Q_UNUSED(argc);
    Q_UNUSED(argv);
    return QCoreApplication::arguments();
#endif
}

} // namespace

int main(int argc, char* argv[])
{
#ifdef SIGXFSZ
    // A spool that reaches the file size limit fails its write, which is
    // said, rather than ending the program.
    std::signal(SIGXFSZ, SIG_IGN);
#endif
    // Printing runs without a display: no GUI object is created for it.
    if (CPrintCommand::IsRequested(argc, argv)) {
        QCoreApplication app(argc, argv);
        return CPrintCommand(CLogStore::kMaxLines).Run(Arguments(argc, argv));
    }
    if (CTarnwellApp::WantsTextOnly(argc, argv)) {
        QCoreApplication app(argc, argv);
        QCoreApplication::setApplicationVersion(QStringLiteral(TARNWELL_VERSION));
        QCommandLineParser parser;
        CTarnwellApp::DescribeOptions(parser);
        parser.process(app);  // prints and exits
    }
    CTarnwellApp app(argc, argv);
    return app.InitInstance(Arguments(argc, argv));
}
