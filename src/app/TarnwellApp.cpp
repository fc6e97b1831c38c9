#include "app/TarnwellApp.h"

#include "app/QtPrompter.h"
#include "app/TarnwellDlg.h"

#include <QCommandLineParser>

CTarnwellApp::CTarnwellApp(int& argc, char** argv)
    : QApplication(argc, argv)
{
    setApplicationName(QStringLiteral("Tarnwell"));
    setApplicationVersion(QStringLiteral("1.0"));
}

int CTarnwellApp::InitInstance()
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Viewer for log files that are still being written."));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addPositionalArgument(QStringLiteral("FILE"), QStringLiteral("Log file to open."), QStringLiteral("[FILE]"));
    parser.process(*this);

    CQtPrompter prompter;
    CTarnwellDlg dialog(prompter);
    setWindowIcon(dialog.windowIcon());
    dialog.show();
    if (!parser.positionalArguments().isEmpty())
        dialog.OpenLog(parser.positionalArguments().constFirst());
    dialog.exec();
    return 0;
}
