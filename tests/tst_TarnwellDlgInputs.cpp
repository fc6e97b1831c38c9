// SPDX-License-Identifier: MIT
#include "DialogFixture.h"

#include <QTest>

namespace {

// The edits' background is compared with this value exactly and without tolerance, so it must
// match, channel for channel, the colour the dialog paints while the filter is held on show.
const QColor kFilterGreen(134, 214, 150);

// Types the text into the widget, '\b' standing for backspace.
void Type(QWidget* pWidget, const QString& strKeys)
{
    // The key code comes from the upper-case character because Qt's letter keys use those values:
    // 'a' is sent as Qt::Key_A with the text "a". Backspace needs its own branch, since the code
    // of '\b' is not Qt::Key_Backspace.
    for (QChar c : strKeys) {
        if (c == u'\b')
            QTest::keyClick(pWidget, Qt::Key_Backspace);
        else
            QTest::sendKeyEvent(QTest::Click, pWidget, Qt::Key(c.toUpper().unicode()), QString(c), Qt::NoModifier);
    }
}

// The colour the edit paints beside its centred text.
QColor BackgroundOf(QLineEdit& edit)
{
    // The widget is rendered afresh at each call, so the result shows its present state. The
    // sampled point lies near the left edge at mid height, and the text must be short enough to
    // stay clear of it.
    return edit.grab().toImage().pixelColor(5, edit.height() / 2);
}

} // namespace

// Drives the dialog's search and position edits, their buttons and the filter display with
// simulated keys and mouse events, then checks the widgets and the log view's state. Qt Test runs
// init() before and cleanup() after each test function and each data row, so rows share no dialog
// state, only the log file written once by initTestCase(). A function ending in _data supplies the
// rows for its namesake.
class TestTarnwellDlgInputs : public QObject, private CDialogFixture
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void positionEditTakesFourDigits_data();
    void positionEditTakesFourDigits();
    void positionEditRefusesOverSelection();
    void searchButtonsFollowTheBlankRule_data();
    void searchButtonsFollowTheBlankRule();
    void characterResetsTheSearch_data();
    void characterResetsTheSearch();
    void enterReleaseSearchesForward_data();
    void enterReleaseSearchesForward();
    void filterButtonShowsTheFilterWhileHeld();
    void filterButtonReleasedElsewhereRestores();
    void filterWithoutPositionLeavesThePosition();
    void selectedTextBecomesTheSearchText();

private:
    CTarnwellDlg& Dlg() { return *m_pDlg; }
    void ApplyFilter(const QString& strText, const QString& strPosition);
};

void TestTarnwellDlgInputs::initTestCase()
{
    m_files.WriteLines(QStringLiteral("a.log"), 40);
}

void TestTarnwellDlgInputs::init()
{
    // The order matters: the dialog must exist before a log is opened, and the line count is read
    // only after the wait for loading.
    QVERIFY(Start());
    m_pDlg->OpenLog(m_files.Path(QStringLiteral("a.log")));
    WaitLoaded(m_pDlg->m_wndLogView);
    QCOMPARE(m_pDlg->m_wndLogView.Store().LineCount(), 40);
}

void TestTarnwellDlgInputs::cleanup()
{
    // No test here expects a question to the user, so a single recorded one fails the test that
    // caused it.
    QVERIFY(m_pPrompter->m_asked.isEmpty());
    m_pDlg.reset();
}

void TestTarnwellDlgInputs::positionEditTakesFourDigits_data()
{
    QTest::addColumn<QString>("strKeys");
    QTest::addColumn<QString>("strText");
    QTest::newRow("five digits") << "12345" << "1234";
    QTest::newRow("letters, minus, space") << "a- Zé" << "";
    QTest::newRow("mixed") << "1a2-3 4" << "1234";
    // Deleting makes room again: "1234" becomes "123", and the 5 is then accepted as the fourth
    // digit.
    QTest::newRow("backspace then digit") << "1234\b5" << "1235";
    QTest::newRow("backspace on empty") << "\b\b7" << "7";
    QTest::newRow("zero") << "0" << "0";
}

void TestTarnwellDlgInputs::positionEditTakesFourDigits()
{
    QFETCH(QString, strKeys);
    QFETCH(QString, strText);
    // Enabled directly rather than through the check box, so that only the edit's own handling of
    // keys is tested.
    Dlg().m_editPosition.setEnabled(true);
    Type(&Dlg().m_editPosition, strKeys);
    QCOMPARE(Dlg().m_editPosition.text(), strText);
}

void TestTarnwellDlgInputs::positionEditRefusesOverSelection()
{
    CEditPosition& edit = Dlg().m_editPosition;
    edit.setEnabled(true);
    Type(&edit, QStringLiteral("1234"));
    edit.selectAll();
    // The limit looks at the text's present length, not at what the key would replace: with four
    // digits in place, a fifth is refused even when all four are selected. Backspace is still let
    // through and removes the whole selection.
    Type(&edit, QStringLiteral("5"));
    QCOMPARE(edit.text(), QStringLiteral("1234"));
    Type(&edit, QStringLiteral("\b"));
    QCOMPARE(edit.text(), QString());
}

void TestTarnwellDlgInputs::searchButtonsFollowTheBlankRule_data()
{
    QTest::addColumn<QString>("strKeys");
    QTest::addColumn<bool>("bEnabled");
    QTest::newRow("three spaces") << "   " << false;
    QTest::newRow("spaces and a letter") << "   a" << true;
    // Removing the letter leaves three spaces, which count as blank although the edit is not
    // empty.
    QTest::newRow("letter deleted again") << "   a\b" << false;
    QTest::newRow("trailing spaces kept") << "a  " << true;
    QTest::newRow("everything deleted") << "ab\b\b" << false;
}

void TestTarnwellDlgInputs::searchButtonsFollowTheBlankRule()
{
    QFETCH(QString, strKeys);
    QFETCH(bool, bEnabled);
    Type(&Dlg().m_editSearch, strKeys);
    QCOMPARE(Dlg().m_editSearch.HasText(), bEnabled);
    // These five must agree with HasText() after the last key, so the state has to follow
    // deletions as well as insertions.
    for (QWidget* pButton : {&Dlg().m_btnSearchUp, &Dlg().m_btnSearchDown, &Dlg().m_btnSearchPrevious,
                             &Dlg().m_btnSearchNext, &Dlg().m_btnFilterAddText})
        QCOMPARE(pButton->isEnabled(), bEnabled);
}

void TestTarnwellDlgInputs::characterResetsTheSearch_data()
{
    QTest::addColumn<int>("nKey");
    QTest::addColumn<bool>("bResets");
    QTest::newRow("letter") << int(Qt::Key_X) << true;
    QTest::newRow("space") << int(Qt::Key_Space) << true;
    // Backspace counts as a typed character and resets the search, whereas Left and Delete do not.
    QTest::newRow("backspace") << int(Qt::Key_Backspace) << true;
    QTest::newRow("left arrow") << int(Qt::Key_Left) << false;
    QTest::newRow("delete") << int(Qt::Key_Delete) << false;
}

void TestTarnwellDlgInputs::characterResetsTheSearch()
{
    QFETCH(int, nKey);
    QFETCH(bool, bResets);
    CLogView& view = Dlg().m_wndLogView;
    Dlg().m_editSearch.setText(QStringLiteral("line"));
    // A selection and a search hit are planted by hand so that a reset is visible. A reset sets
    // the columns and the found entry to -1 and drops both flags, but the selected row stays at 5
    // in either case.
    view.m_nSelRow = 5;
    view.m_sel.Select(20, 23);
    view.m_search.m_nFoundEntry = 5;
    QTest::keyClick(&Dlg().m_editSearch, Qt::Key(nKey));
    QCOMPARE(view.m_nSelRow, 5);
    QCOMPARE(view.m_sel.m_nSelStartCol, bResets ? -1 : 20);
    QCOMPARE(view.m_sel.m_nSelEndCol, bResets ? -1 : 23);
    QCOMPARE(view.m_sel.m_bSelDone, !bResets);
    QCOMPARE(view.m_sel.m_bHasSel, !bResets);
    QCOMPARE(view.m_search.m_nFoundEntry, bResets ? -1 : 5);
}

void TestTarnwellDlgInputs::enterReleaseSearchesForward_data()
{
    QTest::addColumn<QString>("strText");
    QTest::addColumn<int>("nSelRow");
    QTest::newRow("blank") << "   " << 0;
    QTest::newRow("empty") << "" << 0;
    QTest::newRow("text") << "line 3" << 3;
}

void TestTarnwellDlgInputs::enterReleaseSearchesForward()
{
    QFETCH(QString, strText);
    QFETCH(int, nSelRow);
    CLogView& view = Dlg().m_wndLogView;
    Type(&Dlg().m_editSearch, strText);
    // Set after typing, so that the forward search begins at a known row whatever the typing did.
    view.m_nSelRow = 0;
    QTest::keyPress(&Dlg().m_editSearch, Qt::Key_Return);
    // The press alone must not move the selection; the search belongs to the release.
    QCOMPARE(view.m_nSelRow, 0);
    QTest::keyRelease(&Dlg().m_editSearch, Qt::Key_Return);
    QCOMPARE(view.m_nSelRow, nSelRow);
    QCOMPARE(Dlg().m_editSearch.text(), strText);
}

void TestTarnwellDlgInputs::ApplyFilter(const QString& strText, const QString& strPosition)
{
    // The box is checked before any digit is typed, because it is what enables the position edit.
    // An empty position leaves the box alone, which gives a filter without a position.
    if (!strPosition.isEmpty())
        Dlg().m_chkPosition.click();
    Type(&Dlg().m_editSearch, strText);
    Type(&Dlg().m_editPosition, strPosition);
    Dlg().m_btnFilterAddText.click();
    QCOMPARE(Dlg().m_strFilterText, strText);
}

void TestTarnwellDlgInputs::filterButtonShowsTheFilterWhileHeld()
{
    CTarnwellDlg& dlg = Dlg();
    ApplyFilter(QStringLiteral("abc"), QStringLiteral("5"));
    // The user's position counts from 1 and the stored one from 0, so "5" becomes 4. A filter
    // without a position holds -1.
    QCOMPARE(dlg.m_nFilterPos, 4);
    dlg.m_chkPosition.click();  // unchecking empties the position
    dlg.m_editSearch.selectAll();
    // The inputs now differ from the applied filter, so the checks can tell the filter's values
    // from the typed ones.
    Type(&dlg.m_editSearch, QStringLiteral("xyz"));
    QCOMPARE(dlg.m_editPosition.text(), QString());
    QVERIFY(!dlg.m_editPosition.isEnabled());
    const QColor normal = BackgroundOf(dlg.m_editSearch);
    QCOMPARE(BackgroundOf(dlg.m_editPosition), normal);  // disabled, yet not greyed

    QTest::mousePress(&dlg.m_btnFilterTextView, Qt::LeftButton);
    QCOMPARE(dlg.m_editSearch.text(), QStringLiteral("abc"));
    QCOMPARE(dlg.m_editPosition.text(), QStringLiteral("5"));
    // The position edit is enabled for the length of the hold although its box is unchecked; the
    // release must bring back the disabled state.
    QVERIFY(dlg.m_editPosition.isEnabled());
    QCOMPARE(BackgroundOf(dlg.m_editSearch), kFilterGreen);
    QCOMPARE(BackgroundOf(dlg.m_editPosition), kFilterGreen);
    QVERIFY(dlg.m_btnSearchNext.isEnabled());

    // The button holds the mouse: the release counts wherever it happens.
    QTest::mouseRelease(&dlg.m_btnFilterTextView, Qt::LeftButton, Qt::NoModifier, QPoint(-40, 200));
    QCOMPARE(dlg.m_editSearch.text(), QStringLiteral("xyz"));
    QCOMPARE(dlg.m_editPosition.text(), QString());
    QVERIFY(!dlg.m_editPosition.isEnabled());
    QCOMPARE(BackgroundOf(dlg.m_editSearch), normal);
    QCOMPARE(BackgroundOf(dlg.m_editPosition), normal);
    // Showing and restoring touch only the inputs; the applied filter stays as it was.
    QCOMPARE(dlg.m_strFilterText, QStringLiteral("abc"));
}

// Through the window, as the pointer really moves: the held button keeps
// the filter shown off its area, and the release outside still restores.
void TestTarnwellDlgInputs::filterButtonReleasedElsewhereRestores()
{
    CTarnwellDlg& dlg = Dlg();
    ApplyFilter(QStringLiteral("abc"), QStringLiteral("5"));
    dlg.m_editSearch.selectAll();
    Type(&dlg.m_editSearch, QStringLiteral("xyz"));
    dlg.m_editPosition.selectAll();
    Type(&dlg.m_editPosition, QStringLiteral("12"));
    const QColor normal = dlg.m_crEditBack;
    QCOMPARE(normal, dlg.m_crEditNormal);
    QWindow* pWindow = dlg.windowHandle();
    // Both points are in the parent's coordinates and are passed to the window as they are, so the
    // button and the view must be direct children of the dialog.
    const QPoint ptButton = dlg.m_btnFilterTextView.geometry().center();
    const QPoint ptOutside = dlg.m_wndLogView.geometry().center();
    QVERIFY(!dlg.m_btnFilterTextView.geometry().contains(ptOutside));

    QTest::mousePress(pWindow, Qt::LeftButton, Qt::NoModifier, ptButton);
    QVERIFY(dlg.m_btnFilterTextView.isDown());
    QTest::mouseMove(pWindow, ptOutside);
    // Qt clears isDown() once the pointer leaves the button, yet the filter must stay on show. The
    // display therefore cannot depend on isDown().
    QVERIFY(!dlg.m_btnFilterTextView.isDown());
    QCOMPARE(dlg.m_editSearch.text(), QStringLiteral("abc"));
    QCOMPARE(dlg.m_editPosition.text(), QStringLiteral("5"));
    QCOMPARE(BackgroundOf(dlg.m_editSearch), kFilterGreen);

    QTest::mouseRelease(pWindow, Qt::LeftButton, Qt::NoModifier, ptOutside);
    QCOMPARE(dlg.m_editSearch.text(), QStringLiteral("xyz"));
    QCOMPARE(dlg.m_editPosition.text(), QStringLiteral("12"));
    // The box was left checked this time, so restoring must leave the edit enabled with "12".
    QVERIFY(dlg.m_editPosition.isEnabled());
    QCOMPARE(dlg.m_crEditBack, normal);
    QCOMPARE(BackgroundOf(dlg.m_editSearch), normal);
    QCOMPARE(BackgroundOf(dlg.m_editPosition), normal);
    QCOMPARE(dlg.m_strFilterText, QStringLiteral("abc"));
}

void TestTarnwellDlgInputs::filterWithoutPositionLeavesThePosition()
{
    CTarnwellDlg& dlg = Dlg();
    ApplyFilter(QStringLiteral("abc"), QString());
    QCOMPARE(dlg.m_nFilterPos, -1);
    dlg.m_chkPosition.click();
    Type(&dlg.m_editPosition, QStringLiteral("7"));
    QTest::mousePress(&dlg.m_btnFilterTextView, Qt::LeftButton);
    // The filter holds no position, so the hold has nothing to put in place of the typed "7" and
    // must neither clear nor disable it.
    QCOMPARE(dlg.m_editPosition.text(), QStringLiteral("7"));
    QVERIFY(dlg.m_editPosition.isEnabled());
    QTest::mouseRelease(&dlg.m_btnFilterTextView, Qt::LeftButton);
    QCOMPARE(dlg.m_editPosition.text(), QStringLiteral("7"));
    QVERIFY(dlg.m_editPosition.isEnabled());
    QCOMPARE(dlg.m_editSearch.text(), QStringLiteral("abc"));
}

// The view writes a selected text and its column into the inputs.
void TestTarnwellDlgInputs::selectedTextBecomesTheSearchText()
{
    CTarnwellDlg& dlg = Dlg();
    // The box comes first, and the controls are updated for the new text before the position is
    // written. The position must then stand unchanged in an enabled edit.
    dlg.m_chkPosition.click();
    dlg.SetSearchText(QStringLiteral("line 7"));
    QVERIFY(dlg.UpdateSearchControls());
    dlg.SetPositionText(QStringLiteral("21"));
    QVERIFY(dlg.IsPositionChecked());
    QVERIFY(dlg.m_btnSearchNext.isEnabled());
    QVERIFY(dlg.m_editPosition.isEnabled());
    QCOMPARE(dlg.SearchText(), QStringLiteral("line 7"));
    QCOMPARE(dlg.m_editPosition.text(), QStringLiteral("21"));
}

QTEST_MAIN(TestTarnwellDlgInputs)
#include "tst_TarnwellDlgInputs.moc"
