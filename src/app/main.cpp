#include "app/TarnwellApp.h"
#include "cli/PrintCommand.h"

#include <QCoreApplication>

int main(int argc, char* argv[])
{
    // Printing runs without a display: no GUI object is created for it.
    if (CPrintCommand::IsRequested(argc, argv)) {
        QCoreApplication app(argc, argv);
        return CPrintCommand().Run();
    }
    CTarnwellApp app(argc, argv);
    return app.InitInstance();
}
