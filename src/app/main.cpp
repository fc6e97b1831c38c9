#include "app/TarnwellApp.h"

int main(int argc, char* argv[])
{
    CTarnwellApp app(argc, argv);
    return app.InitInstance();
}
