// SPDX-License-Identifier: MIT
#include "ScriptedPrompter.h"
#include "app/DialogUnits.h"
#include "app/TarnwellApp.h"
#include "app/TarnwellDlg.h"
#include "res/DialogTemplate.h"

#include <QFileDialog>
#include <QLabel>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

// The program's own set-up, as main makes it: Qt's texts in French, and a
// window that fits the screen it opens on (here 1600 x 1000 pixels at
// QT_SCALE_FACTOR=2, so 800 x 500 for the window).
class TestTarnwellApp : public QObject
{
    Q_OBJECT

private slots:
    void qtTextsInFrench_data();
    void qtTextsInFrench();
    void windowFitsASmallScreen();
};

void TestTarnwellApp::qtTextsInFrench_data()
{
    QTest::addColumn<QString>("where");
    QTest::addColumn<QString>("text");
    // The ampersand marks the access key and is part of the text that button->text() returns, so
    // it has to be in the expected string.
    QTest::newRow("question's yes button") << "yes" << "&Oui";
    QTest::newRow("question's no button") << "no" << "&Non";
    QTest::newRow("open dialog's folder label") << "look in" << "Voir dans :";
    QTest::newRow("open dialog's cancel button") << "cancel" << "Annuler";
    QTest::newRow("edit's context menu") << "edit menu" << "Tout sélectionner";
}

void TestTarnwellApp::qtTextsInFrench()
{
    QFETCH(QString, where);
    QFETCH(QString, text);
    const QString strQm = QLibraryInfo::path(QLibraryInfo::TranslationsPath) + QStringLiteral("/qtbase_fr.qm");
    // Without the translation file Qt would show English texts, which says nothing about the
    // program, so the row is skipped rather than failed.
    if (!QFile::exists(strQm))
        QSKIP("Qt's French translations are not installed (qt6-translations-l10n)");

    // Stays empty when the search below finds no matching button or action, so the final
    // comparison reports the failure.
    QString strShown;
    if (where == u"yes" || where == u"no") {
        QMessageBox box(QMessageBox::Critical, QString(), QString(), QMessageBox::Yes | QMessageBox::No);
        strShown = box.button(where == u"yes" ? QMessageBox::Yes : QMessageBox::No)->text();
    } else if (where == u"look in" || where == u"cancel") {
        QFileDialog dialog;
        // The platform's own dialog has no Qt child widgets to look into; Qt's widget dialog does.
        // The option has to be set before the children are searched.
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        if (where == u"look in") {
            const QLabel* pLabel = dialog.findChild<QLabel*>(QStringLiteral("lookInLabel"));
            QVERIFY(pLabel);
            strShown = pLabel->text();
        } else {
            for (const QPushButton* pButton : dialog.findChildren<QPushButton*>())
                if (pButton->text() == text)
                    strShown = pButton->text();
        }
    } else {
        QLineEdit edit(QStringLiteral("abc"));
        const std::unique_ptr<QMenu> pMenu(edit.createStandardContextMenu());
        // Compared by its start, as the text of a menu action can carry its shortcut after the
        // label.
        for (const QAction* pAction : pMenu->actions())
            if (pAction->text().startsWith(text))
                strShown = text;
    }
    QCOMPARE(strShown, text);
}

void TestTarnwellApp::windowFitsASmallScreen()
{
    CScriptedPrompter prompter;
    CTarnwellDlg dlg(prompter);
    const QSize sizeFirst = CDialogUnits::FromFont(dlg.font()).ToPixels(DialogTemplate::MainSize());
    const QSize sizeFree = dlg.screen()->availableGeometry().size();
    // Checks the set-up made in main: without this screen size the comparisons below would prove
    // nothing.
    QCOMPARE(sizeFree, QSize(800, 500));
    // The template has to be wider than the screen, or the window would fit without being
    // narrowed.
    QVERIFY(sizeFirst.width() > sizeFree.width());
    // It opens within the screen.
    QCOMPARE(dlg.size(), sizeFirst.boundedTo(sizeFree).expandedTo(dlg.minimumSize()));
    QCOMPARE(dlg.minimumSize(), sizeFirst.boundedTo(sizeFree));
    // Narrowed to the screen, the view keeps its margin to the right edge.
    const int nViewMargin = sizeFirst.width() - dlg.m_wndLogView.width();
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    dlg.resize(sizeFree);
    // A resize of a shown window may take effect later, so the size is awaited before the view's
    // width is read.
    QTRY_COMPARE(dlg.size(), sizeFree);
    QCOMPARE(dlg.m_wndLogView.width(), sizeFree.width() - nViewMargin);
    QVERIFY(!prompter.m_bUnexpected);
}

int main(int argc, char** argv)
{
    // Declared before the application, so the folder and its screen description outlive it.
    QTemporaryDir dir;
    const QString strConfig = dir.filePath(QStringLiteral("screen.json"));
    QFile config(strConfig);
    if (!config.open(QIODevice::WriteOnly)
        || config.write(R"({"screens": [{"name": "small", "width": 1600, "height": 1000}]})") < 0)
        return 1;
    // Closing flushes the text to disk, where the platform plugin reads it when the application is
    // constructed.
    config.close();
    // Both variables are read while the application object starts up, so they have to be set
    // before app is constructed.
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + QFile::encodeName(strConfig));
    qputenv("QT_SCALE_FACTOR", "2");
    CTarnwellApp app(argc, argv);
    TestTarnwellApp test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_TarnwellApp.moc"
