// SPDX-License-Identifier: MIT
#include "DialogFixture.h"
#include "app/DialogUnits.h"
#include "logstore/LogFile.h"
#include "res/DialogTemplate.h"

#include <QDir>
#include <QFileInfo>
#include <QScreen>
#include <QScopeGuard>
#include <QTest>

#include <climits>
#include <cstdio>

#include <sys/stat.h> // mkdir(): folders deeper than an absolute name can reach
#include <unistd.h>   // chdir()

using namespace DialogTemplate;

namespace {

// Controls enabled when no log is ready for use: at the start, while one loads, and after a failed
// or cancelled load. The lists here are in no particular order; enabledControls() sorts their sum
// before comparing.
const QList<int> kStart = {IDC_LOG_OPEN, IDC_LOG_VIEW, IDC_STATUS};
// IDC_SETTING_LOAD and IDC_POSITION are left out because a loaded log is not enough for them: the
// first also needs a stored search, the second a ticked box and a text that is not blank.
const QList<int> kLoaded = kStart
    + QList<int>{IDC_SEARCH, IDC_POSITION_CHECK, IDC_LOG_TOP, IDC_SELECTED, IDC_LOG_BOTTOM, IDC_SETTING_SAVE};
// Added to kLoaded once the search field holds something other than blanks.
const QList<int> kSearch = {IDC_SEARCH_UP, IDC_SEARCH_DOWN, IDC_SEARCH_PREVIOUS, IDC_SEARCH_NEXT, IDC_FILTER_ADD_TEXT};
const QList<int> kFilter = {IDC_FILTER_TEXT_VIEW, IDC_FILTER_REMOVE};
const QList<int> kMarks = {IDC_MARK_TOP, IDC_MARK_UP, IDC_MARK_DOWN, IDC_MARK_BOTTOM, IDC_MARK_REMOVE};
const QList<int> kBegin = {IDC_BEGIN, IDC_BEGIN_REMOVE};
// A log of about 300 MB: its load lasts long enough to act meanwhile.
constexpr int kBigLines = 3'000'000;

} // namespace

// Each test drives a real dialog, with the answers to its questions scripted in m_pPrompter and
// the questions recorded in m_asked. Many checks read the view's fields directly. QObject has to
// stay the first base class, as moc requires.
class TestTarnwellDlg : public QObject, private CDialogFixture
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void dialogUnitsConvertEachEdge_data();
    void dialogUnitsConvertEachEdge();
    void windowFollowsTheTemplate();
    void resizingStretchesOnlyTheView();
    void toolTipsHaveTheirTexts_data();
    void toolTipsHaveTheirTexts();
    void enterAndEscapeDoNotClose();
    void closingStopsFollowing();
    void openCommand();
    void failedOpenKeepsTheTitle();
    void namesThatAreNoUtf8_data();
    void namesThatAreNoUtf8();
    void deepRelativeNameOpens();
    void f1ShowsTheAboutBox();
    void enabledControls_data();
    void enabledControls();
    void commandsReachTheView();
    void commandsWaitForASecondLoad();

private:
    void Apply(const QString& strStep);
    QPoint MarksPoint(int nRow) const;
    QList<int> EnabledControls();

    QString m_strLogA;
    QString m_strLogB;
    QString m_strLogBig;
};

// The logs are written once for the whole run, since three million lines are too many to write for
// each row. Tests share them and must leave them unchanged; a test that appends uses a file of its
// own.
void TestTarnwellDlg::initTestCase()
{
    m_strLogA = m_files.WriteLines(QStringLiteral("a.log"), 40);
    m_strLogB = m_files.WriteLines(QStringLiteral("b.log"), 3);
    m_strLogBig = m_files.WriteWideLines(QStringLiteral("big.log"), kBigLines);
}

// Runs before each data row, so the rows start from a new dialog. The settings outlive a dialog:
// without clear(), the text stored by the "saved search stored" row would enable IDC_SETTING_LOAD
// in the rows after it.
void TestTarnwellDlg::init()
{
    Settings().clear();
    QVERIFY(Start());
}

// The prompter's flag is checked here for each test and row, so the tests need not repeat it. It
// is read before the dialog is destroyed.
void TestTarnwellDlg::cleanup()
{
    QVERIFY(!m_pPrompter->m_bUnexpected);
    m_pDlg.reset();
}

void TestTarnwellDlg::dialogUnitsConvertEachEdge_data()
{
    // Edges are converted and rounded, and sizes follow from them. For the open button, left 7
    // gives 10.5, rounded to 11, and right 70 gives 105, so the width is 94. Top 7 gives 11.375,
    // so 11, and bottom 53 gives 86.125, so 86, a height of 75.
    QTest::addColumn<QRect>("rcUnits");
    QTest::addColumn<QRect>("rcPixels");
    // Base units 6 x 13: a horizontal unit is 1.5 px, a vertical 1.625 px.
    QTest::newRow("open button") << QRect(7, 7, 63, 46) << QRect(11, 11, 94, 75);
    // This row tells the two ways of rounding apart: the edges give 819 - 11 = 808, while the
    // width alone, 539 x 1.5 = 808.5, would round up to 809.
    QTest::newRow("view") << QRect(7, 78, 539, 128) << QRect(11, 127, 808, 208);
    QTest::newRow("check box") << QRect(408, 7, 10, 14) << QRect(612, 11, 15, 23);
    // Four horizontal and eight vertical units make exactly one base unit each way, so nothing is
    // rounded.
    QTest::newRow("origin") << QRect(0, 0, 4, 8) << QRect(0, 0, 6, 13);
}

void TestTarnwellDlg::dialogUnitsConvertEachEdge()
{
    QFETCH(QRect, rcUnits);
    QFETCH(QRect, rcPixels);
    QCOMPARE(CDialogUnits(6, 13).ToPixels(rcUnits), rcPixels);
}

void TestTarnwellDlg::windowFollowsTheTemplate()
{
    CTarnwellDlg& dlg = *m_pDlg;
    // The expected pixels come from the dialog's own font, so the test holds whatever font the
    // machine has.
    const CDialogUnits units = CDialogUnits::FromFont(dlg.font());
    QVERIFY(units.BaseX() > 0 && units.BaseY() > 0);
    QCOMPARE(dlg.windowTitle(), QStringLiteral("Tarnwell"));
    QCOMPARE(dlg.size(), units.ToPixels(MainSize()));
    // On a screen smaller than the template the minimum gives way, so that the window can still be
    // made to fit.
    QCOMPARE(dlg.minimumSize(), dlg.size().boundedTo(dlg.screen()->availableGeometry().size()));
    const Qt::WindowFlags flags = dlg.windowFlags();
    QVERIFY(flags.testFlag(Qt::WindowStaysOnTopHint));
    QVERIFY(flags.testFlag(Qt::WindowMinimizeButtonHint));
    QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));
    for (const SItem& item : MainItems()) {
        QRect rcExpected = units.ToPixels(item.rc);
        // The view and the status line are placed by the resize rule.
        if (item.nId == IDC_LOG_VIEW)
            rcExpected.setHeight(rcExpected.height() - 1);
        // QRect's bottom() is the last row inside the rectangle, so height() - 2 leaves one free
        // row of pixels below the status line.
        if (item.nId == IDC_STATUS)
            rcExpected.moveBottom(dlg.height() - 2);
        QCOMPARE(dlg.Control(item.nId)->geometry(), rcExpected);
    }
    QVERIFY(dlg.m_wndLogView.hasFocus());
}

void TestTarnwellDlg::resizingStretchesOnlyTheView()
{
    CTarnwellDlg& dlg = *m_pDlg;
    // Taken before the resize, so the expected places are differences from the real ones and do
    // not depend on the rounding of dialog units.
    QHash<int, QRect> before;
    for (const SItem& item : MainItems())
        before[item.nId] = dlg.Control(item.nId)->geometry();
    dlg.resize(dlg.size() + QSize(100, 50));
    // Waits until the dialog has handled the resize. The other controls are then compared at once,
    // without a wait of their own.
    QTRY_COMPARE(dlg.m_wndLogView.size(), before[IDC_LOG_VIEW].size() + QSize(100, 50));
    for (const SItem& item : MainItems()) {
        QRect rcExpected = before[item.nId];
        // The view takes the whole growth, 100 wide and 50 high. The status line moves down by 50
        // and keeps its width; the other controls stay where they were.
        if (item.nId == IDC_LOG_VIEW)
            rcExpected.setSize(rcExpected.size() + QSize(100, 50));
        if (item.nId == IDC_STATUS)
            rcExpected.translate(0, 50);
        QCOMPARE(dlg.Control(item.nId)->geometry(), rcExpected);
    }
}

void TestTarnwellDlg::toolTipsHaveTheirTexts_data()
{
    QTest::addColumn<int>("nId");
    // Texts are compared to the letter, key names included, so a new wording or shortcut in the
    // dialog needs the same change here. An empty string means that the control must have no tip.
    QTest::addColumn<QString>("strTip");
    // Each control's text, then its key when it has one.
    const QList<QPair<int, QString>> tips = {
        {IDC_LOG_OPEN, QStringLiteral("Ouvrir un fichier log (Ctrl+O)")},
        {IDC_LOG_TOP, QStringLiteral("Sélectionner la première entrée du log (Ctrl+Home)")},
        {IDC_LOG_BOTTOM, QStringLiteral("Sélectionner la dernière entrée du log (active aussi  le déroulé temps réel) (Ctrl+End)")},
        {IDC_SEARCH_UP, QStringLiteral("Rechercher l'entrée précédente contenant le texte saisi à partir de la sélection courante (Ctrl+Shift+F3)")},
        {IDC_SEARCH_DOWN, QStringLiteral("Rechercher l'entrée suivante contenant le texte saisi à partir de la sélection courante (Ctrl+F3)")},
        {IDC_SEARCH_PREVIOUS, QStringLiteral("Rechercher le texte saisi en remontant le log à partir de la sélection courante (Shift+F3)")},
        {IDC_SEARCH_NEXT, QStringLiteral("Rechercher le texte saisi en descendant le log à partir de la sélection courante (F3)")},
        {IDC_SELECTED, QStringLiteral("Afficher la sélection courante")},
        {IDC_SEARCH, QStringLiteral("Saisir le texte de recherche/filtage (Sélection du texte possible dans le log directement également)")},
        {IDC_POSITION, QStringLiteral("Saisir la position du premier caractère pour la recherche/filtrage sur la première ligne des entrées du log")},
        {IDC_POSITION_CHECK, QStringLiteral("Activer la recherche/filtrage débutant à une position donnée sur la première ligne des entrées du log")},
        {IDC_FILTER_ADD_TEXT, QStringLiteral("Activer le filtrage à partir des informations saisies")},
        {IDC_FILTER_TEXT_VIEW, QStringLiteral("Visualiser les informations relatives au filtrage en cours")},
        {IDC_FILTER_REMOVE, QStringLiteral("Supprimer le filtrage en cours")},
        {IDC_SETTING_LOAD, QStringLiteral("Recharger les informations de recherche/filtrage sauvegardées")},
        {IDC_SETTING_SAVE, QStringLiteral("Sauvegarder les informations saisies de recherche/filtrage")},
        {IDC_MARK_TOP, QStringLiteral("Sélectionner la première entrée marquée du log")},
        {IDC_MARK_BOTTOM, QStringLiteral("Sélectionner la dernière entrée marquée du log")},
        {IDC_MARK_UP, QStringLiteral("Rechercher l'entrée marquée précédente à partir de la sélection courante (Shift+F2)")},
        {IDC_MARK_DOWN, QStringLiteral("Rechercher l'entrée marquée suivante à partir de la sélection courante (F2)")},
        {IDC_MARK_REMOVE, QStringLiteral("Supprimer toutes les marques existantes")},
        {IDC_BEGIN, QStringLiteral("Afficher l'entrée relative au marqueur de début")},
        {IDC_BEGIN_REMOVE, QStringLiteral("Supprimer le marqueur de début")},
        {IDC_LOG_VIEW, QString()},
        {IDC_STATUS, QString()},
    };
    // Rows are named by control number, which is what a failure shows.
    for (const auto& [nId, strTip] : tips)
        QTest::addRow("%d", nId) << nId << strTip;
}

void TestTarnwellDlg::toolTipsHaveTheirTexts()
{
    QFETCH(int, nId);
    QFETCH(QString, strTip);
    QCOMPARE(m_pDlg->Control(nId)->toolTip(), strTip);
}

void TestTarnwellDlg::enterAndEscapeDoNotClose()
{
    CTarnwellDlg& dlg = *m_pDlg;
    dlg.OpenLog(m_strLogA);
    // Escape during a load cancels it, so the keys are sent once the log is there.
    WaitLoaded(dlg.m_wndLogView);
    QTest::keyClicks(&dlg.m_editSearch, QStringLiteral("line"));
    // The keys go to the window, the search field and the view, as each may handle them in its own
    // way. A plain Qt dialog would close on Escape and press its default button on Enter. The
    // casts give the list a single element type.
    for (QWidget* pTarget : {static_cast<QWidget*>(&dlg), static_cast<QWidget*>(&dlg.m_editSearch),
                             static_cast<QWidget*>(&dlg.m_wndLogView)}) {
        for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape})
            QTest::keyClick(pTarget, key);
    }
    QVERIFY(dlg.isVisible());
    // The keys must not clear or alter what was typed either.
    QCOMPARE(dlg.m_editSearch.text(), QStringLiteral("line"));
}

void TestTarnwellDlg::closingStopsFollowing()
{
    CTarnwellDlg& dlg = *m_pDlg;
    dlg.OpenLog(m_strLogA);
    WaitLoaded(dlg.m_wndLogView);
    QVERIFY(dlg.m_wndLogView.IsFollowTimerActive());
    // close() returns false when the window refuses to close.
    QVERIFY(dlg.close());
    QVERIFY(!dlg.isVisible());
    QVERIFY(!dlg.m_wndLogView.IsFollowTimerActive());
    // Closing also empties the store; stopping the timer alone would leave the lines in memory.
    QCOMPARE(dlg.m_wndLogView.Store().LineCount(), 0);
}

void TestTarnwellDlg::openCommand()
{
    CTarnwellDlg& dlg = *m_pDlg;
    // Answers are used in order, one for each open question; an empty name stands for a cancelled
    // dialog.
    m_pPrompter->m_openAnswers = {m_strLogA, QString()};
    dlg.m_btnLogOpen.click();
    WaitLoaded(dlg.m_wndLogView);
    QCOMPARE(m_pPrompter->m_asked.size(), 1);
    QCOMPARE(m_pPrompter->m_asked[0].strKind, QStringLiteral("open"));
    QCOMPARE(m_pPrompter->m_asked[0].strText,
             QStringLiteral("Text File (*.log);;Journaux tournés (*.log.* *.gz);;Tous les fichiers (*)"));
    QCOMPARE(dlg.windowTitle(), QStringLiteral("Tarnwell - ") + QDir::toNativeSeparators(m_strLogA));
    QCOMPARE(dlg.m_wndLogView.Store().LineCount(), 40);
    // A load leaves the last row, 39, selected. Row 7 therefore shows whether the cancelled open
    // below reloads the log or moves the selection.
    dlg.m_wndLogView.m_nSelRow = 7;

    // Cancelled: nothing changes, not even the view.
    dlg.m_btnLogOpen.click();
    QCOMPARE(m_pPrompter->m_asked.size(), 2);
    QCOMPARE(dlg.windowTitle(), QStringLiteral("Tarnwell - ") + QDir::toNativeSeparators(m_strLogA));
    QCOMPARE(dlg.m_wndLogView.Store().LineCount(), 40);
    QCOMPARE(dlg.m_wndLogView.m_nSelRow, 7);
    // Cancelling must not stop the follow of the log already open.
    QVERIFY(dlg.m_wndLogView.IsFollowTimerActive());
}

void TestTarnwellDlg::failedOpenKeepsTheTitle()
{
    CTarnwellDlg& dlg = *m_pDlg;
    dlg.OpenLog(m_strLogA);
    WaitLoaded(dlg.m_wndLogView);
    const QString strTitle = dlg.windowTitle();
    // Assigned after the first load, which went through OpenLog() and asked nothing, so the two
    // questions counted below are the open dialog and the error.
    m_pPrompter->m_openAnswers = {m_files.Path(QStringLiteral("missing.log"))};
    dlg.m_btnLogOpen.click();
    QCOMPARE(m_pPrompter->m_asked.size(), 2);
    QCOMPARE(m_pPrompter->m_asked[1].strKind, QStringLiteral("error"));
    QCOMPARE(dlg.windowTitle(), strTitle);
    // The first log is given up even though the new one cannot be opened: its title stays, but its
    // lines are gone and the controls are back to those of the start.
    QCOMPARE(dlg.m_wndLogView.Store().LineCount(), 0);
    QCOMPARE(EnabledControls(), kStart);
}

void TestTarnwellDlg::namesThatAreNoUtf8_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::newRow("byte FF") << QByteArray("bad\xFFname.log");
    // The literal is split in two because a hex escape takes as many hex digits as follow: joined,
    // the b of "but" would be read as part of the escape.
    QTest::newRow("Latin-1 accent") << QByteArray("d\xE9" "but.log");
    QTest::newRow("cut sequence") << QByteArray("cut\xE2\x82.log");
    // ED B2 80 would be U+DC80, half of a surrogate pair, which UTF-8 does not allow.
    QTest::newRow("encoded surrogate") << QByteArray("s\xED\xB2\x80.log");
    // Valid UTF-8 that holds a real U+FFFD, the character that also stands for undecodable bytes,
    // so its presence alone must not be taken for a damaged name. The last character lies beyond
    // U+FFFF and takes two QChars.
    QTest::newRow("UTF-8 with U+FFFD and a pair") << QByteArray("ok\xEF\xBF\xBD\xF0\x9F\x93\x9C.log");
}

// Opened by the bytes of a relative name, as from the command line, and
// followed; the title shows the name as Qt decodes it.
void TestTarnwellDlg::namesThatAreNoUtf8()
{
    QFETCH(QByteArray, name);
    CTarnwellDlg& dlg = *m_pDlg;
    const QByteArray path = m_files.NativePath(name);
    // QTemporaryDir removes files by their names as Qt decodes them.
    const auto removeFile = qScopeGuard([&path] { std::remove(path.constData()); });
    CTestFiles::WriteNative(path, "2021-03-14 one\n2021-03-14 two\n");
    const QString strCurrent = QDir::currentPath();
    // The name given to OpenLog() is relative, so the current folder has to be the one the file is
    // in.
    QVERIFY(QDir::setCurrent(QFileInfo(m_strLogA).path()));
    dlg.OpenLog(CLogFile::NameFromNative(name));
    WaitLoaded(dlg.m_wndLogView);
    // The folder is changed back before more text is added, so following has to find the file
    // without help from the current folder.
    QVERIFY(QDir::setCurrent(strCurrent));
    QCOMPARE(dlg.m_wndLogView.Store().LineCount(), 2);
    // fromUtf8() puts U+FFFD for bytes it cannot decode, so the title can differ from the name on
    // disk while the file is still found by its bytes.
    QCOMPARE(dlg.windowTitle(), QStringLiteral("Tarnwell - ") + QDir::toNativeSeparators(QString::fromUtf8(path)));
    // The last argument makes this an append: the two lines stay and a third follows.
    CTestFiles::WriteNative(path, "2021-03-14 three\n", true);
    QTRY_COMPARE(dlg.m_wndLogView.Store().LineCount(), 3);
    QVERIFY(m_pPrompter->m_asked.isEmpty());
}

// A name from the current folder opens, though made absolute it would be
// longer than the system opens.
void TestTarnwellDlg::deepRelativeNameOpens()
{
    const QString strCurrent = QDir::currentPath();
    const QByteArray base = QFile::encodeName(QFileInfo(m_strLogA).path());
    const QByteArray name = "deep.log";
    QList<QByteArray> folders;
    QByteArray relative;
    // The length of base, a slash, the folders with a slash after each, and the file name. It
    // holds until relative itself gets the file name, after which the name would be counted twice.
    const auto absoluteSize = [&] { return base.size() + 1 + relative.size() + name.size(); };
    // Makes one folder and steps into it, so each system call sees a short name however deep the
    // folder is. The name is recorded first, so the cleanup below knows the whole way down.
    const auto addFolder = [&](const QByteArray& folder) {
        folders.append(folder);
        relative += folder + '/';
        return ::mkdir(folder.constData(), 0700) == 0 && ::chdir(folder.constData()) == 0;
    };
    // Undone from the inside out: no absolute name reaches that deep.
    const auto removeFolders = qScopeGuard([&] {
        // Walks down again from base, as the test may have ended in any folder. bIn turns false at
        // the first step that fails, which stops the removal of folders from a place other than
        // the expected one.
        bool bIn = ::chdir(base.constData()) == 0;
        for (const QByteArray& folder : std::as_const(folders))
            bIn = bIn && ::chdir(folder.constData()) == 0;
        std::remove(name.constData());
        // A folder can be removed only when empty and from its parent, hence the step up before
        // each rmdir() and the order from the last folder to the first.
        for (qsizetype i = folders.size() - 1; i >= 0 && bIn; --i)
            bIn = ::chdir("..") == 0 && ::rmdir(folders[i].constData()) == 0;
        QDir::setCurrent(strCurrent);
    });
    QVERIFY(::chdir(base.constData()) == 0);
    // Folders of 200 bytes, then one that takes the absolute name just past
    // the limit.
    while (absoluteSize() + 201 < PATH_MAX)
        QVERIFY(addFolder(QByteArray(200, 'd')));
    // The loop leaves between 1 and 201 bytes to PATH_MAX. A name of that many bytes plus its
    // slash ends one past it: with a limit of 4096 and a size of 4000, 96 letters and a slash give
    // 4097. The folder's own name stays within the usual 255 bytes.
    QVERIFY(addFolder(QByteArray(PATH_MAX - absoluteSize(), 'e')));
    // Written by its bare name from inside the deepest folder, since the absolute name is too long
    // to open.
    CTestFiles::WriteNative(name, "2021-03-14 one\n2021-03-14 two\n");
    QVERIFY(absoluteSize() > PATH_MAX);
    relative += name;
    // The relative name must be within the limit, or a failed open would say nothing about how the
    // dialog handles the name.
    QVERIFY(relative.size() < PATH_MAX);
    // Back to the folder that the relative name starts from; the load needs it as the current one.
    QVERIFY(::chdir(base.constData()) == 0);

    CTarnwellDlg& dlg = *m_pDlg;
    dlg.OpenLog(QFile::decodeName(relative));
    QVERIFY(WaitLoaded(dlg.m_wndLogView));
    QCOMPARE(dlg.m_wndLogView.Store().LineCount(), 2);
    QVERIFY(m_pPrompter->m_asked.isEmpty());
}

void TestTarnwellDlg::f1ShowsTheAboutBox()
{
    // Sent to the view, which has the focus when the window opens, so the key has to work from
    // there and not just from the window.
    QTest::keyClick(&m_pDlg->m_wndLogView, Qt::Key_F1);
    QCOMPARE(m_pPrompter->m_asked.size(), 1);
    QCOMPARE(m_pPrompter->m_asked[0].strKind, QStringLiteral("about"));
}

// A point in the marks column at mid-height of the row, in viewport coordinates. With rows 16
// pixels high and row 2 at the top, row 5 gives y = 3 x 16 + 8 = 56. The row has to be in sight,
// so callers scroll first or pass the top row.
QPoint TestTarnwellDlg::MarksPoint(int nRow) const
{
    const CLogView& view = m_pDlg->m_wndLogView;
    return QPoint(view.m_gutter.m_nxMarks + 10, (nRow - view.m_nTopRow) * view.m_nLineHeight + view.m_nLineHeight / 2);
}

// Sorted by number, as MainItems() gives the controls in the template's order; expected lists have
// to be sorted before they are compared with this.
QList<int> TestTarnwellDlg::EnabledControls()
{
    QList<int> ids;
    for (const SItem& item : MainItems())
        if (m_pDlg->Control(item.nId)->isEnabled())
            ids.append(item.nId);
    std::sort(ids.begin(), ids.end());
    return ids;
}

// One step of a user's session, as the enabling table names it.
void TestTarnwellDlg::Apply(const QString& strStep)
{
    CTarnwellDlg& dlg = *m_pDlg;
    // Everything after the first space, so a path with spaces stays whole: "mark 3" gives "3".
    const QString strArg = strStep.section(u' ', 1);
    if (strStep.startsWith(u"open ")) {
        m_pPrompter->m_openAnswers = {strArg == u"a" ? m_strLogA : strArg == u"b" ? m_strLogB : strArg};
        dlg.m_btnLogOpen.click();
        // The result is not checked, because a step may name a missing file; the caller's
        // comparison of the controls shows how the load ended.
        WaitLoaded(dlg.m_wndLogView);
    } else if (strStep == u"start opening big") {
        m_pPrompter->m_openAnswers = {m_strLogBig};
        dlg.m_btnLogOpen.click();
        // Returns with the load still running, for the steps or checks that follow. The file's
        // size is what keeps the load from ending first. A failure here leaves Apply() only, and
        // the caller goes on.
        QVERIFY(dlg.m_wndLogView.IsLoading());
    } else if (strStep == u"escape") {
        QTest::keyClick(&dlg.m_wndLogView, Qt::Key_Escape);
    } else if (strStep == u"cancel open") {
        m_pPrompter->m_openAnswers = {QString()};
        dlg.m_btnLogOpen.click();
    } else if (strStep.startsWith(u"type ")) {
        // Skips the five characters of "type " and keeps the blanks after them, so "type" with
        // four spaces types three.
        QTest::keyClicks(&dlg.m_editSearch, strStep.mid(5));
    } else if (strStep.startsWith(u"stored ")) {
        // Written straight to the settings, without the save button. The row that uses it does so
        // before its open step.
        Settings().setValue(QStringLiteral("FilterText"), strArg);
    } else if (strStep == u"check") {
        dlg.m_chkPosition.click();
    } else if (strStep == u"filter") {
        dlg.m_btnFilterAddText.click();
    } else if (strStep == u"remove filter") {
        dlg.m_btnFilterRemove.click();
    } else if (strStep.startsWith(u"mark ")) {
        // Row numbers in steps count from the log's first row. Scrolling to the top brings low
        // rows into sight before MarksPoint() works out where to click.
        dlg.m_wndLogView.ScrollToRow(0);
        QTest::mouseClick(dlg.m_wndLogView.viewport(), Qt::LeftButton, Qt::NoModifier, MarksPoint(strArg.toInt()));
    } else if (strStep == u"clear marks") {
        dlg.m_btnMarkRemove.click();
    } else if (strStep.startsWith(u"begin ")) {
        dlg.m_wndLogView.ScrollToRow(0);
        // In the same column the left button toggles a mark and the right one sets the start
        // marker.
        QTest::mouseClick(dlg.m_wndLogView.viewport(), Qt::RightButton, Qt::NoModifier, MarksPoint(strArg.toInt()));
    } else if (strStep == u"remove begin") {
        dlg.m_btnBeginRemove.click();
    } else {
        // A misspelt step fails the row instead of being passed over.
        QFAIL(qPrintable(QStringLiteral("unknown step ") + strStep));
    }
}

void TestTarnwellDlg::enabledControls_data()
{
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QList<int>>("enabled");
    const QString strMissing = m_files.Path(QStringLiteral("missing.log"));
    // Turns on each optional group except the stored search. Rows that add a step to it show what
    // that step takes away or leaves.
    const QStringList full = {"open a", "type line", "check", "filter", "mark 1", "mark 3", "begin 2"};
    QTest::newRow("start") << QStringList() << kStart;
    QTest::newRow("loaded") << QStringList{"open a"} << kLoaded;
    QTest::newRow("saved search stored") << QStringList{"stored x", "open a"} << kLoaded + QList<int>{IDC_SETTING_LOAD};
    QTest::newRow("search text typed") << QStringList{"open a", "type abc"} << kLoaded + kSearch;
    // Blanks count as no text, here and in the next row with the box ticked.
    QTest::newRow("blank search text") << QStringList{"open a", "type    "} << kLoaded;
    QTest::newRow("blank text, box checked") << QStringList{"open a", "check", "type  "} << kLoaded;
    QTest::newRow("position checked") << QStringList{"open a", "check", "type abc"}
                                      << kLoaded + kSearch + QList<int>{IDC_POSITION};
    // The same two conditions as the row above in the other order: the position field has to
    // follow both the box and the text, whichever changes last.
    QTest::newRow("box checked after typing") << QStringList{"open a", "type abc", "check"}
                                              << kLoaded + kSearch + QList<int>{IDC_POSITION};
    QTest::newRow("box unchecked again") << QStringList{"open a", "type abc", "check", "check"} << kLoaded + kSearch;
    QTest::newRow("filter applied") << QStringList{"open a", "type abc", "filter"} << kLoaded + kSearch + kFilter;
    QTest::newRow("filter removed") << QStringList{"open a", "type abc", "filter", "remove filter"}
                                    << kLoaded + kSearch;
    QTest::newRow("marks present") << QStringList{"open a", "mark 1"} << kLoaded + kMarks;
    // Both marks are taken off one by one; the buttons go out with the last of them, not with the
    // first.
    QTest::newRow("mark toggled off") << QStringList{"open a", "mark 1", "mark 3", "mark 1", "mark 3"} << kLoaded;
    QTest::newRow("marks cleared") << QStringList{"open a", "mark 1", "mark 3", "clear marks"} << kLoaded;
    QTest::newRow("marked after clearing") << QStringList{"open a", "mark 1", "clear marks", "mark 3"}
                                           << kLoaded + kMarks;
    QTest::newRow("start marker set") << QStringList{"open a", "begin 2"} << kLoaded + kBegin;
    QTest::newRow("start marker removed") << QStringList{"open a", "begin 2", "remove begin"} << kLoaded;
    QTest::newRow("everything on") << full << kLoaded + kSearch + kFilter + kMarks + kBegin + QList<int>{IDC_POSITION};
    QTest::newRow("after a failed load") << full + QStringList{"open " + strMissing} << kStart;
    // A new log starts afresh: the search text, filter, marks and start marker of the first one no
    // longer enable anything.
    QTest::newRow("after a second open") << full + QStringList{"open b"} << kLoaded;
    // Cancelling the file dialog leaves the log and the state of the controls as they were.
    QTest::newRow("after a cancelled open") << full + QStringList{"cancel open"}
                                            << kLoaded + kSearch + kFilter + kMarks + kBegin + QList<int>{IDC_POSITION};
    QTest::newRow("loaded after a failure") << QStringList{"open " + strMissing, "open a"} << kLoaded;
    QTest::newRow("while a second log loads") << full + QStringList{"start opening big"} << kStart;
    // The first log does not come back when the second one's load is cancelled, so the controls
    // remain those of the start.
    QTest::newRow("after a cancelled load") << full + QStringList{"start opening big", "escape"} << kStart;
    QTest::newRow("loaded after a cancelled load") << full + QStringList{"start opening big", "escape", "open b"}
                                                   << kLoaded;
}

void TestTarnwellDlg::enabledControls()
{
    QFETCH(QStringList, steps);
    QFETCH(QList<int>, enabled);
    for (const QString& strStep : steps)
        Apply(strStep);
    // The rows build their lists by adding groups, so the sum is put in the order
    // EnabledControls() returns.
    std::sort(enabled.begin(), enabled.end());
    QCOMPARE(EnabledControls(), enabled);
    // The flags follow the buttons they stand for.
    QCOMPARE(m_pDlg->m_bSearchText, enabled.contains(IDC_SEARCH_NEXT));
    QCOMPARE(m_pDlg->m_bFilterActive, enabled.contains(IDC_FILTER_REMOVE));
    QCOMPARE(m_pDlg->m_bMarksExist, enabled.contains(IDC_MARK_REMOVE));
}

// Each button reaches the view operation its command names.
void TestTarnwellDlg::commandsReachTheView()
{
    CTarnwellDlg& dlg = *m_pDlg;
    CLogView& view = dlg.m_wndLogView;
    dlg.OpenLog(m_strLogA);
    WaitLoaded(dlg.m_wndLogView);
    // A load ends with the last of the 40 rows selected.
    QCOMPARE(view.m_nSelRow, 39);
    // Stands for text selected within a row. Choosing another row has to drop it, which sets the
    // column back to -1.
    view.m_sel.m_nSelStartCol = 3;
    dlg.m_btnLogTop.click();
    QCOMPARE(view.m_nSelRow, 0);
    QCOMPARE(view.m_sel.m_nSelStartCol, -1);
    QCOMPARE(view.m_nTopRow, 0);
    // Going to the first entry turns follow mode off; going to the last one, below, turns it on
    // again.
    QVERIFY(!view.m_bFollow);

    dlg.m_btnLogBottom.click();
    QCOMPARE(view.m_nSelRow, 39);
    QVERIFY(view.m_bFollow);

    // Set directly, so the selection changes without scrolling: the view is still at the bottom,
    // and the button has to bring row 0 into sight.
    view.m_nSelRow = 0;
    dlg.m_btnSelected.click();
    QVERIFY(view.m_nTopRow <= 0);

    // Matches row 2 and rows 20 to 29. From row 0 the next match is 2, then 20, and the way back
    // gives 2 again: the search starts beyond the selected row, not on it.
    QTest::keyClicks(&dlg.m_editSearch, QStringLiteral("line 2"));
    view.m_nSelRow = 0;
    dlg.m_btnSearchNext.click();
    QCOMPARE(view.m_nSelRow, 2);
    dlg.m_btnSearchNext.click();
    QCOMPARE(view.m_nSelRow, 20);
    dlg.m_btnSearchPrevious.click();
    QCOMPARE(view.m_nSelRow, 2);

    Apply(QStringLiteral("mark 1"));
    Apply(QStringLiteral("mark 5"));
    // With marks on rows 1 and 5 the bottom button gives 5 and the top one 1. The search left row
    // 2 selected, so neither result is where the selection already was.
    dlg.m_btnMarkBottom.click();
    QCOMPARE(view.m_nSelRow, 5);
    dlg.m_btnMarkTop.click();
    QCOMPARE(view.m_nSelRow, 1);
    dlg.m_btnMarkRemove.click();
    // The count and the lines' own marks are kept apart, so both are checked.
    QCOMPARE(view.m_nMarkCount, 0);
    QVERIFY(!view.Store().IsMarked(1));
    QVERIFY(!view.Store().IsMarked(5));

    Apply(QStringLiteral("begin 4"));
    // Moves the selection off the marker's row, so that the button has something to do.
    view.m_nSelRow = 30;
    dlg.m_btnBegin.click();
    QCOMPARE(view.m_nSelRow, 4);
    dlg.m_btnBeginRemove.click();
    QCOMPARE(view.m_nStartMarker, -1);

    dlg.m_btnFilterAddText.click();
    QCOMPARE(dlg.m_strFilterText, QStringLiteral("line 2"));
    // No position was asked for, as the box is not ticked; -1 stands for a search at any place in
    // the line.
    QCOMPARE(dlg.m_nFilterPos, -1);
    QVERIFY(view.Rows().IsFiltered());
    QCOMPARE(view.GetRowCount(), 11);  // line 2 and line 20 to 29
    dlg.m_btnFilterRemove.click();
    QVERIFY(!view.Rows().IsFiltered());
    QCOMPARE(dlg.m_strFilterText, QString());
    QCOMPARE(view.GetRowCount(), 40);
}

// While a second log loads, the first one's commands, whether tried from
// the controls or the view, neither act nor disturb the load.
void TestTarnwellDlg::commandsWaitForASecondLoad()
{
    CTarnwellDlg& dlg = *m_pDlg;
    CLogView& view = dlg.m_wndLogView;
    // Gives the first log a filter, a mark and a start marker, so that the commands below would
    // have something to act on if they got through.
    for (const char* szStep : {"open a", "type line", "filter", "mark 1", "begin 2"})
        Apply(QString::fromLatin1(szStep));
    Apply(QStringLiteral("start opening big"));

    // The open button stays enabled during a load, so the loop below clicks it. The empty answer
    // cancels that open, which must leave the load running.
    m_pPrompter->m_openAnswers = {QString()};
    for (const SItem& item : MainItems()) {
        auto* pButton = qobject_cast<QAbstractButton*>(dlg.Control(item.nId));
        if (pButton && pButton->isEnabled())
            pButton->click();
    }
    // Called on the view itself, past the disabled buttons, since shortcuts and other callers can
    // reach it without them. The view has to refuse on its own while it loads.
    QVERIFY(!view.ApplyFilter(-1));
    view.RemoveFilter();
    view.SearchForward(true);
    view.SearchBackward(false);
    view.SelectMarkForward(true);
    view.SelectMarkBackward(true);
    view.ClearMarks();
    view.ShowStartMarker();
    view.RemoveStartMarker();
    view.SelectFirstRow();
    view.EnsureRowVisible(0);
    const QPoint ptText(view.m_gutter.m_nxText + 20, view.m_nLineHeight / 2);
    // The same attempts by mouse: a mark, a start marker and a double click on text, each on the
    // top row, which is in sight wherever the view has scrolled.
    QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::NoModifier, MarksPoint(view.m_nTopRow));
    QTest::mouseClick(view.viewport(), Qt::RightButton, Qt::NoModifier, MarksPoint(view.m_nTopRow));
    QTest::mouseDClick(view.viewport(), Qt::LeftButton, Qt::NoModifier, ptText);
    QCOMPARE(EnabledControls(), kStart);
    // The load was still under way for all of it, the log's tail shown.
    QVERIFY(view.IsLoading());
    QVERIFY(view.IsShowingTail());
    // The text is kept rather than the row number, because the tail's rows get new numbers once
    // the lines before them are counted.
    const QString strSelected = view.Store().LineText(view.m_nSelRow);

    QVERIFY(WaitLoaded(view));
    // Each line is there and shown, so no command cut the load short, started another or left a
    // filter on the new log.
    QCOMPARE(view.Store().LineCount(), kBigLines);
    QVERIFY(!view.Rows().IsFiltered());
    QCOMPARE(view.GetRowCount(), kBigLines);
    QCOMPARE(view.m_nMarkCount, 0);
    QCOMPARE(view.m_nStartMarker, -1);
    // The row selected in the tail stays selected.
    QCOMPARE(view.Store().LineText(view.m_nSelRow), strSelected);
    QList<int> loaded = kLoaded;
    std::sort(loaded.begin(), loaded.end());
    QCOMPARE(EnabledControls(), loaded);
    // The three opens, the last one during the load, and nothing else.
    QCOMPARE(m_pPrompter->m_asked.size(), 3);
    for (const CScriptedPrompter::SQuestion& question : m_pPrompter->m_asked)
        QCOMPARE(question.strKind, QStringLiteral("open"));
}

QTEST_MAIN(TestTarnwellDlg)
#include "tst_TarnwellDlg.moc"
