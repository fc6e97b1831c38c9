// SPDX-License-Identifier: MIT
#include "DialogFixture.h"

#include <QInputMethodEvent>
#include <QTest>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <thread>

// The user's input while a scan holds the store: a scan is held open, each
// row's input is sent meanwhile, and what the window did with it is
// recorded, during the scan and after it.
class TestScanInput : public QObject, private CDialogFixture
{
    Q_OBJECT

private slots:
    // Qt Test calls init before every row and cleanup after it, so no row sees the text, scroll
    // position or held keys of another.
    void init();
    void cleanup();

    void inputDuringAScan_data();
    void inputDuringAScan();
    void aNestedRunIsRefused();

private:
    // One step of input, as the table names it.
    void Send(const QString& strStep);
    // Runs a scan held open until the steps were sent; false when cancelled.
    bool RunWhileSending(CScanRunner& runner, const QStringList& steps);
    void Record(const QString& strWhat) { m_record.append(m_strPhase + ": " + strWhat); }

    // What happened, in order: signals as they arrive, then the differences in state that
    // inputDuringAScan finds at the end. A row passes only if the whole list matches, so an extra
    // signal fails it as surely as a missing one.
    QStringList m_record;
    // Put before each recorded signal. It tells input handled while the scan ran from input put
    // off until it ended.
    QString m_strPhase;
};

void TestScanInput::init()
{
    QVERIFY(Start());
    CTarnwellDlg& dlg = *m_pDlg;
    dlg.OpenLog(m_files.WriteLines(QStringLiteral("a.log"), 40));
    QVERIFY(WaitLoaded(dlg.m_wndLogView));
    QTest::keyClicks(&dlg.m_editSearch, QStringLiteral("line"));
    // Away from the top, so that a wheel step up or a click on the top button would change the top
    // row if it got through.
    dlg.m_wndLogView.ScrollToRow(10);
    // The filter's eye is off without a filter: it takes a press when on.
    dlg.m_btnFilterTextView.setEnabled(true);
    m_record.clear();
    // Connected only now, so the typing of "line" above is not recorded.
    connect(&dlg.m_editSearch, &QLineEdit::textChanged, this, [this](const QString& s) { Record("text " + s); });
    connect(&dlg.m_editSearch, &CEditLog::searchReset, this, [this] { Record("search reset"); });
    connect(&dlg.m_editSearch, &CEditLog::keyReleased, this,
            [this](bool bEnter) { Record(bEnter ? "enter released" : "key released"); });
    connect(&dlg.m_btnFilterTextView, &CFilterButton::filterShown, this, [this] { Record("filter shown"); });
    connect(&dlg.m_btnFilterTextView, &CFilterButton::filterHidden, this, [this] { Record("filter hidden"); });
    connect(&dlg.m_btnLogTop, &QToolButton::clicked, this, [this] { Record("top clicked"); });
}

void TestScanInput::cleanup()
{
    // The connections made in init go with the dialog's widgets; the next row connects to new ones
    // and records each signal once.
    m_pDlg.reset();
}

// The events are delivered before this returns, unless the window puts them off. An unknown step
// fails the test but returns only from here, so the caller goes on with its next step.
void TestScanInput::Send(const QString& strStep)
{
    CTarnwellDlg& dlg = *m_pDlg;
    QWidget* pViewport = dlg.m_wndLogView.viewport();
    const QPoint ptText(dlg.m_wndLogView.m_gutter.m_nxText + 20, 5);
    const QPoint ptEye = dlg.m_btnFilterTextView.rect().center();
    if (strStep == u"type x") {
        QTest::keyClick(&dlg.m_editSearch, Qt::Key_X, Qt::NoModifier);
    } else if (strStep == u"press enter") {
        QTest::keyPress(&dlg.m_editSearch, Qt::Key_Return);
    } else if (strStep == u"release enter") {
        QTest::keyRelease(&dlg.m_editSearch, Qt::Key_Return);
    } else if (strStep == u"repeat enter") {
        // A held key arrives as presses and releases that are both marked as auto-repeat. QTest's
        // key functions do not set that mark, so the events are built by hand.
        for (QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
            QKeyEvent repeat(type, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"), true);
            QApplication::sendEvent(&dlg.m_editSearch, &repeat);
        }
    } else if (strStep == u"compose e acute") {
        // A dead key gives no text of its own; the composed letter then comes as an input method
        // event, not as a key. Stopping keys alone would let the é into the edit.
        QTest::sendKeyEvent(QTest::Click, &dlg.m_editSearch, Qt::Key_Dead_Acute, QString(), Qt::NoModifier);
        QInputMethodEvent compose;
        compose.setCommitString(QStringLiteral("é"));
        QApplication::sendEvent(&dlg.m_editSearch, &compose);
    } else if (strStep == u"press eye") {
        QTest::mousePress(&dlg.m_btnFilterTextView, Qt::LeftButton, Qt::NoModifier, ptEye);
    } else if (strStep == u"release eye") {
        QTest::mouseRelease(&dlg.m_btnFilterTextView, Qt::LeftButton, Qt::NoModifier, ptEye);
    } else if (strStep == u"click top") {
        QTest::mouseClick(&dlg.m_btnLogTop, Qt::LeftButton);
    } else if (strStep == u"wheel") {
        // An angle of 120 is one notch of a common wheel, turned away from the user, which scrolls
        // up.
        QWheelEvent wheel(ptText, dlg.m_wndLogView.mapToGlobal(ptText), {}, QPoint(0, 120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(pViewport, &wheel);
    } else if (strStep == u"drag in view") {
        QTest::mousePress(pViewport, Qt::LeftButton, Qt::NoModifier, ptText);
        QTest::mouseMove(pViewport, ptText + QPoint(60, 0));
        QTest::mouseRelease(pViewport, Qt::LeftButton, Qt::NoModifier, ptText + QPoint(60, 0));
    } else if (strStep == u"hover") {
        QTest::mouseMove(pViewport, ptText + QPoint(0, 3 * dlg.m_wndLogView.m_nLineHeight));
    } else if (strStep == u"press f1") {
        QTest::keyClick(&dlg.m_wndLogView, Qt::Key_F1);
    } else if (strStep == u"press escape") {
        QTest::keyClick(&dlg.m_wndLogView, Qt::Key_Escape);
    } else if (strStep == u"resize") {
        dlg.resize(dlg.size() + QSize(0, 40));
    } else {
        QFAIL(qPrintable("unknown step " + strStep));
    }
}

bool TestScanInput::RunWhileSending(CScanRunner& runner, const QStringList& steps)
{
    std::atomic_bool bSent = false;
    // The timer fires only once Run turns this thread's event loop, so the steps are sent while
    // the scan is running. The lambda refers to locals of this function and so must run before Run
    // returns.
    QTimer::singleShot(0, this, [&] {
        for (const QString& strStep : steps)
            Send(strStep);
        // Set after the last step, so the scan cannot end between two of them. It is atomic
        // because the scan's work waits for it on another thread.
        bSent = true;
    });
    return runner.Run([&](SWorkProgress& progress) {
        while (!bSent && !progress.bCancel)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    });
}

void TestScanInput::inputDuringAScan_data()
{
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<QStringList>("during");
    QTest::addColumn<QStringList>("after");
    QTest::addColumn<QStringList>("expected");
    const QStringList none;
    QTest::newRow("key typed") << none << QStringList{"type x"} << none << none;
    QTest::newRow("enter pressed and released") << none << QStringList{"press enter", "release enter"} << none << none;
    // A release whose press was swallowed by the scan must do nothing, even when it comes after
    // the scan.
    QTest::newRow("enter pressed, released after the scan")
        << none << QStringList{"press enter"} << QStringList{"release enter"} << none;
    // The press came before the scan, so its release still counts, but only afterwards. The two
    // repeats add nothing: one release is recorded, not three.
    QTest::newRow("enter held across the scan")
        << QStringList{"press enter"} << QStringList{"repeat enter", "repeat enter", "release enter"} << none
        << QStringList{"after: enter released", "scrolled"};
    // The press lost in the scan must not make the edit ignore the next full press and release.
    QTest::newRow("enter pressed again after a lost release")
        << none << QStringList{"press enter"} << QStringList{"press enter", "release enter"}
        << QStringList{"after: enter released", "scrolled"};
    QTest::newRow("dead key composition") << none << QStringList{"compose e acute"} << none << none;
    QTest::newRow("filter eye clicked") << none << QStringList{"press eye", "release eye"} << none << none;
    // The press changed the search text before the scan. The release put off until after it brings
    // "line" back, hence the text signal ahead of the hidden one.
    QTest::newRow("filter eye held across the scan")
        << QStringList{"press eye"} << QStringList{"release eye"} << none
        << QStringList{"after: text line", "after: filter hidden"};
    QTest::newRow("button clicked") << none << QStringList{"click top"} << none << none;
    QTest::newRow("wheel") << none << QStringList{"wheel"} << none << none;
    QTest::newRow("drag over the text") << none << QStringList{"drag in view"} << none << none;
    QTest::newRow("shortcut") << none << QStringList{"press f1"} << none << none;
    // Escape is the one input here that reaches the scan: it makes Run return false.
    QTest::newRow("escape") << none << QStringList{"press escape"} << none << QStringList{"cancelled"};
    // Pointer moves and resizes are not dropped. They are compared once all is over, so these rows
    // do not say when they took effect.
    QTest::newRow("pointer moved") << none << QStringList{"hover"} << none << QStringList{"pointer moved"};
    QTest::newRow("window resized") << none << QStringList{"resize"} << none << QStringList{"view resized"};
}

void TestScanInput::inputDuringAScan()
{
    QFETCH(QStringList, before);
    QFETCH(QStringList, during);
    QFETCH(QStringList, after);
    QFETCH(QStringList, expected);
    CTarnwellDlg& dlg = *m_pDlg;
    CLogView& view = dlg.m_wndLogView;
    for (const QString& strStep : before)
        Send(strStep);
    // Taken after the first steps, so that only what the scan and the later steps change counts as
    // a difference.
    const int nTopRow = view.m_nTopRow;
    const QPoint ptMouse = view.m_ptMouse;
    const QSize viewSize = view.size();
    const qsizetype nAsked = m_pPrompter->m_asked.size();

    // Drops what the first steps recorded, such as the signals of pressing the eye.
    m_record.clear();
    m_strPhase = QStringLiteral("during");
    CScanRunner runner(dlg);
    const bool bDone = RunWhileSending(runner, during);
    // What was put off comes now.
    m_strPhase = QStringLiteral("after");
    // Turns the event loop so that input put off is handled before the next steps are sent;
    // otherwise a new press could overtake an old release.
    QTest::qWait(20);
    for (const QString& strStep : after)
        Send(strStep);
    QTest::qWait(20);

    if (!bDone)
        m_record.append("cancelled");
    if (view.m_ptMouse != ptMouse)
        m_record.append("pointer moved");
    if (view.size() != viewSize)
        m_record.append("view resized");
    if (view.m_nTopRow != nTopRow)
        m_record.append("scrolled");
    if (m_pPrompter->m_asked.size() != nAsked)
        m_record.append("asked " + m_pPrompter->m_asked.last().strKind);
    QCOMPARE(m_record, expected);
    // Holds for every row: no typed or composed letter may remain, and the eye must have put the
    // text back.
    QCOMPARE(dlg.m_editSearch.text(), QStringLiteral("line"));
}

// A scan started while one runs would read a store that the first may be
// about to change: it does not run.
void TestScanInput::aNestedRunIsRefused()
{
    CScanRunner runner(*m_pDlg);
    bool bNestedRan = false;
    // Starts as true, so only a refusal by the nested Run can make it false.
    bool bNestedResult = true;
    std::atomic_bool bTried = false;
    QTimer::singleShot(0, this, [&] {
        bNestedResult = runner.Run([&](SWorkProgress&) { bNestedRan = true; });
        // Set once the nested call has returned, so the outer scan is still running during the
        // whole attempt.
        bTried = true;
    });
    const bool bOuterResult = runner.Run([&](SWorkProgress& progress) {
        while (!bTried && !progress.bCancel)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    });
    QVERIFY(bOuterResult);
    QVERIFY(!bNestedResult);
    QVERIFY(!bNestedRan);
    // The refused call must not leave the runner marked as busy after the outer scan has ended.
    QVERIFY(!runner.IsRunning());
}

// The dialog needs a full QApplication, which this macro creates.
QTEST_MAIN(TestScanInput)
#include "tst_ScanInput.moc"
