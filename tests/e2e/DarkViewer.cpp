// SPDX-License-Identifier: MIT
// The viewer as it shows under a dark desktop theme, for looking at its
// colours under Xvfb, where no theme is installed: Fusion with a dark
// palette, then the program as tarnwell runs it. Not installed.
#include "app/TarnwellApp.h"

#include <QPalette>
#include <QStyleFactory>

int main(int argc, char* argv[])
{
    CTarnwellApp app(argc, argv);
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QPalette dark(QColor(53, 53, 53));
    dark.setColor(QPalette::Base, QColor(35, 35, 35));
    dark.setColor(QPalette::Highlight, QColor(42, 130, 218));
    QApplication::setPalette(dark);
    return app.InitInstance(QCoreApplication::arguments());
}
