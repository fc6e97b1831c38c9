#include "app/QtPrompter.h"
#include "app/TarnwellDlg.h"

#include <QApplication>
#include <QCommandLineParser>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tarnwell"));
    QApplication::setApplicationVersion(QStringLiteral("1.0"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Viewer for log files that are still being written."));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addPositionalArgument(QStringLiteral("FILE"), QStringLiteral("Log file to open."), QStringLiteral("[FILE]"));
    parser.process(app);

    CQtPrompter prompter;
    CTarnwellDlg dialog(prompter);
    dialog.show();
    if (!parser.positionalArguments().isEmpty())
        dialog.OpenLog(parser.positionalArguments().constFirst());
    return app.exec();
}
