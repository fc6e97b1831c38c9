// SPDX-License-Identifier: MIT
#include "TestFiles.h"
#include "ViewFixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QProcess>
#include <QTest>

#include <functional>
#include <utility>

namespace {

// The full text of the question put to the user when the followed file was reset; two tests
// compare it word for word.
const QString kResetQuestion = QStringLiteral("Fichier réinitialisé.\n Voulez-vous le recharger ?");

// Every line is dated and so begins an entry of its own. The number in the text tells which line
// arrived, and calls with adjoining ranges continue each other.
QByteArray Lines(int nFrom, int nCount)
{
    QByteArray bytes;
    for (int i = nFrom; i < nFrom + nCount; ++i)
        bytes += "2021-03-14 10:00:00 line " + QByteArray::number(i) + '\n';
    return bytes;
}

// Lines of one length, so that where line i lies tells whether any line
// was lost or moved.
constexpr qint64 kFixedLineBytes = 256;

QByteArray FixedLines(int nFrom, int nCount)
{
    QByteArray bytes;
    bytes.reserve(nCount * kFixedLineBytes);
    for (int i = nFrom; i < nFrom + nCount; ++i) {
        // The number is padded to nine digits and the line to 255 bytes before its line feed, so
        // line i starts at byte 256 * i.
        const QByteArray line = "2021-03-14 10:00:00 line " + QByteArray::number(i).rightJustified(9, '0') + ' ';
        bytes += line.leftJustified(kFixedLineBytes - 1, '.') + '\n';
    }
    return bytes;
}

// Calls back at each timer event of a widget, before it is delivered.
class CTimerSpy : public QObject
{
public:
    CTimerSpy(QObject& watched, std::function<void()> callback)
        : m_callback(std::move(callback))
    {
        watched.installEventFilter(this);
    }

protected:
    // Runs before the widget handles its event, so the callback sees the state that the previous
    // tick left. The event is passed on; swallowing it would stop the ticks being watched.
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override
    {
        if (pEvent->type() == QEvent::Timer)
            m_callback();
        return QObject::eventFilter(pWatched, pEvent);
    }

private:
    std::function<void()> m_callback;
};

} // namespace

// Checks how a CLogView follows a file that grows, is replaced or goes missing. Most tests load a
// file, change it on disk and call OnTimer themselves, so that one tick reads a known change; the
// burst and the second process also leave ticks to the event loop. The fixture's prompter answers
// and records the questions, and its host records resets, loads and the follow notice. Answers
// have to be set before the tick that asks.
class TestLogFollow : public QObject
{
    Q_OBJECT

private slots:
    void appendedLinesScrollWhileFollowing_data();
    void appendedLinesScrollWhileFollowing();
    void followNoticeCountsUntilFollowingResumes();
    void halfLinesAndCrLfAcrossTicks();
    void idleTickChangesNothing();
    void burstIsReadInSlicesOneAfterAnother();
    void noEarlyTickOnceAllIsRead_data();
    void noEarlyTickOnceAllIsRead();
    void resetQuestion_data();
    void resetQuestion();
    void rotationShowsTheOldFilesLastLines();
    void missingPathKeepsWhatIsShown();
    void tooManyLines_data();
    void tooManyLines();
    void writerInAnotherProcess();

private:
    CTestFiles m_files;
};

void TestLogFollow::appendedLinesScrollWhileFollowing_data()
{
    QTest::addColumn<bool>("following");
    QTest::newRow("follow mode on") << true;
    QTest::newRow("scrolled up") << false;
}

void TestLogFollow::appendedLinesScrollWhileFollowing()
{
    QFETCH(bool, following);
    SViewFixture fixture(20);
    CLogView& view = fixture.view;
    const QString strPath = m_files.Write(QStringLiteral("follow.log"), Lines(0, 100));
    QVERIFY(LoadAndWait(view, strPath));
    // Scrolling away from the end switches following off.
    if (!following)
        view.ScrollToRow(30);
    const int nTop = view.m_nTopRow;
    m_files.Append(strPath, Lines(100, 2));
    view.OnTimer();
    QCOMPARE(view.Store().LineCount(), 102);
    QCOMPARE(view.m_nSelRow, 99);
    QCOMPARE(view.m_nTopRow, following ? 82 : nTop);
    QCOMPARE(view.m_bFollow, following);
    QVERIFY(fixture.prompter.m_asked.isEmpty());
}

// Lines that arrive below a view scrolled up are counted where the user
// sees them, until the view follows again.
void TestLogFollow::followNoticeCountsUntilFollowingResumes()
{
    SViewFixture fixture(20);
    CLogView& view = fixture.view;
    const QString strPath = m_files.Write(QStringLiteral("notice.log"), Lines(0, 100));
    QVERIFY(LoadAndWait(view, strPath));
    m_files.Append(strPath, Lines(100, 5));
    view.OnTimer();
    // The notice may be updated after OnTimer returns, so the event loop runs for a moment before
    // the test that none appeared.
    QTest::qWait(20);
    QCOMPARE(fixture.host.m_strFollowNotice, QString());

    // Counting starts here: the five lines that came while the view followed are not included.
    view.ScrollToRow(30);
    m_files.Append(strPath, Lines(105, 1));
    view.OnTimer();
    QTRY_COMPARE(fixture.host.m_strFollowNotice, QStringLiteral("Suivi arrêté — 1 nouvelle ligne"));
    // Adds to the one line already counted, which makes 1234 and calls for the plural.
    m_files.Append(strPath, Lines(106, 1233));
    view.OnTimer();
    // The digits are grouped by the French locale, so the separator is not written out here.
    const QString strCount = QLocale(QLocale::French).toString(1234);
    QTRY_COMPARE(fixture.host.m_strFollowNotice, QStringLiteral("Suivi arrêté — %1 nouvelles lignes").arg(strCount));

    // Going to the last row makes the view follow again, which clears the notice; a line that
    // arrives afterwards must not bring it back.
    view.SelectLastRow();
    QTRY_COMPARE(fixture.host.m_strFollowNotice, QString());
    // The numbering goes on from 100 + 5 + 1 + 1233 = 1339 lines.
    m_files.Append(strPath, Lines(1339, 1));
    view.OnTimer();
    QTest::qWait(20);
    QCOMPARE(fixture.host.m_strFollowNotice, QString());
}

void TestLogFollow::halfLinesAndCrLfAcrossTicks()
{
    SViewFixture fixture;
    CLogView& view = fixture.view;
    const QString strPath = m_files.Write(QStringLiteral("half.log"), Lines(0, 1));
    QVERIFY(LoadAndWait(view, strPath));
    const QList<QByteArray> pieces = {"2021-03-14 half", " line\r", "\n  cont\xC3", "\xA9\r\n2021", "-03-14 z\n"};
    const QList<int> counts = {1, 1, 2, 3, 4};
    for (int i = 0; i < pieces.size(); ++i) {
        m_files.Append(strPath, pieces[i]);
        view.OnTimer();
        QCOMPARE(view.Store().LineCount(), counts[i]);
    }
    // The CR read one tick before its LF must not remain in the text.
    QCOMPARE(view.Store().LineText(1), QStringLiteral("2021-03-14 half line"));
    QCOMPARE(view.Store().LineText(2), QStringLiteral("  cont\u00e9"));
    QCOMPARE(view.Store().Line(2).m_nPosInEntry, 1);
    QCOMPARE(view.m_nTopRow, 0);
    QVERIFY(view.IsFollowTimerActive());
}

void TestLogFollow::idleTickChangesNothing()
{
    SViewFixture fixture;
    CLogView& view = fixture.view;
    QVERIFY(LoadAndWait(view, m_files.Write(QStringLiteral("idle.log"), Lines(0, 3))));
    view.OnTimer();
    QCOMPARE(view.Store().LineCount(), 3);
    QVERIFY(view.Store().IsOpen());
    QVERIFY(fixture.prompter.m_asked.isEmpty());
}

// However much arrives at once, one tick reads at most one pass's worth;
// the next slice is due at once, each in an event of its own, so that input
// and paint get through between them; they bring the rest, in order, none
// lost, and stop once it is read.
void TestLogFollow::burstIsReadInSlicesOneAfterAnother()
{
    SViewFixture fixture;
    CLogView& view = fixture.view;
    const QString strPath = m_files.Write(QStringLiteral("burst.log"), FixedLines(0, 1));
    QVERIFY(LoadAndWait(view, strPath));
    // Two and a half passes' worth of bytes, so the tick called by hand and at least two more are
    // needed.
    const int nLines = int(5 * CFollowedFile::kPassBytes / 2 / kFixedLineBytes);
    m_files.Append(strPath, FixedLines(1, nLines - 1));
    const qint64 nFileBytes = nLines * kFixedLineBytes;
    view.OnTimer();
    // The first tick stopped at its limit with bytes left, so the next one is already waiting.
    QVERIFY(view.IsEarlyTickQueued());
    // Where the store was at each timer event of the view: a slice each.
    struct SMark
    {
        qint64 nOffset;
        int nLines;
    };
    const CLogStore& store = view.Store();
    QList<SMark> arrMarks = {{store.ReadOffset(), store.LineCount()}};
    // The first mark is taken after the tick called by hand, the others before each later one, so
    // two neighbours enclose one tick. The spy is declared after the list it writes to and is
    // therefore gone before it.
    CTimerSpy spy(view, [&] { arrMarks.append({store.ReadOffset(), store.LineCount()}); });
    QTRY_COMPARE(store.ReadOffset(), nFileBytes);
    QTRY_VERIFY(!view.IsEarlyTickQueued());
    // No timer event need follow the last slice, so its end is marked here.
    arrMarks.append({store.ReadOffset(), store.LineCount()});
    QList<int> arrLinesAfterTick;
    for (int i = 1; i < arrMarks.size(); ++i) {
        const qint64 nGrown = arrMarks[i].nOffset - arrMarks[i - 1].nOffset;
        QVERIFY2(nGrown >= 0 && nGrown <= CFollowedFile::kPassBytes, qPrintable(QString::number(nGrown)));
        // A tick that finds nothing new is allowed, but it is not a slice.
        if (nGrown > 0)
            arrLinesAfterTick.append(arrMarks[i].nLines);
    }
    QVERIFY(arrLinesAfterTick.size() >= 2);
    QCOMPARE(view.Store().LineCount(), nLines);
    const CLineIndex& lines = view.Store().Lines();
    for (int i = 0; i < nLines; ++i) {
        // Equal line lengths make this a check of each line's place: a byte lost or read twice
        // would shift all lines behind it.
        if (lines.LineStart(i) != i * kFixedLineBytes || lines.LineBytes(i) != kFixedLineBytes)
            QFAIL(qPrintable(QStringLiteral("line %1 misplaced").arg(i)));
    }
    // Looks at the text on both sides of each border between slices: the last line finished by one
    // and the first finished by the next. The chopped byte is the line feed, which LineText leaves
    // out.
    for (int nEnd : arrLinesAfterTick) {
        QCOMPARE(view.Store().LineText(nEnd - 1), QString::fromLatin1(FixedLines(nEnd - 1, 1).chopped(1)));
        if (nEnd < nLines)
            QCOMPARE(view.Store().LineText(nEnd), QString::fromLatin1(FixedLines(nEnd, 1).chopped(1)));
    }
    // The file had one line when it was loaded, and following does not move the selection.
    QCOMPARE(view.m_nSelRow, 0);
    QCOMPARE(view.m_nTopRow, nLines - view.Page());
}

void TestLogFollow::noEarlyTickOnceAllIsRead_data()
{
    QTest::addColumn<QByteArray>("appended");
    QTest::newRow("nothing") << QByteArray();
    QTest::newRow("whole lines") << Lines(3, 2);
    // The bytes of an unfinished line count as read, so ReadOffset reaches the file size;
    // otherwise early ticks would go on until the line ends.
    QTest::newRow("a half line") << QByteArray("2021-03-14 10:00:00 half");
}

void TestLogFollow::noEarlyTickOnceAllIsRead()
{
    QFETCH(QByteArray, appended);
    SViewFixture fixture;
    CLogView& view = fixture.view;
    const QString strPath = m_files.Write(QStringLiteral("read.log"), Lines(0, 3));
    QVERIFY(LoadAndWait(view, strPath));
    m_files.Append(strPath, appended);
    view.OnTimer();
    QCOMPARE(view.Store().ReadOffset(), QFileInfo(strPath).size());
    QVERIFY(!view.IsEarlyTickQueued());
}

void TestLogFollow::resetQuestion_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("answer");
    QTest::addColumn<int>("linesAfter");
    QTest::newRow("truncated, reload") << "truncate" << true << 2;
    QTest::newRow("truncated, decline") << "truncate" << false << 0;
    // As copytruncate leaves it for a moment: followed until lines come.
    QTest::newRow("emptied, reload") << "empty" << true << 0;
    QTest::newRow("rewritten in place, reload") << "rewrite" << true << 5;
    QTest::newRow("replaced by rename, reload") << "rename" << true << 7;
    QTest::newRow("deleted and re-created, reload") << "recreate" << true << 8;
}

// Changes the file in the way the row names, lets one tick notice it and answers the question. On
// yes the path is loaded again and followed; on no the view ends up without a file.
void TestLogFollow::resetQuestion()
{
    QFETCH(QString, how);
    QFETCH(bool, answer);
    QFETCH(int, linesAfter);
    SViewFixture fixture;
    CLogView& view = fixture.view;
    const QString strPath = m_files.Write(QStringLiteral("reset.log"), Lines(0, 5));
    QVERIFY(LoadAndWait(view, strPath));
    if (how == QLatin1String("truncate")) {
        m_files.Write(QStringLiteral("reset.log"), Lines(50, 2));
    } else if (how == QLatin1String("empty")) {
        m_files.Write(QStringLiteral("reset.log"), QByteArray());
    } else if (how == QLatin1String("rewrite")) {
        // Two-digit numbers make this content five bytes longer than the old, so the file has
        // grown and its size alone does not tell a rewrite from an append.
        m_files.Write(QStringLiteral("reset.log"), Lines(90, 5));
    } else if (how == QLatin1String("rename")) {
        const QString strNew = m_files.Write(QStringLiteral("new.log"), Lines(0, 7));
        // QFile::rename does not overwrite an existing file, so the old one is removed first.
        QVERIFY(QFile::remove(strPath) && QFile::rename(strNew, strPath));
    } else {
        QVERIFY(QFile::remove(strPath));
        view.OnTimer();  // the path names nothing for a while
        m_files.Write(QStringLiteral("reset.log"), Lines(0, 8));
    }
    // The question is asked inside OnTimer, so the answer has to be ready by then.
    fixture.prompter.m_yesNoAnswers = {answer};
    view.OnTimer();
    WaitLoaded(view);

    QVERIFY(!fixture.prompter.m_bUnexpected);
    // Guards the access to the first question below.
    QVERIFY(!fixture.prompter.m_asked.isEmpty());
    QCOMPARE(fixture.prompter.m_asked[0].strKind, QStringLiteral("yesno"));
    QCOMPARE(fixture.prompter.m_asked[0].strText, kResetQuestion);
    QCOMPARE(fixture.prompter.m_asked[0].strCaption, QStringLiteral("Erreur"));
    // Each load begins in the no-file state.
    if (!answer) {
        // One reset comes from the first load, the other from dropping the file after the refusal.
        QCOMPARE(fixture.host.m_resets, QList<bool>({false, false}));
        QVERIFY(!view.Store().IsOpen());
        QCOMPARE(view.Store().LineCount(), 0);
        QVERIFY(!view.IsFollowTimerActive());
    } else {
        QCOMPARE(fixture.prompter.m_asked.size(), 1);
        QCOMPARE(fixture.host.m_resets, QList<bool>({false, false}));
        QCOMPARE(fixture.host.m_loaded, QStringList({strPath, strPath}));
        QCOMPARE(view.Store().LineCount(), linesAfter);
        // For the emptied file this is -1, no selection.
        QCOMPARE(view.m_nSelRow, linesAfter - 1);
        QVERIFY(view.m_bFollow);
        QVERIFY(view.IsFollowTimerActive());
        // The reloaded file is followed afresh: no further question.
        view.OnTimer();
        QCOMPARE(fixture.prompter.m_asked.size(), 1);
        m_files.Append(strPath, Lines(200, 1));
        view.OnTimer();
        QCOMPARE(view.Store().LineCount(), linesAfter + 1);
        QCOMPARE(view.Store().LineText(linesAfter), QStringLiteral("2021-03-14 10:00:00 line 200"));
        QCOMPARE(view.m_nTopRow, qMax(0, linesAfter + 1 - view.Page()));
        QCOMPARE(fixture.prompter.m_asked.size(), 1);
    }
}

// Rotation by rename: the writer still appends to the renamed file before
// it opens the new one. Those lines are shown before the question.
void TestLogFollow::rotationShowsTheOldFilesLastLines()
{
    SViewFixture fixture;
    CLogView& view = fixture.view;
    const QString strPath = m_files.Write(QStringLiteral("rotate.log"), Lines(0, 3));
    QVERIFY(LoadAndWait(view, strPath));
    const QString strOld = m_files.Path(QStringLiteral("rotate.log.1"));
    // The store keeps the renamed file open, so lines appended under the new name still reach it.
    QVERIFY(QFile::rename(strPath, strOld));
    m_files.Append(strOld, Lines(3, 2));
    m_files.Write(QStringLiteral("rotate.log"), Lines(100, 1));
    view.OnTimer();
    QCOMPARE(view.Store().LineCount(), 5);
    QCOMPARE(view.Store().LineText(4), QStringLiteral("2021-03-14 10:00:00 line 4"));
    QVERIFY(fixture.prompter.m_asked.isEmpty());

    fixture.prompter.m_yesNoAnswers = {true};
    view.OnTimer();
    WaitLoaded(view);
    QCOMPARE(fixture.prompter.m_asked.size(), 1);
    QCOMPARE(fixture.prompter.m_asked[0].strText, kResetQuestion);
    // After the reload only the new file's single line is there, not added to the old five.
    QCOMPARE(view.Store().LineCount(), 1);
    QCOMPARE(view.Store().LineText(0), QStringLiteral("2021-03-14 10:00:00 line 100"));
    QCOMPARE(fixture.host.m_resets, QList<bool>({false, false}));
    QCOMPARE(fixture.host.m_loaded, QStringList({strPath, strPath}));
}

void TestLogFollow::missingPathKeepsWhatIsShown()
{
    SViewFixture fixture;
    CLogView& view = fixture.view;
    const QString strPath = m_files.Write(QStringLiteral("gone.log"), Lines(0, 4));
    QVERIFY(LoadAndWait(view, strPath));
    const QString strAside = m_files.Path(QStringLiteral("aside.log"));
    QVERIFY(QFile::rename(strPath, strAside));
    // Several ticks without a file at the path must neither ask nor close what is open, since a
    // rotation can leave such a gap.
    for (int i = 0; i < 3; ++i)
        view.OnTimer();
    QCOMPARE(view.Store().LineCount(), 4);
    QCOMPARE(view.Store().LineText(3), QStringLiteral("2021-03-14 10:00:00 line 3"));
    QVERIFY(view.IsFollowTimerActive());
    // The same file back at its path: following goes on.
    QVERIFY(QFile::rename(strAside, strPath));
    m_files.Append(strPath, Lines(4, 1));
    view.OnTimer();
    QCOMPARE(view.Store().LineCount(), 5);
    QVERIFY(fixture.prompter.m_asked.isEmpty());
}

void TestLogFollow::tooManyLines_data()
{
    QTest::addColumn<bool>("following");
    QTest::newRow("loading") << false;
    QTest::newRow("following") << true;
}

// Four lines at most: one more is refused with a box that says why, and
// nothing of the file is kept.
void TestLogFollow::tooManyLines()
{
    QFETCH(bool, following);
    SViewFixture fixture;
    CLogView& view = fixture.view;
    // Set before loading, so that the limit can be reached with five lines.
    view.Store().SetMaxLinesForTest(4);
    // Exactly four lines still load, so in the following case it is the appended fifth that is
    // refused.
    const QString strPath = m_files.Write(QStringLiteral("many.log"), Lines(0, following ? 4 : 5));
    if (following) {
        QVERIFY(LoadAndWait(view, strPath));
        m_files.Append(strPath, Lines(4, 1));
        view.OnTimer();
    } else {
        QVERIFY(!LoadAndWait(view, strPath));
    }
    QCOMPARE(fixture.prompter.m_asked.size(), 1);
    QCOMPARE(fixture.prompter.m_asked[0].strKind, QStringLiteral("error"));
    // The message names the real limit, not the four lines set for the test.
    QCOMPARE(fixture.prompter.m_asked[0].strText, "Fichier trop grand : plus de 2 147 483 647 lignes\n" + strPath);
    // Each load resets once and so does the refusal that drops a loaded file; when the load itself
    // is refused there is only the one.
    QCOMPARE(fixture.host.m_resets, following ? QList<bool>({false, false}) : QList<bool>{false});
    QVERIFY(!view.Store().IsOpen());
    QCOMPARE(view.Store().LineCount(), 0);
    // The memory of the line index has to be released, not just its count set to zero.
    QCOMPARE(view.Store().Lines().MemoryBytes(), std::size_t(0));
    QVERIFY(!view.IsFollowTimerActive());
}

// A real second process writes whole lines, half lines and CR LF pairs
// while the real timer ticks.
void TestLogFollow::writerInAnotherProcess()
{
    SViewFixture fixture;
    CLogView& view = fixture.view;
    const QString strPath = m_files.Write(QStringLiteral("writer.log"), Lines(0, 1));
    QVERIFY(LoadAndWait(view, strPath));
    QProcess writer;
    // Each round writes an entry without its line end, waits, then writes CR LF and a whole detail
    // line, so a tick can fall on a half line. The doubled backslashes leave the escapes to the
    // shell's printf.
    const QString script = QStringLiteral(
        "i=1; while [ $i -le 300 ]; do "
        "printf '2021-03-14 10:00:01 entry %d' $i >> \"$1\"; "
        "sleep 0.002; printf '\\r\\n\\tdetail %d\\n' $i >> \"$1\"; "
        "i=$((i+1)); done");
    // With sh -c, the argument behind the script is $0 and the next one $1, so the path reaches
    // the script without being quoted into it.
    writer.start(QStringLiteral("sh"), {QStringLiteral("-c"), script, QStringLiteral("sh"), strPath});
    QVERIFY(writer.waitForStarted());
    // The waits run the event loop, so the view's own timer ticks while the process writes; the
    // second wait gives it time for the last lines.
    QTRY_COMPARE_WITH_TIMEOUT(writer.state(), QProcess::NotRunning, 60000);
    // One line from the start and two from each of the 300 rounds make 601.
    QTRY_COMPARE_WITH_TIMEOUT(view.Store().LineCount(), 601, 5000);
    for (int i = 1; i <= 300; ++i) {
        QCOMPARE(view.Store().LineText(2 * i - 1), QStringLiteral("2021-03-14 10:00:01 entry %1").arg(i));
        // The TAB at the start of the detail line shows as four spaces.
        QCOMPARE(view.Store().LineText(2 * i), QStringLiteral("    detail %1").arg(i));
        QCOMPARE(view.Store().EntryStart(2 * i), 2 * i - 1);
    }
    QVERIFY(view.m_bFollow);
    QCOMPARE(view.m_nTopRow, qMax(0, 601 - view.Page()));
}

QTEST_MAIN(TestLogFollow)
#include "tst_LogFollow.moc"
