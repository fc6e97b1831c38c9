// SPDX-License-Identifier: MIT
#include "DesktopSession.h"
#include "TestFiles.h"
#include "app/DialogUnits.h"
#include "res/DialogTemplate.h"

#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTest>

#include <functional>

namespace {

constexpr QRgb kGutter = qRgb(190, 190, 190);
constexpr QRgb kPage = qRgb(250, 250, 250);
constexpr QRgb kSelectedEntry = qRgb(230, 230, 230);
constexpr QRgb kFrame = qRgb(0, 0, 255);
constexpr QRgb kMarkInner = qRgb(234, 183, 102);
constexpr QRgb kWhite = qRgb(255, 255, 255);
// How long the program may take to show what an action did: generous, for
// a loaded machine.
constexpr int kPatienceMs = 20000;
constexpr int kStartTries = 3;

QByteArray Entry(int n, const QByteArray& strText)
{
    return "2021-03-14 10:00:" + QByteArray::number(10 + n) + " " + strText + '\n';
}

} // namespace

// The real program in a real X server, used with the mouse and keyboard
// from outside, and checked on screenshots.
class TestEndToEnd : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();
    void windowTitleAndSize();
    void viewIsDrawnWhereItShould();
    void followsAppendedLines();
    void searchSelectsAndFilterNarrows();
    void marksAndMarkNavigation();
    void copiedTextReachesOtherPrograms();
    void openDialogCancelledChangesNothing();
    void resetQuestionAnsweredBothWays();
    void pipedInputShownThenQuitCleanly();

private:
    QPoint ControlCenter(int nId) const;
    QRect ViewRect() const;
    // Screen y of the middle of each drawn row, from the line numbers.
    QList<int> RowCenters(const QImage& shot) const;
    // Starts a new X server and the program in it: its main window, or 0
    // and why not.
    qulonglong StartProgram(QString* pstrWhy);
    QImage Shot(const QString& strStep);
    // Takes screenshots until one shows what is awaited, or the patience
    // runs out; the last screenshot.
    QImage WaitForShot(const QString& strStep, const std::function<bool(const QImage&)>& shows);
    QImage WaitForRows(int nRows, const QString& strStep);
    bool HasColorInRow(const QImage& shot, int yRow, int xFrom, int xTo, QRgb color) const;

    CTestFiles m_files;
    CDesktopSession m_session;
    QProcess m_app;
    QString m_strLog;
    qulonglong m_nWindow = 0;
    QRect m_rcWindow;
    CDialogUnits m_units{1, 1};
    QString m_strShotDir;
    QStringList m_shotsOfThisTest;
};

void TestEndToEnd::initTestCase()
{
    m_strShotDir = QStringLiteral(TARNWELL_E2E_SHOTS);
    QDir().mkpath(m_strShotDir);
    m_strLog = m_files.Write(QStringLiteral("live.log"),
                             Entry(0, "start of the log") + Entry(1, "a line with the needle") + Entry(2, "third"));
    // Rarely, and only in whole CI runs, a server that named its display
    // and answered xdotool still refused the program: a new server and
    // program get another try, as does a server that did not answer, before
    // that fails the suite.
    QString strWhy;
    for (int nTry = 0; nTry < kStartTries && m_nWindow == 0; ++nTry) {
        m_nWindow = StartProgram(&strWhy);
        if (m_nWindow == 0)
            qWarning("%s", qPrintable(strWhy));
    }
    QVERIFY2(m_nWindow != 0, qPrintable(strWhy));
    // The template's 553 x 223 units give the window's size: the base
    // units follow, and with them where each control is. The window may
    // still be placed once it shows: its geometry holds once the log's
    // three lines are drawn where it puts the view.
    const bool bPlaced = QTest::qWaitFor(
        [this] {
            m_rcWindow = m_session.WindowGeometry(m_nWindow);
            m_units = CDialogUnits(qRound(m_rcWindow.width() * 4.0 / 553), qRound(m_rcWindow.height() * 8.0 / 223));
            return RowCenters(Shot(QStringLiteral("placed"))).size() == 3;
        },
        kPatienceMs);
    QVERIFY2(bPlaced, "the log's lines were not drawn where the window's geometry puts the view");
    QCOMPARE(m_units.ToPixels(DialogTemplate::MainSize()), m_rcWindow.size());
    cleanup();  // its screenshots too stay only on failure
}

qulonglong TestEndToEnd::StartProgram(QString* pstrWhy)
{
    if (m_app.state() != QProcess::NotRunning) {
        m_app.kill();
        m_app.waitForFinished(5000);
    }
    m_session.Stop();
    if (!m_session.Start()) {
        *pstrWhy = QStringLiteral("Xvfb could not be started");
        return 0;
    }
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), m_session.Display());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_files.Path(QStringLiteral("config")));
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    m_app.setProcessEnvironment(env);
    // Where a person looks when the window does not show; a pipe nobody
    // reads could also fill up and stop the program.
    m_app.setStandardOutputFile(QProcess::nullDevice());
    const QString strErrorsPath = m_strShotDir + QStringLiteral("/tarnwell-stderr.txt");
    m_app.setStandardErrorFile(strErrorsPath);
    m_app.start(QStringLiteral(TARNWELL_BINARY), {m_strLog});
    if (!m_app.waitForStarted()) {
        *pstrWhy = QStringLiteral("the program did not start: ") + m_app.errorString();
        return 0;
    }
    // A program that ended shows no window later.
    qulonglong nWindow = 0;
    static_cast<void>(QTest::qWaitFor(
        [&] {
            nWindow = m_session.WaitForWindow(QStringLiteral("^Tarnwell - "), 0);
            return nWindow != 0 || m_app.state() == QProcess::NotRunning;
        },
        3 * kPatienceMs));
    if (nWindow == 0) {
        QFile errors(strErrorsPath);
        const QString strErrors = errors.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(errors.readAll()) : QString();
        const QString strFate = m_app.state() == QProcess::NotRunning ? QStringLiteral("the program ended")
                                                                      : QStringLiteral("the program still runs");
        *pstrWhy = QStringLiteral("the main window did not show on %1; %2; it wrote:\n%3")
                       .arg(m_session.Display(), strFate, strErrors);
    }
    return nWindow;
}

void TestEndToEnd::cleanupTestCase()
{
    m_app.terminate();
    m_app.waitForFinished(5000);
}

// Screenshots stay only for a person to look at a failure.
void TestEndToEnd::cleanup()
{
    if (!QTest::currentTestFailed())
        for (const QString& strPath : std::as_const(m_shotsOfThisTest))
            QFile::remove(strPath);
    m_shotsOfThisTest.clear();
}

QPoint TestEndToEnd::ControlCenter(int nId) const
{
    for (const DialogTemplate::SItem& item : DialogTemplate::MainItems())
        if (item.nId == nId)
            return m_rcWindow.topLeft() + m_units.ToPixels(item.rc).center();
    return {};
}

QRect TestEndToEnd::ViewRect() const
{
    for (const DialogTemplate::SItem& item : DialogTemplate::MainItems())
        if (item.nId == DialogTemplate::IDC_LOG_VIEW)
            return m_units.ToPixels(item.rc).translated(m_rcWindow.topLeft());
    return {};
}

QList<int> TestEndToEnd::RowCenters(const QImage& shot) const
{
    const QRect rcView = ViewRect();
    QList<int> centers;
    int nRunStart = -1;
    for (int y = rcView.top(); y <= rcView.bottom() + 1; ++y) {
        bool bDigit = false;
        // Digits are white on grey, with grey shades at their edges; the
        // marks column tells the gutter from a scroll bar.
        const bool bGutter = y <= rcView.bottom() && shot.pixel(rcView.left() + 55, y) == kGutter;
        for (int x = rcView.left() + 2; x < rcView.left() + 52 && bGutter && !bDigit; ++x)
            bDigit = qMin(qMin(qRed(shot.pixel(x, y)), qGreen(shot.pixel(x, y))), qBlue(shot.pixel(x, y))) >= 220;
        if (bDigit && nRunStart < 0)
            nRunStart = y;
        if (!bDigit && nRunStart >= 0) {
            centers.append((nRunStart + y - 1) / 2);
            nRunStart = -1;
        }
    }
    return centers;
}

QImage TestEndToEnd::Shot(const QString& strStep)
{
    const QString strPath = m_strShotDir + u'/' + strStep + QStringLiteral(".png");
    if (!m_shotsOfThisTest.contains(strPath))
        m_shotsOfThisTest.append(strPath);
    return m_session.Screenshot(strPath);
}

QImage TestEndToEnd::WaitForShot(const QString& strStep, const std::function<bool(const QImage&)>& shows)
{
    QImage shot;
    // What the last shot lacks, the caller's checks on it tell.
    static_cast<void>(QTest::qWaitFor(
        [&] {
            shot = Shot(strStep);
            return shows(shot);
        },
        kPatienceMs));
    return shot;
}

QImage TestEndToEnd::WaitForRows(int nRows, const QString& strStep)
{
    return WaitForShot(strStep, [this, nRows](const QImage& shot) { return RowCenters(shot).size() == nRows; });
}

bool TestEndToEnd::HasColorInRow(const QImage& shot, int yRow, int xFrom, int xTo, QRgb color) const
{
    for (int x = xFrom; x < xTo; ++x)
        if (shot.pixel(x, yRow) == color)
            return true;
    return false;
}

void TestEndToEnd::windowTitleAndSize()
{
    QCOMPARE(m_session.Xdo({QStringLiteral("getwindowname"), QString::number(m_nWindow)}),
             QStringLiteral("Tarnwell - ") + m_strLog);
    QVERIFY(m_rcWindow.width() > 500 && m_rcWindow.height() > 200);
    const QString strHints = m_session.Run(QStringLiteral("xprop"), {QStringLiteral("-id"), QString::number(m_nWindow),
                                                                     QStringLiteral("WM_NORMAL_HINTS")});
    QVERIFY2(strHints.contains(QStringLiteral("minimum size: %1 by %2").arg(m_rcWindow.width()).arg(m_rcWindow.height())),
             qPrintable(strHints));
    // The command became the window's program in the same process, which
    // keeps the command's name.
    QFile name(QStringLiteral("/proc/%1/comm").arg(m_app.processId()));
    QVERIFY(name.open(QIODevice::ReadOnly));
    QCOMPARE(name.readAll(), QByteArray("tarnwell\n"));
}

void TestEndToEnd::viewIsDrawnWhereItShould()
{
    const QImage shot = WaitForRows(3, QStringLiteral("view"));
    const QList<int> rows = RowCenters(shot);
    QCOMPARE(rows.size(), 3);
    const QRect rcView = ViewRect();
    const int yLast = rows.last();
    QCOMPARE(shot.pixel(rcView.left() + 3, rows.first()), kGutter);      // gutter band
    QCOMPARE(shot.pixel(rcView.left() + 52, rows.first()), kPage);       // separator
    QCOMPARE(shot.pixel(rcView.left() + 60, rows.first()), kGutter);     // marks column
    // The last entry is selected: its band right of the text, its frame.
    QCOMPARE(shot.pixel(rcView.right() - 30, yLast), kSelectedEntry);
    QCOMPARE(shot.pixel(rcView.right() - 30, rows.first()), kPage);
    QCOMPARE(shot.pixel(rcView.left(), yLast), kFrame);
    QVERIFY(shot.pixel(rcView.left(), rows.first()) != kFrame);
}

void TestEndToEnd::followsAppendedLines()
{
    QProcess writer;
    writer.start(QStringLiteral("sh"), {QStringLiteral("-c"),
                                        QStringLiteral("printf '%s\\n' '2021-03-14 10:01:00 more' '  detail' "
                                                       "'2021-03-14 10:01:01 again' >> \"$1\""),
                                        QStringLiteral("sh"), m_strLog});
    QVERIFY(writer.waitForFinished());
    const QImage shot = WaitForRows(6, QStringLiteral("follow"));
    QCOMPARE(RowCenters(shot).size(), 6);
}

void TestEndToEnd::searchSelectsAndFilterNarrows()
{
    m_session.Click(ControlCenter(DialogTemplate::IDC_SEARCH));
    m_session.TypeText(QStringLiteral("needle"));
    m_session.Click(ControlCenter(DialogTemplate::IDC_LOG_TOP));
    m_session.Click(ControlCenter(DialogTemplate::IDC_SEARCH_NEXT));
    const QRect rcView = ViewRect();
    const QImage shot = WaitForShot(QStringLiteral("search"), [&](const QImage& shot) {
        const QList<int> rows = RowCenters(shot);
        return rows.size() == 6 && HasColorInRow(shot, rows[1], rcView.left() + 80, rcView.right(), kWhite);
    });
    const QList<int> rows = RowCenters(shot);
    QCOMPARE(rows.size(), 6);
    // Selected text is white on the highlight; no other text is white.
    QVERIFY(HasColorInRow(shot, rows[1], rcView.left() + 80, rcView.right(), kWhite));
    QVERIFY(!HasColorInRow(shot, rows[0], rcView.left() + 80, rcView.right(), kWhite));

    m_session.Click(ControlCenter(DialogTemplate::IDC_FILTER_ADD_TEXT));
    QCOMPARE(RowCenters(WaitForRows(1, QStringLiteral("filter"))).size(), 1);
    m_session.Click(ControlCenter(DialogTemplate::IDC_FILTER_REMOVE));
    QCOMPARE(RowCenters(WaitForRows(6, QStringLiteral("unfiltered"))).size(), 6);
}

void TestEndToEnd::marksAndMarkNavigation()
{
    const QRect rcView = ViewRect();
    QList<int> rows = RowCenters(Shot(QStringLiteral("before-mark")));
    QCOMPARE(rows.size(), 6);
    m_session.Click(QPoint(rcView.left() + 64, rows[2]));
    m_session.Click(ControlCenter(DialogTemplate::IDC_LOG_BOTTOM));
    const auto isMarked = [&](const QImage& shot) {
        return HasColorInRow(shot, rows[2], rcView.left() + 54, rcView.left() + 76, kMarkInner);
    };
    QImage shot = WaitForShot(QStringLiteral("marked"), [&](const QImage& shot) {
        return isMarked(shot) && shot.pixel(rcView.left(), rows[5]) == kFrame;
    });
    QVERIFY(isMarked(shot));
    QCOMPARE(shot.pixel(rcView.left(), rows[5]), kFrame);
    m_session.Click(ControlCenter(DialogTemplate::IDC_MARK_TOP));
    shot = WaitForShot(QStringLiteral("mark-top"),
                       [&](const QImage& shot) { return shot.pixel(rcView.left(), rows[2]) == kFrame; });
    QCOMPARE(shot.pixel(rcView.left(), rows[2]), kFrame);
    QVERIFY(shot.pixel(rcView.left(), rows[5]) != kFrame);
}

// A text dragged over is the primary selection at once; Ctrl+C puts it on
// the clipboard, and with no text selected, the selected entry.
void TestEndToEnd::copiedTextReachesOtherPrograms()
{
    const QRect rcView = ViewRect();
    const QList<int> rows = RowCenters(Shot(QStringLiteral("before-copy")));
    QCOMPARE(rows.size(), 6);
    const QString strLine = QString::fromLatin1(Entry(1, "a line with the needle")).trimmed();
    // From the text's first column to past the line's end.
    m_session.Drag(QPoint(rcView.left() + 80, rows[1]), QPoint(rcView.right() - 30, rows[1]));
    QTRY_COMPARE_WITH_TIMEOUT(m_session.Selection(QStringLiteral("primary")), strLine, kPatienceMs);
    m_session.Key(QStringLiteral("ctrl+c"));
    QTRY_COMPARE_WITH_TIMEOUT(m_session.Selection(QStringLiteral("clipboard")), strLine, kPatienceMs);

    m_session.Click(QPoint(rcView.left() + 20, rows[3]));
    m_session.Key(QStringLiteral("ctrl+c"));
    QTRY_COMPARE_WITH_TIMEOUT(m_session.Selection(QStringLiteral("clipboard")),
                              QStringLiteral("2021-03-14 10:01:00 more\n  detail"), kPatienceMs);
}

void TestEndToEnd::openDialogCancelledChangesNothing()
{
    const QString strTitle = m_session.Xdo({QStringLiteral("getwindowname"), QString::number(m_nWindow)});
    m_session.Click(ControlCenter(DialogTemplate::IDC_LOG_OPEN));
    QTRY_VERIFY_WITH_TIMEOUT(!m_session.OtherWindows(m_nWindow).isEmpty(), kPatienceMs);
    const qulonglong nDialog = m_session.OtherWindows(m_nWindow).constFirst();
    QVERIFY2(m_session.WaitForFocus(nDialog, kPatienceMs), "the open dialog did not get the keyboard");
    Shot(QStringLiteral("open-dialog"));
    m_session.PointAt(nDialog);
    m_session.Key(QStringLiteral("Escape"));
    QTRY_VERIFY_WITH_TIMEOUT(m_session.OtherWindows(m_nWindow).isEmpty(), kPatienceMs);
    QCOMPARE(m_session.Xdo({QStringLiteral("getwindowname"), QString::number(m_nWindow)}), strTitle);
    // What the dialog covered is drawn again once it is gone.
    QCOMPARE(RowCenters(WaitForRows(6, QStringLiteral("after-open"))).size(), 6);
}

void TestEndToEnd::resetQuestionAnsweredBothWays()
{
    const auto truncateAndAnswer = [this](const QByteArray& content, const QString& strKey) {
        m_files.Write(QStringLiteral("live.log"), content);
        const qulonglong nBox = m_session.WaitForWindow(QStringLiteral("^Erreur$"), kPatienceMs);
        QVERIFY2(nBox != 0, "no reload question");
        QVERIFY2(m_session.WaitForFocus(nBox, kPatienceMs), "the question did not get the keyboard");
        Shot(QStringLiteral("question"));
        m_session.PointAt(nBox);
        m_session.Key(strKey);
        QTRY_VERIFY_WITH_TIMEOUT(!m_session.WindowExists(QStringLiteral("^Erreur$")), kPatienceMs);
    };
    truncateAndAnswer(Entry(5, "rewritten") + Entry(6, "shorter"), QStringLiteral("Return"));
    QCOMPARE(RowCenters(WaitForRows(2, QStringLiteral("reloaded"))).size(), 2);
    truncateAndAnswer(Entry(7, "once more"), QStringLiteral("Escape"));
    QCOMPARE(RowCenters(WaitForRows(0, QStringLiteral("declined"))).size(), 0);
}

// `cmd | tarnwell`: standard input is shown, titled as such, through a
// spool only its user reads; SIGTERM, as a terminal's Ctrl+C or a logout
// would send, closes the program with its spool.
void TestEndToEnd::pipedInputShownThenQuitCleanly()
{
    const QString strCache = m_files.Path(QStringLiteral("cache"));
    QProcess app;
    QProcessEnvironment env = m_app.processEnvironment();
    env.insert(QStringLiteral("XDG_CACHE_HOME"), strCache);
    // Under the address sanitizer, the leak check at exit would report what
    // the system's D-Bus library keeps, not ours; the exit itself is checked.
    const QString strAsan = env.value(QStringLiteral("ASAN_OPTIONS"));
    env.insert(QStringLiteral("ASAN_OPTIONS"),
               (strAsan.isEmpty() ? QString() : strAsan + u':') + QStringLiteral("detect_leaks=0"));
    app.setProcessEnvironment(env);
    app.setStandardOutputFile(QProcess::nullDevice());
    app.start(QStringLiteral(TARNWELL_BINARY), QStringList());
    QVERIFY(app.waitForStarted());
    const QByteArray input = Entry(0, "piped in") + Entry(1, "and more");
    app.write(input);
    const qulonglong nWindow = m_session.WaitForWindow(QStringLiteral("^Tarnwell - entrée standard$"), 3 * kPatienceMs);
    QVERIFY2(nWindow != 0, "no window for standard input");
    const QDir spools(strCache + QStringLiteral("/Tarnwell"), QStringLiteral("spool-*"));
    QTRY_COMPARE_WITH_TIMEOUT(spools.entryList(QDir::Files).size(), 1, kPatienceMs);
    const QString strSpool = spools.entryInfoList(QDir::Files).constFirst().filePath();
    QCOMPARE(QFileInfo(strSpool).permissions(), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);
    QTRY_COMPARE_WITH_TIMEOUT(QFileInfo(strSpool).size(), qint64(input.size()), kPatienceMs);

    app.terminate();
    QVERIFY(app.waitForFinished(kPatienceMs));
    QCOMPARE(app.exitStatus(), QProcess::NormalExit);
    QCOMPARE(app.exitCode(), 0);
    QVERIFY(!QFileInfo::exists(strSpool));
}

QTEST_GUILESS_MAIN(TestEndToEnd)
#include "tst_EndToEnd.moc"
