// SPDX-License-Identifier: MIT
#include "ProcessMemory.h"
#include "TestFiles.h"
#include "ViewFixture.h"

#include <QTest>

#include <memory>

namespace {

// The progress test expects the load to be still under way when LoadLog returns, so the log has to
// be long enough to take a while to read.
constexpr int kBigLines = 400000;
const QString kLoading = QStringLiteral("Chargement : ");

} // namespace

// The log is read on a worker thread: the view answers meanwhile, and a
// load given up leaves nothing behind.
class TestLogLoading : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void progressThenTheLoadedLog();
    void cancelledLoad_data();
    void cancelledLoad();

private:
    CTestFiles m_files;
    QString m_strBig;
};

void TestLogLoading::initTestCase()
{
    // Written once and shared by the tests, which open it and leave it unchanged.
    m_strBig = m_files.WriteLines(QStringLiteral("big.log"), kBigLines);
}

void TestLogLoading::progressThenTheLoadedLog()
{
    SViewFixture fixture;
    CLogView& view = fixture.view;
    QVERIFY(view.LoadLog(m_strBig));
    QVERIFY(view.IsLoading());
    QVERIFY2(fixture.host.m_strStatus.startsWith(kLoading), qPrintable(fixture.host.m_strStatus));
    // The host hears of a loaded file at the end of the load, not when LoadLog returns true.
    QVERIFY(fixture.host.m_loaded.isEmpty());

    QVERIFY(WaitLoaded(view));
    QCOMPARE(fixture.host.m_loaded, QStringList{m_strBig});
    // The no-file state while it loaded, and nothing more.
    QCOMPARE(fixture.host.m_resets, QList<bool>{false});
    QVERIFY(!fixture.host.m_strStatus.startsWith(kLoading));
    QCOMPARE(view.Store().LineCount(), kBigLines);
    // Without a filter rows and lines agree: 400000 lines leave row 399999 selected, with
    // following on.
    QCOMPARE(view.m_nSelRow, kBigLines - 1);
    QVERIFY(view.m_bFollow);
    QVERIFY(fixture.prompter.m_asked.isEmpty());
}

void TestLogLoading::cancelledLoad_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("another file opened") << "open";
    QTest::newRow("log closed") << "close";
    QTest::newRow("view destroyed") << "destroy";
}

void TestLogLoading::cancelledLoad()
{
    QFETCH(QString, how);
    auto pFixture = std::make_unique<SViewFixture>();
    CLogView& view = pFixture->view;
    // Counted once the view exists but before the load, so a worker that outlives its load shows
    // as one thread too many at the end.
    const int nThreads = ThreadCount();
    QVERIFY(view.LoadLog(m_strBig));
    if (how == u"open") {
        const QString strSmall = m_files.WriteLines(QStringLiteral("small.log"), 3);
        // The big load is given up before the small one starts. Had its result still been
        // delivered, the host's list would hold two names instead of one.
        view.CloseLog();
        QVERIFY(LoadAndWait(view, strSmall));
        QCOMPARE(view.Store().LineCount(), 3);
        QCOMPARE(view.m_nSelRow, 2);
        QCOMPARE(pFixture->host.m_loaded, QStringList{strSmall});
    } else if (how == u"close") {
        view.CloseLog();
        QVERIFY(!view.IsLoading());
        QVERIFY(!view.Store().IsOpen());
        QCOMPARE(view.GetRowCount(), 0);
        // The worker's last word, if it was on its way, is dropped.
        QTest::qWait(50);
        QVERIFY(pFixture->host.m_loaded.isEmpty());
        QCOMPARE(pFixture->host.m_resets, QList<bool>{false});
    } else {
        // Destroys the view in mid-load. The reference above refers into the fixture and must not
        // be used from here on.
        pFixture.reset();
        QTest::qWait(50);
    }
    // Null after the destroy case, which has no prompter left to look at.
    if (pFixture)
        QVERIFY(pFixture->prompter.m_asked.isEmpty());
    QCOMPARE(ThreadCount(), nThreads);
}

QTEST_MAIN(TestLogLoading)
#include "tst_LogLoading.moc"
