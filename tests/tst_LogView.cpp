// SPDX-License-Identifier: MIT
#include "TestFiles.h"
#include "ViewFixture.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QScrollBar>
#include <QTest>

#include <cerrno>
#include <cstring>


namespace {

// The members that construction and CloseLog both leave with no file.
void VerifyNoFileState(const CLogView& view)
{
    QVERIFY(!view.Store().IsOpen());
    QVERIFY(!view.IsFollowTimerActive());
    QVERIFY(view.Store().EntryFormat());
    QCOMPARE(view.Store().LineBufLen(), qint64(0));
    QCOMPARE(view.Store().FileSize(), qint64(0));
    QCOMPARE(view.Store().MaxLineLen(), 0);
    QCOMPARE(view.m_nTopRow, 0);
    QCOMPARE(view.m_nLeftCol, 0);
    QCOMPARE(view.m_nSelRow, -1);
    QCOMPARE(view.m_sel.m_nSelStartCol, -1);
    QCOMPARE(view.m_sel.m_nSelEndCol, -1);
    QVERIFY(!view.m_sel.m_bSelDone && !view.m_sel.m_bHasSel && !view.m_bOtherEntry && !view.Rows().IsFiltered());
    // Follow mode is on in the empty state, unlike the flags above, which are all off.
    QVERIFY(view.m_bFollow);
    QCOMPARE(view.Store().CurEntryStart(), -1);
    QCOMPARE(view.Store().CurEntryCont(), -1);
    QCOMPARE(view.m_search.m_nFoundEntry, -1);
    QCOMPARE(view.m_search.m_nMatchEntry, -1);
    QCOMPARE(view.m_nStartMarker, -1);
    QCOMPARE(view.m_nMarkCount, 0);
    QCOMPARE(view.Store().LineCount(), 0);
    QCOMPARE(view.GetRowCount(), 0);
    QVERIFY(view.Rows().FilteredLines().isEmpty() && view.m_search.m_arrMatchCols.isEmpty());
}

} // namespace

// Drives a CLogView against a fake host and a scripted prompter, so that resets, load notices and
// messages can be read back. The tests write view members directly to reach a state without
// simulated input, then check them after the call under test.
class TestLogView : public QObject
{
    Q_OBJECT

private slots:
    void stateAfterConstruction();
    void closeLogEmptiesTheView();
    void closeLogWithoutFileDoesNothing();
    void loadFailures_data();
    void loadFailures();
    void loadSelectsTheLastRow();
    void scrollToRow_data();
    void scrollToRow();
    void ensureRowVisible_data();
    void ensureRowVisible();
    void refreshView();
    void selectLastRowOnEmptyLog();
    void scrollBars();
    void templateStringsLoadedOnce();
    void copyTakesTheSelectionOrTheEntry_data();
    void copyTakesTheSelectionOrTheEntry();

private:
    CTestFiles m_files;
};

void TestLogView::stateAfterConstruction()
{
    CFakeHost host;
    CScriptedPrompter prompter;
    const CLogView view(host, prompter);
    VerifyNoFileState(view);
    // QVERIFY and QCOMPARE return only from the function they stand in, so a failure inside the
    // helper has to be asked for here, or the test would run on.
    if (QTest::currentTestFailed())
        return;
    QVERIFY(view.Store().Path().isEmpty());
    QCOMPARE(view.m_nMouseRow, 0);
    QVERIFY(!view.m_bRowDrag && !view.m_bShiftDown && !view.m_bMouseTracked && !view.m_bDblClick);
    QCOMPARE(view.m_search.m_nMatchIndex, -1);
    QVERIFY(view.m_nCharWidth > 0 && view.m_nLineHeight > 0);
    QCOMPARE(GutterEdges(view), QList<int>({2, 54, 54, 76, 79}));
    QVERIFY(QFontInfo(view.m_font).fixedPitch());
}

void TestLogView::closeLogEmptiesTheView()
{
    SViewFixture fixture;
    CLogView& view = fixture.view;
    // The last line has no line feed, so the load leaves "half" in the line buffer. That makes the
    // zero buffer length after closing worth checking, and it is the text that must not leak into
    // the next file.
    const QString strPath = m_files.Write(QStringLiteral("close.log"), "2021-03-14 a\n  b\n2021-03-14 c\nhalf");
    QVERIFY(LoadAndWait(view, strPath));
    QVERIFY(view.Store().LineBufLen() > 0);
    // These values differ from the empty state, so that a member which CloseLog forgets to reset
    // is noticed.
    view.m_nLeftCol = 3;
    view.m_sel.m_nSelStartCol = 1;
    view.m_sel.m_nSelEndCol = 2;
    view.m_sel.m_bSelDone = view.m_sel.m_bHasSel = view.m_bOtherEntry = true;
    view.m_bFollow = false;
    view.m_search.m_nFoundEntry = view.m_search.m_nMatchEntry = view.m_nStartMarker = 0;
    view.m_nMarkCount = 1;
    fixture.host.m_strFilter = QStringLiteral("a");
    view.ApplyFilter(-1);
    QVERIFY(view.Rows().IsFiltered());
    view.m_search.m_arrMatchCols = {4};
    view.m_nMouseRow = 5;
    view.m_search.m_nMatchIndex = 2;
    view.m_bShiftDown = view.m_bDblClick = true;
    view.m_gutter.m_nxNumberEnd = view.m_gutter.m_nxMarks = 2;

    view.CloseLog();
    VerifyNoFileState(view);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(view.Store().Path(), strPath);
    // Mouse, keyboard and layout state belong to the window, not the file.
    QCOMPARE(view.m_nMouseRow, 5);
    QCOMPARE(view.m_search.m_nMatchIndex, 2);
    QVERIFY(view.m_bShiftDown && view.m_bDblClick);
    QCOMPARE(view.m_gutter.m_nxNumberEnd, 2);

    // The unfinished line of the old file never reaches the next one.
    QVERIFY(LoadAndWait(view, m_files.Write(QStringLiteral("next.log"), "2021-03-14 z\n")));
    QCOMPARE(view.Store().LineCount(), 1);
    QCOMPARE(view.Store().LineText(0), QStringLiteral("2021-03-14 z"));
}

void TestLogView::closeLogWithoutFileDoesNothing()
{
    SViewFixture fixture;
    CLogView& view = fixture.view;
    // A made-up value that closing an open log would set to 0. With no file open, CloseLog must
    // not touch it.
    view.m_nTopRow = 4;
    view.CloseLog();
    QCOMPARE(view.m_nTopRow, 4);
}

void TestLogView::loadFailures_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("streamOpen");
    // The text of old, then the file and the system's reason.
    const QString open = QStringLiteral("Impossible d'ouvrir le fichier\n%1 : %2");
    const QString format = QStringLiteral("Fichier au mauvais format\n%1");
    // The expected reason comes from strerror instead of being spelled out, because its wording
    // depends on the platform and the locale.
    const auto reason = [](int nError) { return QString::fromLocal8Bit(std::strerror(nError)); };
    const QString strMissing = m_files.Path(QStringLiteral("none.log"));
    const QString strDir = m_files.Path(QStringLiteral("dir.log"));
    QDir().mkdir(strDir);
    // A FIFO is read as a stream; a device is refused, since reading it may block or never end.
    const QString strDevice = QStringLiteral("/dev/null");
    const QString strEmpty = m_files.Write(QStringLiteral("empty.log"), "");
    const QString strAbc = m_files.Write(QStringLiteral("abc.log"), "abc");
    const QString strBom = m_files.Write(QStringLiteral("bom.log"), "\xEF\xBB\xBF");
    // Both values go into one arg() call, so a "%2" within the path would not be replaced by the
    // reason.
    QTest::newRow("missing file") << strMissing << open.arg(strMissing, reason(ENOENT)) << false;
    QTest::newRow("directory") << strDir << open.arg(strDir, reason(EISDIR)) << false;
    QTest::newRow("device") << strDevice << open.arg(strDevice, QStringLiteral("Ce n'est pas un fichier ordinaire"))
                            << false;
    // From here on the file opens but gives no complete line. The load still fails, now with the
    // format message, and the file stays open until CloseLog.
    QTest::newRow("empty file") << strEmpty << format.arg(strEmpty) << true;
    QTest::newRow("no line feed") << strAbc << format.arg(strAbc) << true;
    QTest::newRow("only a BOM") << strBom << format.arg(strBom) << true;
}

void TestLogView::loadFailures()
{
    QFETCH(QString, path);
    QFETCH(QString, message);
    QFETCH(bool, streamOpen);
    SViewFixture fixture;
    QVERIFY(!LoadAndWait(fixture.view, path));
    QCOMPARE(fixture.prompter.m_asked.size(), 1);
    QCOMPARE(fixture.prompter.m_asked[0].strKind, QStringLiteral("error"));
    QCOMPARE(fixture.prompter.m_asked[0].strText, message);
    QCOMPARE(fixture.prompter.m_asked[0].strCaption, QStringLiteral("Erreur"));
    QCOMPARE(fixture.host.m_resets, QList<bool>{false});
    QCOMPARE(fixture.view.Store().IsOpen(), streamOpen);
    QCOMPARE(fixture.view.Store().LineCount(), 0);
    QVERIFY(!fixture.view.IsFollowTimerActive());
    fixture.view.CloseLog();
    QVERIFY(!fixture.view.Store().IsOpen());
}

void TestLogView::loadSelectsTheLastRow()
{
    SViewFixture fixture;
    CLogView& view = fixture.view;
    QVERIFY(LoadAndWait(view, m_files.WriteLines(QStringLiteral("hundred.log"), 100)));
    QVERIFY(fixture.prompter.m_asked.isEmpty());
    QCOMPARE(fixture.host.m_resets, QList<bool>{false});
    QCOMPARE(fixture.host.m_loaded, QStringList{m_files.Path(QStringLiteral("hundred.log"))});
    QCOMPARE(view.m_nSelRow, 99);
    QCOMPARE(view.m_nTopRow, 80);
    QVERIFY(view.m_bFollow);
    QVERIFY(view.IsFollowTimerActive());
    QCOMPARE(view.Store().EntryRule().strEntryTemplate, QStringLiteral("XXXX-XX-XX"));
    QCOMPARE(view.Store().EntryRule().strSessionOpen, QStringLiteral("=== Log opened UTC"));
    QCOMPARE(view.Store().EntryRule().strSessionClose, QStringLiteral("=== Log closed."));
}

void TestLogView::scrollToRow_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("page");
    QTest::addColumn<int>("wish");
    QTest::addColumn<int>("top");
    QTest::addColumn<bool>("follow");
    // The top row is limited to rows - page, here 100 - 20 = 80. Follow mode comes on only when
    // the wish goes past that limit: 80 leaves it off, 81 turns it on although the top row is the
    // same.
    QTest::newRow("last full page") << 100 << 20 << 80 << 80 << false;
    QTest::newRow("beyond the last full page") << 100 << 20 << 81 << 80 << true;
    QTest::newRow("negative") << 100 << 20 << -5 << 0 << false;
    QTest::newRow("middle") << 100 << 20 << 40 << 40 << false;
    // The limit is 10 - 20 = -10, so even row 0 lies beyond it: the top is held at 0 and follow
    // mode comes on.
    QTest::newRow("fewer rows than a page") << 10 << 20 << 0 << 0 << true;
    QTest::newRow("no rows") << 0 << 20 << 3 << 0 << true;
}

void TestLogView::scrollToRow()
{
    QFETCH(int, rows);
    QFETCH(int, page);
    QFETCH(int, wish);
    QFETCH(int, top);
    QFETCH(bool, follow);
    SViewFixture fixture(page);
    CLogView& view = fixture.view;
    QCOMPARE(view.Page(), page);
    if (rows > 0)
        QVERIFY(LoadAndWait(view, m_files.WriteLines(QStringLiteral("rows.log"), rows)));
    // Starts from the opposite of the expected value, so ScrollToRow has to set the flag in both
    // directions.
    view.m_bFollow = !follow;
    view.ScrollToRow(wish);
    QCOMPARE(view.m_nTopRow, top);
    QCOMPARE(view.m_bFollow, follow);
}

void TestLogView::ensureRowVisible_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("top");
    // Rows 100 to 119 are visible at the start. A row above them is placed 20 * 3 / 4 = 15 rows
    // below the new top (90 - 15 = 75), a row below them 20 / 4 = 5 rows below it (125 - 5 = 120).
    QTest::newRow("above: three quarters down") << 90 << 75;
    QTest::newRow("below: a quarter down") << 125 << 120;
    QTest::newRow("first visible") << 100 << 100;
    QTest::newRow("last visible") << 119 << 100;
    QTest::newRow("negative") << -1 << 100;
    QTest::newRow("just below") << 120 << 115;
}

void TestLogView::ensureRowVisible()
{
    QFETCH(int, row);
    QFETCH(int, top);
    SViewFixture fixture(20);
    CLogView& view = fixture.view;
    QCOMPARE(view.Page(), 20);
    QVERIFY(LoadAndWait(view, m_files.WriteLines(QStringLiteral("many.log"), 300)));
    view.ScrollToRow(100);
    view.EnsureRowVisible(row);
    QCOMPARE(view.m_nTopRow, top);
}

void TestLogView::refreshView()
{
    SViewFixture fixture(20);
    CLogView& view = fixture.view;
    QVERIFY(LoadAndWait(view, m_files.WriteLines(QStringLiteral("refresh.log"), 100)));
    view.ScrollToRow(30);
    view.RefreshView();  // rows remain below: only a repaint
    QCOMPARE(view.m_nTopRow, 30);
    QVERIFY(!view.m_bFollow);

    // Row 80 is the last full page for 20 rows but not beyond it, so follow mode stays off, and
    // its later change can only come from the larger page and RefreshView.
    view.ScrollToRow(80);
    QVERIFY(!view.m_bFollow);
    QVERIFY(fixture.SetPage(30));  // the window grew: empty space below the last row
    view.RefreshView();
    QCOMPARE(view.m_nTopRow, 70);
    QVERIFY(view.m_bFollow);
}

void TestLogView::selectLastRowOnEmptyLog()
{
    SViewFixture fixture;
    CLogView& view = fixture.view;
    view.m_nTopRow = 3;
    view.m_sel.Select(2, 2);
    view.m_search.m_nFoundEntry = 1;
    view.SelectLastRow();
    QCOMPARE(view.m_nSelRow, -1);
    QCOMPARE(view.m_nTopRow, 0);
    // A new view has follow mode on, so SelectLastRow has switched it off. ScrollToRow would
    // instead turn it on for an empty log, as the "no rows" case of scrollToRow shows.
    QVERIFY(!view.m_bFollow);
    QCOMPARE(view.m_sel.m_nSelStartCol, -1);
    QCOMPARE(view.m_sel.m_nSelEndCol, -1);
    QVERIFY(!view.m_sel.m_bHasSel && !view.m_sel.m_bSelDone);
    QCOMPARE(view.m_search.m_nFoundEntry, -1);
}

// Qt bars take positions: n rows seen a page at a time end at n - page.
void TestLogView::scrollBars()
{
    SViewFixture fixture(20);
    CLogView& view = fixture.view;
    // 50 lines, the longest of 300 columns.
    const QByteArray log = QByteArray(300, 'x') + '\n' + QByteArray("y\n").repeated(49);
    QVERIFY(LoadAndWait(view, m_files.Write(QStringLiteral("bars.log"), log)));
    view.ScrollToRow(10);
    view.UpdateVScrollBar();
    QCOMPARE(view.verticalScrollBar()->minimum(), 0);
    QCOMPARE(view.verticalScrollBar()->maximum(), 30);
    QCOMPARE(view.verticalScrollBar()->pageStep(), 20);
    QCOMPARE(view.verticalScrollBar()->value(), 10);

    // A fixed width replaces the measured one, so the column counts below do not depend on the
    // installed font.
    view.m_nCharWidth = 7;
    view.m_nLeftCol = 5;
    // The view can be wider than its viewport, for example by a frame or a scroll bar. Adding the
    // missing pixels to the view's width brings the viewport to exactly 479.
    view.resize(view.width() + 479 - view.viewport()->width(), view.height());
    QCOMPARE(view.viewport()->width(), 479);
    view.UpdateHScrollBar();
    QCOMPARE(view.horizontalScrollBar()->pageStep(), 58);
    // The result is 243: scrolled fully right, the page covers columns 243 to 300, one past the
    // last character at column 299.
    QCOMPARE(view.horizontalScrollBar()->maximum(), 300 - 58 + 1);
    QCOMPARE(view.horizontalScrollBar()->value(), 5);
}

void TestLogView::templateStringsLoadedOnce()
{
    SViewFixture fixture;
    CLogView& view = fixture.view;
    // Set before the load, which must then keep this rule instead of filling in its defaults.
    view.Store().SetEntryRule({QStringLiteral("XX:XX"), QStringLiteral("BEGIN"), QStringLiteral("END")});
    QVERIFY(LoadAndWait(view, m_files.Write(QStringLiteral("custom.log"), "12:34 a\n2021-03-14 b\nx BEGIN\n")));
    QCOMPARE(view.Store().EntryRule().strEntryTemplate, QStringLiteral("XX:XX"));
    QCOMPARE(view.Store().Line(1).m_nPosInEntry, 1);
    QCOMPARE(view.Store().Line(2).m_nPosInEntry, 0);
}

void TestLogView::copyTakesTheSelectionOrTheEntry_data()
{
    QTest::addColumn<int>("nRow");
    QTest::addColumn<int>("nStartCol");
    QTest::addColumn<int>("nEndCol");
    QTest::addColumn<bool>("bEntry");
    QTest::addColumn<QString>("strCopied");
    // The copied entry is the text as shown, not the file's bytes: the TAB becomes four spaces,
    // the CR is dropped, the lines are joined by line feeds and none follows the last.
    const QString strFirst = QStringLiteral("2021-03-14 10:00:00 first\n    tabbed \u00e9\nmore");
    // End columns are inclusive: 11 to 18 are the eight characters of the time.
    QTest::newRow("selected text") << 0 << 11 << 18 << false << "10:00:00";
    // The TAB fills columns 0 to 3, so the word starts at 4.
    QTest::newRow("selected text after a TAB") << 1 << 4 << 9 << false << "tabbed";
    QTest::newRow("no text selected: the entry") << 1 << -1 << -1 << false << strFirst;
    QTest::newRow("entry, though text is selected") << 2 << 0 << 1 << true << strFirst;
    QTest::newRow("one-line entry") << 3 << -1 << -1 << true << "2021-03-14 10:00:01 second";
    // There is nothing to copy, so the clipboard must keep the text put there beforehand.
    QTest::newRow("no row selected") << -1 << -1 << -1 << false << "before";
}

void TestLogView::copyTakesTheSelectionOrTheEntry()
{
    QFETCH(int, nRow);
    QFETCH(int, nStartCol);
    QFETCH(int, nEndCol);
    QFETCH(bool, bEntry);
    QFETCH(QString, strCopied);
    SViewFixture fixture;
    CLogView& view = fixture.view;
    QVERIFY(LoadAndWait(view, m_files.Write(QStringLiteral("copy.log"),
                                            "2021-03-14 10:00:00 first\n\ttabbed \xC3\xA9\r\nmore\n"
                                            "2021-03-14 10:00:01 second\n")));
    // Gives the clipboard a known content, or the text left by the previous data row could pass
    // for a fresh copy.
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    view.m_nSelRow = nRow;
    view.ClearTextSelection();
    if (nStartCol >= 0)
        view.m_sel.Select(nStartCol, nEndCol);
    if (bEntry)
        view.CopyEntry();
    else
        view.CopySelection();
    QCOMPARE(QGuiApplication::clipboard()->text(), strCopied);
}

// A Q_OBJECT class in a .cpp file needs its moc output included after the class. QTEST_MAIN
// defines main(), so this test cannot share an executable with another that does the same.
QTEST_MAIN(TestLogView)
#include "tst_LogView.moc"
