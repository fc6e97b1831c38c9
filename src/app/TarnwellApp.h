// SPDX-License-Identifier: MIT
#pragma once

#include <QApplication>
#include <QTranslator>

class QCommandLineParser;

// The program: runs the main dialog until it is closed.
class CTarnwellApp : public QApplication
{
    Q_OBJECT

public:
    CTarnwellApp(int& argc, char** argv);

    // Shows the dialog, opens the file named in arguments (the command
    // line, program name first) if any, or standard input when it is a
    // pipe, and returns once the dialog has closed.
    int InitInstance(const QStringList& arguments);

    // The window's command line, for its help text too.
    static void DescribeOptions(QCommandLineParser& parser);
    // Whether the command line only asks for help or the version, which
    // need no display.
    static bool WantsTextOnly(int argc, char** argv);

private:
    static bool IsStandardInputPiped();
    // Qt's own dialogs and menus (file dialog, question buttons, an edit's
    // context menu) in French too, when Qt's translations are installed.
    void LoadQtTranslations();

    QTranslator m_qtTranslator;
};
