// SPDX-License-Identifier: MIT
#include "DialogFixture.h"
#include "res/DialogTemplate.h"

#include <QScrollBar>
#include <QTest>

using namespace DialogTemplate;

namespace {

// Each line is an entry of its own and row n reads "line n", so row numbers serve as entry numbers
// in the tests below.
constexpr int kLines = 40;
// Rows 5 and 35 are marked; "line 2" is in rows 2 and 20 to 29.
constexpr int kMarkedRows[] = {5, 35};
const QString kSearchText = QStringLiteral("line 2");

} // namespace

// The window's keys, each doing what its button or a click already does.
class TestDialogKeys : public QObject, private CDialogFixture
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void keysSelectAsClicksAndButtonsDo_data();
    void keysSelectAsClicksAndButtonsDo();
    void keysScrollTheColumns_data();
    void keysScrollTheColumns();
    void keysOfTheWindow();
    void tabFollowsTheVisualOrder();

private:
    // Valid only between init and cleanup, which destroys the dialog.
    CTarnwellDlg& Dlg() { return *m_pDlg; }
    CLogView& View() { return m_pDlg->m_wndLogView; }
    void Open(const QString& strPath);
};

void TestDialogKeys::init()
{
    // Qt Test calls this before each data row too, so no selection, mark or search text carries
    // over from one key to the next.
    QVERIFY(Start());
    // A widget has the keyboard focus only in an active window, and the tests both set the focus
    // and check it.
    QVERIFY(QTest::qWaitForWindowActive(m_pDlg.get()));
}

void TestDialogKeys::cleanup()
{
    // Set by a yes/no or open question that found no scripted answer. An error box does not set
    // it.
    QVERIFY(!m_pPrompter->m_bUnexpected);
    m_pDlg.reset();
}

void TestDialogKeys::Open(const QString& strPath)
{
    Dlg().OpenLog(strPath);
    // OpenLog may return while the load still runs, and the tests need the rows in place.
    QVERIFY(WaitLoaded(View()));
}

void TestDialogKeys::keysSelectAsClicksAndButtonsDo_data()
{
    QTest::addColumn<int>("nKey");
    QTest::addColumn<int>("nModifiers");
    QTest::addColumn<bool>("bInEdit");
    QTest::addColumn<int>("nFromRow");
    // The row selected afterwards: nRow + nPages pages.
    QTest::addColumn<int>("nRow");
    // The page depends on the window's size, known only at run time, so the data gives a number of
    // pages and the test multiplies it out.
    QTest::addColumn<int>("nPages");
    const int nShift = Qt::ShiftModifier;
    const int nCtrl = Qt::ControlModifier;
    QTest::newRow("down") << int(Qt::Key_Down) << 0 << false << 20 << 21 << 0;
    QTest::newRow("up") << int(Qt::Key_Up) << 0 << false << 20 << 19 << 0;
    QTest::newRow("down from the search edit") << int(Qt::Key_Down) << 0 << true << 20 << 21 << 0;
    QTest::newRow("down at the last row") << int(Qt::Key_Down) << 0 << false << 39 << 39 << 0;
    QTest::newRow("up at the first row") << int(Qt::Key_Up) << 0 << false << 0 << 0 << 0;
    QTest::newRow("page down") << int(Qt::Key_PageDown) << 0 << false << 10 << 10 << 1;
    QTest::newRow("page up") << int(Qt::Key_PageUp) << 0 << false << 30 << 30 << -1;
    QTest::newRow("ctrl+home: first row") << int(Qt::Key_Home) << nCtrl << false << 20 << 0 << 0;
    QTest::newRow("ctrl+end: last row") << int(Qt::Key_End) << nCtrl << false << 20 << 39 << 0;
    // Row 30 lies past the last occurrence, so the search wraps round to row 2, while searching
    // backwards finds row 29 next to it.
    QTest::newRow("f3: next occurrence") << int(Qt::Key_F3) << 0 << false << 30 << 2 << 0;
    QTest::newRow("shift+f3: previous occurrence") << int(Qt::Key_F3) << nShift << false << 30 << 29 << 0;
    // With one-line entries the next entry that matches is also the next occurrence, so these two
    // rows expect what F3 and Shift+F3 give.
    QTest::newRow("ctrl+f3: next entry") << int(Qt::Key_F3) << nCtrl << false << 30 << 2 << 0;
    QTest::newRow("ctrl+shift+f3: previous entry") << int(Qt::Key_F3) << nCtrl + nShift << false << 30 << 29 << 0;
    // Row 20 lies between the marks in rows 5 and 35, so neither direction has to wrap.
    QTest::newRow("f2: next mark") << int(Qt::Key_F2) << 0 << false << 20 << 35 << 0;
    QTest::newRow("shift+f2: previous mark") << int(Qt::Key_F2) << nShift << false << 20 << 5 << 0;
    QTest::newRow("enter in the edit: down") << int(Qt::Key_Return) << 0 << true << 30 << 2 << 0;
    QTest::newRow("shift+enter in the edit: up") << int(Qt::Key_Return) << nShift << true << 30 << 29 << 0;
}

void TestDialogKeys::keysSelectAsClicksAndButtonsDo()
{
    QFETCH(int, nKey);
    QFETCH(int, nModifiers);
    QFETCH(bool, bInEdit);
    QFETCH(int, nFromRow);
    QFETCH(int, nRow);
    QFETCH(int, nPages);
    Open(m_files.WriteLines(QStringLiteral("a.log"), kLines));
    CLogView& view = View();
    QTest::keyClicks(&Dlg().m_editSearch, kSearchText);
    for (int nMarked : kMarkedRows) {
        // Ctrl+M acts on the selected entry, so the selection is moved to each row to be marked,
        // then set to the starting row once the marks are made.
        view.m_nSelRow = nMarked;
        QTest::keyClick(&view, Qt::Key_M, Qt::ControlModifier);
    }
    QCOMPARE(view.m_nMarkCount, 2);
    view.m_nSelRow = nFromRow;
    // Puts the starting row two below the top where the log allows it. From row 0 this asks for
    // row -2.
    view.ScrollToRow(nFromRow - 2);

    QWidget* pTarget = bInEdit ? static_cast<QWidget*>(&Dlg().m_editSearch) : &view;
    pTarget->setFocus();
    QTest::keyClick(pTarget, Qt::Key(nKey), Qt::KeyboardModifiers(nModifiers));
    // Bounded to the log's rows: page down from row 10 with a page of 35 would be row 45, and row
    // 39 is expected.
    const int nExpected = qBound(0, nRow + nPages * view.Page(), kLines - 1);
    QCOMPARE(view.m_nSelRow, nExpected);
    // The selection must also be in sight, from the top row up to but not including the row a page
    // below it.
    QVERIFY(view.m_nTopRow <= nExpected && nExpected < view.m_nTopRow + view.Page());
    // Keys pressed in the edit must move the selection without changing the text typed there.
    QCOMPARE(Dlg().m_editSearch.text(), kSearchText);
}

void TestDialogKeys::keysScrollTheColumns_data()
{
    QTest::addColumn<int>("nKey");
    QTest::addColumn<int>("nFromCol");
    // -1: the last left column, where the longest line's end shows.
    QTest::addColumn<int>("nCol");
    QTest::newRow("right") << int(Qt::Key_Right) << 0 << 1;
    QTest::newRow("left") << int(Qt::Key_Left) << 5 << 4;
    QTest::newRow("left at the first column") << int(Qt::Key_Left) << 0 << 0;
    QTest::newRow("home") << int(Qt::Key_Home) << 50 << 0;
    QTest::newRow("end") << int(Qt::Key_End) << 0 << -1;
}

void TestDialogKeys::keysScrollTheColumns()
{
    QFETCH(int, nKey);
    QFETCH(int, nFromCol);
    QFETCH(int, nCol);
    // The time stamp with its space takes 20 columns and the fill 500, which makes the 520 used
    // below.
    Open(m_files.Write(QStringLiteral("wide.log"), "2021-03-14 10:00:00 " + QByteArray(500, 'w') + "\nshort\n"));
    CLogView& view = View();
    view.m_nLeftCol = nFromCol;
    view.setFocus();
    QTest::keyClick(&view, Qt::Key(nKey));
    // With 60 columns across this gives 461: columns 461 to 520 show, one more than the last
    // character in column 519.
    const int nLastLeft = 520 - view.HPage() + 1;
    QCOMPARE(view.m_nLeftCol, nCol == -1 ? nLastLeft : nCol);
    // The starting column was set behind the scroll bar's back, so this shows that the bar and the
    // view agree again after the key.
    QCOMPARE(view.horizontalScrollBar()->value(), view.m_nLeftCol);
    // Opening the log selected its last line, row 1, and scrolling sideways must leave that alone.
    QCOMPARE(view.m_nSelRow, 1);
}

void TestDialogKeys::keysOfTheWindow()
{
    Open(m_files.WriteLines(QStringLiteral("a.log"), kLines));
    CTarnwellDlg& dlg = Dlg();
    CLogView& view = View();
    QTest::keyClicks(&dlg.m_editSearch, kSearchText);
    view.setFocus();

    // A move clears the text selected, as a click on another row does.
    view.m_nSelRow = 10;
    view.m_sel.Select(0, 3);
    QTest::keyClick(&view, Qt::Key_Down);
    QCOMPARE(view.m_nSelRow, 11);
    // -1 stands for no text selected.
    QCOMPARE(view.m_sel.m_nSelStartCol, -1);

    // Ctrl+End is the last-entry button: following resumes.
    view.ScrollToRow(0);
    // Scrolling to the top has to end following first, or the check after Ctrl+End would prove
    // nothing.
    QVERIFY(!view.m_bFollow);
    QTest::keyClick(&view, Qt::Key_End, Qt::ControlModifier);
    QCOMPARE(view.m_nSelRow, kLines - 1);
    QVERIFY(view.m_bFollow);

    // Ctrl+M marks the selected entry, and again unmarks it.
    QTest::keyClick(&view, Qt::Key_M, Qt::ControlModifier);
    // Ctrl+End above left the last row selected, so entry 39 is the one marked.
    QVERIFY(view.Store().IsMarked(39));
    // The button is on only while there is a mark to remove, so it follows both presses.
    QVERIFY(dlg.m_btnMarkRemove.isEnabled());
    QTest::keyClick(&view, Qt::Key_M, Qt::ControlModifier);
    QVERIFY(!view.Store().IsMarked(39));
    QVERIFY(!dlg.m_btnMarkRemove.isEnabled());

    // Ctrl+F: the search edit, its text selected for typing over.
    QTest::keyClick(&view, Qt::Key_F, Qt::ControlModifier);
    QVERIFY(dlg.m_editSearch.hasFocus());
    QCOMPARE(dlg.m_editSearch.selectedText(), kSearchText);

    // Ctrl+O: the open command.
    m_pPrompter->m_openAnswers = {QString()};
    // Sent to the edit, which has the focus since Ctrl+F, so the shortcut must work from there
    // too.
    QTest::keyClick(&dlg.m_editSearch, Qt::Key_O, Qt::ControlModifier);
    QCOMPARE(m_pPrompter->m_asked.size(), 1);
    QCOMPARE(m_pPrompter->m_asked[0].strKind, QStringLiteral("open"));

    // A key whose button is off does nothing.
    dlg.m_editSearch.clear();
    dlg.UpdateSearchControls();
    // With the search text still there, F3 would go from row 30 to row 2, so staying shows that
    // the key did nothing.
    view.m_nSelRow = 30;
    QTest::keyClick(&view, Qt::Key_F3);
    QCOMPARE(view.m_nSelRow, 30);
}

// Row by row, left to right, as the controls are seen.
void TestDialogKeys::tabFollowsTheVisualOrder()
{
    QList<QWidget*> order;
    QWidget* pControl = &Dlg().m_btnLogOpen;
    // The focus chain is a ring, so the walk ends when it is back at the open button. Testing at
    // the end lets that button itself be counted.
    do {
        // The chain also holds widgets inside the controls and some that Tab passes by; only the
        // dialog's own children that take Tab count.
        if (pControl->parentWidget() == &Dlg() && (pControl->focusPolicy() & Qt::TabFocus))
            order.append(pControl);
        pControl = pControl->nextInFocusChain();
    } while (pControl != &Dlg().m_btnLogOpen);
    const QList<int> expected = {
        IDC_LOG_OPEN,      IDC_SEARCH,          IDC_POSITION_CHECK, IDC_POSITION,       IDC_FILTER_TEXT_VIEW,
        IDC_LOG_TOP,       IDC_SEARCH_UP,       IDC_SEARCH_PREVIOUS, IDC_SELECTED,      IDC_SEARCH_NEXT,
        IDC_SEARCH_DOWN,   IDC_LOG_BOTTOM,      IDC_SETTING_LOAD,   IDC_SETTING_SAVE,   IDC_FILTER_ADD_TEXT,
        IDC_FILTER_REMOVE, IDC_MARK_TOP,        IDC_MARK_UP,        IDC_BEGIN,          IDC_MARK_DOWN,
        IDC_MARK_BOTTOM,   IDC_BEGIN_REMOVE,    IDC_MARK_REMOVE,    IDC_LOG_VIEW,
    };
    // Compared first, so that the loop does not index past the end of a shorter order.
    QCOMPARE(order.size(), expected.size());
    for (int i = 0; i < expected.size(); ++i)
        QCOMPARE(order[i], Dlg().Control(expected[i]));
}

QTEST_MAIN(TestDialogKeys)
#include "tst_DialogKeys.moc"
