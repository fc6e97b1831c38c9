#include "app/TarnwellApp.h"
#include "cli/PrintCommand.h"
#include "logstore/LogStore.h"

#include <QCommandLineParser>
#include <QCoreApplication>

int main(int argc, char* argv[])
{
    // Printing runs without a display: no GUI object is created for it.
    if (CPrintCommand::IsRequested(argc, argv)) {
        QCoreApplication app(argc, argv);
        return CPrintCommand(CLogStore::kMaxLines).Run(QCoreApplication::arguments());
    }
    if (CTarnwellApp::WantsTextOnly(argc, argv)) {
        QCoreApplication app(argc, argv);
        QCoreApplication::setApplicationVersion(QStringLiteral(TARNWELL_VERSION));
        QCommandLineParser parser;
        CTarnwellApp::DescribeOptions(parser);
        parser.process(app);  // prints and exits
    }
    CTarnwellApp app(argc, argv);
    return app.InitInstance();
}
