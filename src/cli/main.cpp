// SPDX-License-Identifier: MIT
#include "cli/PrintCommand.h"
#include "logstore/LogFile.h"
#include "logstore/LogStore.h"

#include <QCoreApplication>
#include <QFile>

#include <csignal>
#include <cstdio>
#include <cstring>

#ifdef Q_OS_UNIX
#include <unistd.h>
#else
#include <QProcess>
#endif

namespace {

// The window's program, where this one is installed; the same command line
// reaches it. It runs in this process where the system allows, so that
// whoever started tarnwell waits for the window and can signal it.
int RunWindow(int argc, char** argv)
{
    const QCoreApplication app(argc, argv);
    const QString strWindow = QCoreApplication::applicationDirPath() + QStringLiteral("/" TARNWELL_WINDOW_FROM_COMMAND);
#ifdef Q_OS_UNIX
    const QByteArray window = QFile::encodeName(strWindow);
    ::execv(window.constData(), argv);
    std::fprintf(stderr, "tarnwell: cannot start %s: %s\n", window.constData(), std::strerror(errno));
    return 127;
#else
    return QProcess::execute(strWindow, CLogFile::CommandLine(argc, argv).mid(1));
#endif
}

} // namespace

// The tarnwell command: printing needs Qt Core alone, and so starts in half
// the time the window's libraries take to load; anything else opens the
// window.
int main(int argc, char* argv[])
{
#ifdef SIGXFSZ
    // A spool that reaches the file size limit fails its write, which is
    // said, rather than ending the program; still ignored in the window.
    std::signal(SIGXFSZ, SIG_IGN);
#endif
    if (!CPrintCommand::IsRequested(argc, argv))
        return RunWindow(argc, argv);
    QCoreApplication app(argc, argv);
    return CPrintCommand(CLogStore::kMaxLines).Run(CLogFile::CommandLine(argc, argv));
}
