// SPDX-License-Identifier: MIT
#include "app/AboutDlg.h"

#include "app/DialogUnits.h"
#include "res/DialogTemplate.h"

#include <QIcon>
#include <QLabel>
#include <QPushButton>

// Builds a dialog of fixed size from the template, whose dialog units are converted to pixels with
// the dialog's own font, so that the layout grows with it. The child widgets have the dialog as
// parent, which deletes them.
CAboutDlg::CAboutDlg(QWidget* pParent)
    : QDialog(pParent)
{
    namespace T = DialogTemplate;
    const CDialogUnits units = CDialogUnits::FromFont(font());
    setWindowTitle(T::AboutCaption());
    setFixedSize(units.ToPixels(T::AboutSize()));

    auto* pIcon = new QLabel(this);
    const QRect rcIcon = units.ToPixels(T::AboutIconRect());
    pIcon->setGeometry(rcIcon);
    // The image is rendered at the screen's pixel ratio: at 2, a label 32 wide gets 64 pixels
    // across.
    pIcon->setPixmap(QIcon(QStringLiteral(":/images/tarnwell.svg")).pixmap(rcIcon.size(), devicePixelRatio()));

    // Plain text: no mnemonic, and the no-break space stays one.
    auto* pText = new QLabel(T::AboutText(), this);
    pText->setTextFormat(Qt::PlainText);
    pText->setGeometry(units.ToPixels(T::AboutTextRect()));

    auto* pOk = new QPushButton(QStringLiteral("OK"), this);
    pOk->setGeometry(units.ToPixels(T::AboutOkRect()));
    pOk->setDefault(true);
    connect(pOk, &QPushButton::clicked, this, &QDialog::accept);
}
