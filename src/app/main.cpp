// SPDX-License-Identifier: MIT
#include "app/TarnwellApp.h"
#include "logstore/LogFile.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#ifdef Q_OS_LINUX
#include <sys/prctl.h>
#endif

// The window, started by the tarnwell command with its command line (and
// SIGXFSZ ignored).
int main(int argc, char* argv[])
{
#ifdef Q_OS_LINUX
    // The name that ps, top, pgrep and killall know the program by.
    prctl(PR_SET_NAME, "tarnwell");
#endif
    if (CTarnwellApp::WantsTextOnly(argc, argv)) {
        QCoreApplication app(argc, argv);
        QCoreApplication::setApplicationVersion(QStringLiteral(TARNWELL_VERSION));
        QCommandLineParser parser;
        CTarnwellApp::DescribeOptions(parser);
        parser.process(app);  // prints and exits
    }
    CTarnwellApp app(argc, argv);
    return app.InitInstance(CLogFile::CommandLine(argc, argv));
}
