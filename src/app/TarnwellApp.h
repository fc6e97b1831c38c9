#pragma once

#include <QApplication>

// The program: runs the main dialog until it is closed.
class CTarnwellApp : public QApplication
{
    Q_OBJECT

public:
    CTarnwellApp(int& argc, char** argv);

    // Shows the dialog, opens the file named on the command line if any,
    // and returns once the dialog has closed.
    int InitInstance();
};
