// SPDX-License-Identifier: MIT
#include "TestFiles.h"
#include "Utf16.h"
#include "ViewFixture.h"

#include "res/StringTable.h"

#include <QFile>
#include <QImage>
#include <QTest>

#include <set>

namespace {

// A small window, so that small files show their tail first.
constexpr qint64 kWindow = 4096;

// What a view shows of its log: every line with its entry, and the view's place.
struct SShown
{
    QStringList texts;
    QList<int> entryStarts;
    int nTopRow = 0;
    int nSelRow = 0;
    bool bFollow = false;
    bool bGrouping = false;
    int nMaxLineLen = 0;
    qint64 nReadOffset = 0;
    qint64 nPending = 0;
};

SShown Shown(const CLogView& view)
{
    const CLogStore& store = view.Store();
    SShown shown;
    for (int i = 0; i < store.LineCount(); ++i) {
        shown.texts.append(store.LineText(i));
        shown.entryStarts.append(store.EntryStart(i));
    }
    shown.nTopRow = view.m_nTopRow;
    shown.nSelRow = view.m_nSelRow;
    shown.bFollow = view.m_bFollow;
    shown.bGrouping = store.EntryFormat();
    shown.nMaxLineLen = store.MaxLineLen();
    shown.nReadOffset = store.ReadOffset();
    shown.nPending = store.LineBufLen();
    return shown;
}

// The log as a load from its start shows it.
SShown FullLoad(const QString& strPath)
{
    SViewFixture fixture;
    fixture.view.SetTailBytesForTest(0);
    if (!LoadAndWait(fixture.view, strPath))
        return {};
    return Shown(fixture.view);
}

// An entry of nCont continuation lines, each line about nWidth bytes.
QByteArray Entry(int nEntry, int nCont, int nWidth)
{
    QByteArray bytes = "2021-03-14 10:00:00 entry " + QByteArray::number(nEntry) + ' ';
    bytes += QByteArray(nWidth, 'a') + '\n';
    for (int k = 0; k < nCont; ++k)
        bytes += "    at frame " + QByteArray::number(k) + ' ' + QByteArray(nWidth, 'b') + '\n';
    return bytes;
}

QByteArray Entries(int nEntries, int nCont, int nWidth)
{
    QByteArray bytes;
    for (int i = 0; i < nEntries; ++i)
        bytes += Entry(i, nCont, nWidth);
    return bytes;
}

// Whether the number column of the view as painted holds a single colour
// by its first row, above the selected entry's frame.
bool NumberColumnBlank(CLogView& view)
{
    const QImage image = view.viewport()->grab().toImage();
    const SGutter& g = view.m_gutter;
    std::set<QRgb> colours;
    for (int y = 0; y < view.m_nLineHeight; ++y) {
        for (int x = g.m_nxNumber; x < g.m_nxNumberEnd - 2; ++x)
            colours.insert(image.pixel(x, y));
    }
    return colours.size() == 1;
}

bool WaitForRows(const CLogView& view, int nRows)
{
    return QTest::qWaitFor([&] { return view.GetRowCount() >= nRows; }, 5000);
}

} // namespace

// A big log shows its last lines at once, before its lines are counted;
// once they are, the view is what a load from the start gives.
class TestTailFirst : public QObject
{
    Q_OBJECT

private slots:
    void endsAsAFullLoad_data();
    void endsAsAFullLoad();
    void windowLongerThanAPassIsShownWhole();
    void viewStaysOnItsLines();
    void resetWhileCountingIsAskedOnce_data();
    void resetWhileCountingIsAskedOnce();
    void lineLimitHoldsBehindTheTail();

private:
    CTestFiles m_files;
};

void TestTailFirst::endsAsAFullLoad_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QByteArray>("appended");
    QTest::addColumn<bool>("tailFirst");

    const QByteArray entries = Entries(300, 4, 40);
    QTest::newRow("entries across the window's start") << entries << QByteArray() << true;
    QTest::newRow("growing while counted") << entries << Entries(20, 2, 30) << true;
    QTest::newRow("last line unfinished") << entries + "2021-03-14 10:00:01 half" << QByteArray() << true;
    QTest::newRow("no grouping") << "first line without a date\n" + entries << QByteArray() << true;
    QTest::newRow("CR LF and accents") << Entries(300, 1, 30).replace("\n", "\r\n").replace("aaa", "\xc3\xa9t\xc3\xa9")
                                       << QByteArray() << true;
    QByteArray utf16Text;
    for (int i = 0; i < 400; ++i)
        utf16Text += Entry(i, 1, 20);
    QTest::newRow("UTF-16") << ToUtf16(QString::fromUtf8(utf16Text)) << QByteArray() << true;
    QTest::newRow("shorter than a screen") << Entries(6, 0, 1500) << QByteArray() << true;
    QTest::newRow("last line longer than the window")
        << Entries(50, 0, 20) + Entry(50, 0, int(kWindow) * 2) << QByteArray() << false;
    QTest::newRow("smaller than the window") << Entries(10, 1, 20) << QByteArray() << false;
}

// While the load is held, the tail is shown: the file's last lines with
// their entries, the last selected, followed, without line numbers.
void TestTailFirst::endsAsAFullLoad()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QByteArray, appended);
    QFETCH(bool, tailFirst);
    const QString strPath = m_files.Write(QStringLiteral("tail.log"), bytes);
    const SShown before = FullLoad(strPath);
    QVERIFY(!before.texts.isEmpty());

    SViewFixture fixture;
    CLogView& view = fixture.view;
    view.SetTailBytesForTest(kWindow);
    QString strSelected;
    {
        const auto hold = view.HoldLoad();
        QVERIFY(view.LoadLog(strPath));
        QCOMPARE(view.IsShowingTail(), tailFirst);
        if (tailFirst) {
            const SShown tail = Shown(view);
            const qsizetype nSkipped = before.texts.size() - tail.texts.size();
            QVERIFY(nSkipped > 0);
            QCOMPARE(tail.texts, before.texts.mid(nSkipped));
            QCOMPARE(tail.nReadOffset, before.nReadOffset);
            QCOMPARE(tail.bGrouping, before.bGrouping);
            for (int i = 0; i < tail.entryStarts.size(); ++i)
                QCOMPARE(i - tail.entryStarts[i], int(nSkipped) + i - before.entryStarts[nSkipped + i]);
            QCOMPARE(tail.nSelRow, view.GetRowCount() - 1);
            QVERIFY(tail.bFollow);
            QVERIFY(view.IsFollowTimerActive());
            QVERIFY(NumberColumnBlank(view));
            strSelected = tail.texts.last();
            if (!appended.isEmpty()) {
                m_files.Append(strPath, appended);
                QVERIFY(WaitForRows(view, int(tail.texts.size()) + int(appended.count('\n'))));
            }
        }
    }
    QVERIFY(WaitLoaded(view));
    QVERIFY(!view.IsShowingTail());
    const SShown after = FullLoad(strPath);
    SShown shown = Shown(view);
    QCOMPARE(shown.texts, after.texts);
    QCOMPARE(shown.entryStarts, after.entryStarts);
    QCOMPARE(shown.bGrouping, after.bGrouping);
    QCOMPARE(shown.nMaxLineLen, after.nMaxLineLen);
    QCOMPARE(shown.nReadOffset, after.nReadOffset);
    QCOMPARE(shown.nPending, after.nPending);
    QCOMPARE(shown.nTopRow, after.nTopRow);
    QVERIFY(shown.bFollow);
    // The row selected when the tail was shown stays selected as lines come.
    if (appended.isEmpty())
        QCOMPARE(shown.nSelRow, after.nSelRow);
    else
        QCOMPARE(shown.texts[shown.nSelRow], strSelected);
    QVERIFY(!NumberColumnBlank(view));
    QCOMPARE(fixture.host.m_loaded, QStringList{strPath});
    QVERIFY(fixture.prompter.m_asked.isEmpty());
}

// Scrolled up and another row selected in the tail, the same lines stay
// at the same places once every line is counted; follow mode stays off.
// A pass stops at its bound, and a slow machine's after a few tens of
// milliseconds: the tail is read to its end all the same, its last line
// selected.
void TestTailFirst::windowLongerThanAPassIsShownWhole()
{
    const QByteArray bytes = Entries(400'000, 0, 80);
    QVERIFY(bytes.size() > CFollowedFile::kPassBytes + (4 << 20));
    const QString strPath = m_files.Write(QStringLiteral("long-tail.log"), bytes);
    SViewFixture fixture;
    CLogView& view = fixture.view;
    view.SetTailBytesForTest(CFollowedFile::kPassBytes + (2 << 20));
    const auto hold = view.HoldLoad();
    QVERIFY(view.LoadLog(strPath));
    QVERIFY(view.IsShowingTail());
    QCOMPARE(view.Store().ReadOffset(), bytes.size());
    QCOMPARE(view.m_nSelRow, view.GetRowCount() - 1);
    QVERIFY(view.Store().LineText(view.m_nSelRow).startsWith(QStringLiteral("2021-03-14 10:00:00 entry 399999 ")));
}

void TestTailFirst::viewStaysOnItsLines()
{
    const QString strPath = m_files.Write(QStringLiteral("scrolled.log"), Entries(400, 2, 30));
    SViewFixture fixture(10);
    CLogView& view = fixture.view;
    view.SetTailBytesForTest(kWindow);
    QString strTop;
    QString strSelected;
    {
        const auto hold = view.HoldLoad();
        QVERIFY(view.LoadLog(strPath));
        QVERIFY(view.IsShowingTail());
        QVERIFY(view.GetRowCount() > 3 * view.Page());
        // Above the tail's first line there is nothing to show yet.
        for (int i = 0; i < view.GetRowCount(); ++i)
            view.OnVScroll(CLogView::SB_PAGEUP);
        QCOMPARE(view.m_nTopRow, 0);
        view.OnVScroll(CLogView::SB_LINEDOWN);
        view.MoveSelection(view.m_nTopRow + 2 - view.m_nSelRow);
        QVERIFY(!view.m_bFollow);
        strTop = view.Store().LineText(view.m_nTopRow);
        strSelected = view.Store().LineText(view.m_nSelRow);
        m_files.Append(strPath, Entry(400, 0, 10));
        QVERIFY(WaitForRows(view, view.GetRowCount() + 1));
    }
    QVERIFY(WaitLoaded(view));
    QVERIFY(view.m_nTopRow > 1);
    QCOMPARE(view.Store().LineText(view.m_nTopRow), strTop);
    QCOMPARE(view.Store().LineText(view.m_nSelRow), strSelected);
    QVERIFY(!view.m_bFollow);
    QCOMPARE(fixture.host.m_strFollowNotice, StringTable::Load(StringTable::IDS_NEW_LINE).arg(1));
}

void TestTailFirst::resetWhileCountingIsAskedOnce_data()
{
    QTest::addColumn<bool>("rename");
    QTest::addColumn<bool>("reload");
    QTest::newRow("rewritten, reloaded") << false << true;
    QTest::newRow("rewritten, not reloaded") << false << false;
    QTest::newRow("rotated by rename, reloaded") << true << true;
}

// Rewritten shorter, or renamed away for a new file, while the tail is
// shown and the count is held: one question, then the new text read as
// any file is.
void TestTailFirst::resetWhileCountingIsAskedOnce()
{
    QFETCH(bool, rename);
    QFETCH(bool, reload);
    const QString strPath = m_files.Write(QStringLiteral("reset.log"), Entries(400, 2, 30));
    SViewFixture fixture;
    CLogView& view = fixture.view;
    view.SetTailBytesForTest(kWindow);
    fixture.prompter.m_yesNoAnswers = {reload};
    {
        const auto hold = view.HoldLoad();
        QVERIFY(view.LoadLog(strPath));
        QVERIFY(view.IsShowingTail());
        if (rename)
            QVERIFY(QFile::rename(strPath, strPath + QStringLiteral(".1")));
        m_files.Write(QStringLiteral("reset.log"), Entries(200, 1, 20));
    }
    QVERIFY(QTest::qWaitFor([&] { return !fixture.prompter.m_asked.isEmpty(); }, 5000));
    QCOMPARE(fixture.prompter.m_asked.size(), 1);
    QCOMPARE(fixture.prompter.m_asked[0].strKind, QStringLiteral("yesno"));
    QCOMPARE(fixture.prompter.m_asked[0].strText, StringTable::Load(StringTable::IDS_FILE_RESET));
    if (!reload) {
        QVERIFY(!view.IsLoading());
        QVERIFY(!view.Store().IsOpen());
        QCOMPARE(view.GetRowCount(), 0);
        QVERIFY(fixture.host.m_loaded.isEmpty());
        return;
    }
    QVERIFY(WaitLoaded(view));
    QCOMPARE(Shown(view).texts, FullLoad(strPath).texts);
    QCOMPARE(fixture.host.m_loaded, QStringList{strPath});
    QCOMPARE(fixture.prompter.m_asked.size(), 1);
    QVERIFY(!fixture.prompter.m_bUnexpected);
}

// The lines counted behind the tail are held to the same limit.
void TestTailFirst::lineLimitHoldsBehindTheTail()
{
    const QString strPath = m_files.Write(QStringLiteral("many.log"), Entries(400, 0, 30));
    SViewFixture fixture;
    CLogView& view = fixture.view;
    view.SetTailBytesForTest(kWindow);
    view.Store().SetMaxLinesForTest(300);
    QVERIFY(view.LoadLog(strPath));
    QVERIFY(view.IsShowingTail());
    QVERIFY(QTest::qWaitFor([&] { return !view.IsLoading(); }, 5000));
    QCOMPARE(fixture.prompter.m_asked.size(), 1);
    QVERIFY(fixture.prompter.m_asked[0].strText.startsWith(StringTable::Load(StringTable::IDS_TOO_MANY_LINES)));
    QVERIFY(!view.Store().IsOpen());
    QCOMPARE(view.GetRowCount(), 0);
    QVERIFY(fixture.host.m_loaded.isEmpty());
}

QTEST_MAIN(TestTailFirst)
#include "tst_TailFirst.moc"
