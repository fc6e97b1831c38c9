// SPDX-License-Identifier: MIT
#include "PrinterToFile.h"
#include "ProcessMemory.h"
#include "ReferenceLog.h"
#include "StoreCheck.h"
#include "TestFiles.h"
#include "ViewFixture.h"
#include "res/DefaultEntryRule.h"

#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTest>

namespace {

constexpr qsizetype kLongLine = 50 * 1000 * 1000;

QByteArray LongLine(bool bPlain)
{
    QByteArray line(kLongLine, 'x');
    for (qsizetype i = 0; i < line.size(); i += 97)
        line[i] = char('a' + i % 26);
    if (!bPlain) {
        for (qsizetype i = 500; i + 1 < line.size(); i += 1000) {
            line[i] = '\t';
            line[i + 2] = '\xC3';
            line[i + 3] = '\xA9';
        }
    }
    return "2021-03-14 first\n" + line + "\n2021-03-14 last\n";
}

QByteArray Tabs(bool bLineEnds)
{
    QByteArray bytes(1 << 20, '\t');
    for (qsizetype i = 4095; bLineEnds && i < bytes.size(); i += 4096)
        bytes[i] = '\n';
    return bytes;
}

QByteArray RandomBytes()
{
    QRandomGenerator random(7);
    QByteArray bytes(4 << 20, Qt::Uninitialized);
    random.fillRange(reinterpret_cast<quint32*>(bytes.data()), bytes.size() / 4);
    bytes[0] = 'b';  // no byte-order mark: the model reads UTF-8
    return bytes;
}

// Paints the viewport at once, shown or not, and keeps the worst time.
class CPaintClock
{
public:
    explicit CPaintClock(CLogView& view) : m_view(view) {}
    void Paint()
    {
        QElapsedTimer timer;
        timer.start();
        m_view.viewport()->grab();
        m_nWorstNs = qMax(m_nWorstNs, timer.nsecsElapsed());
    }
    double WorstMs() const { return m_nWorstNs / 1e6; }

private:
    CLogView& m_view;
    qint64 m_nWorstNs = 0;
};

} // namespace

// Files no log should be, and logs no one should write: everything is
// read right and the view keeps painting. Paint times and memory are
// printed, not checked.
class TestOddFiles : public QObject
{
    Q_OBJECT

private slots:
    void oddFiles_data();
    void oddFiles();
    void growsOneByteEachTick();
    void startOfByteOrderMarkAlone_data();
    void startOfByteOrderMarkAlone();

private:
    CTestFiles m_files;
};

void TestOddFiles::oddFiles_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("50 MB line, ASCII") << LongLine(true);
    QTest::newRow("50 MB line, tabs and UTF-8") << LongLine(false);
    QTest::newRow("only tabs") << Tabs(false);
    QTest::newRow("only tabs and line ends") << Tabs(true);
    QTest::newRow("random bytes") << RandomBytes();
}

void TestOddFiles::oddFiles()
{
    QFETCH(QByteArray, bytes);
    SViewFixture fixture;
    CLogView& view = fixture.view;
    const SReferenceLog model = BuildReferenceLog(bytes);
    ResetPeakResident();
    const qint64 nResident = ResidentBytes();
    QElapsedTimer load;
    load.start();
    QCOMPARE(LoadAndWait(view, m_files.Write(QStringLiteral("odd.log"), bytes)), !model.lines.isEmpty());
    const qint64 nLoadMs = load.elapsed();
    if (model.lines.isEmpty()) {
        QCOMPARE(view.Store().LineCount(), 0);
        QCOMPARE(fixture.prompter.m_asked.size(), 1);
        QCOMPARE(fixture.prompter.m_asked[0].strKind, QStringLiteral("error"));
        return;
    }
    QVERIFY(fixture.prompter.m_asked.isEmpty());

    // Every row from the top, at the left, the middle and the right end
    // of the longest line.
    CPaintClock clock(view);
    for (int nRow = 0; nRow < view.GetRowCount(); nRow += view.Page()) {
        view.ScrollToRow(nRow);
        for (int nCol : {0, view.Store().MaxLineLen() / 2, view.Store().MaxLineLen() - 10}) {
            view.OnHScroll(CLogView::SB_THUMBTRACK, nCol);
            clock.Paint();
        }
    }
    const qint64 nGrowth = PeakResidentBytes() - nResident;
    qInfo("%s: %lld bytes, load %lld ms, worst paint %.1f ms, peak memory growth %lld bytes (%.2f per byte)",
          QTest::currentDataTag(), qint64(bytes.size()), nLoadMs, clock.WorstMs(), nGrowth,
          double(nGrowth) / double(bytes.size()));
    QVERIFY(view.m_nLeftCol > 0 || view.Store().MaxLineLen() < view.HPage());
    VERIFY_AS_REFERENCE(view.Store(), model);
}

// The slowest writer: lines, CR LF pairs and UTF-8 sequences arrive a
// byte at a time, each byte read by its own tick.
void TestOddFiles::growsOneByteEachTick()
{
    const QByteArray start = "2021-03-14 start\n";
    QByteArray bytes = start;
    for (int i = 0; i < 40; ++i)
        bytes += "2021-03-14 entry " + QByteArray::number(i) + " caf\xC3\xA9\r\n\tat \xF0\x9F\x98\x80 " + QByteArray(i, 'y') + '\n';
    SViewFixture fixture;
    CLogView& view = fixture.view;
    const QString strPath = m_files.Write(QStringLiteral("slow.log"), start);
    QVERIFY(LoadAndWait(view, strPath));
    CPaintClock clock(view);
    for (qsizetype i = start.size(); i < bytes.size(); ++i) {
        m_files.Append(strPath, bytes.mid(i, 1));
        view.OnTimer();
        clock.Paint();
    }
    VERIFY_AS_REFERENCE(view.Store(), BuildReferenceLog(bytes));
    QVERIFY(view.m_bFollow);
    QCOMPARE(view.m_nTopRow, qMax(0, view.Store().LineCount() - view.Page()));
    QVERIFY(fixture.prompter.m_asked.isEmpty());
    qInfo("%lld ticks of one byte, worst paint %.1f ms", qint64(bytes.size() - start.size()), clock.WorstMs());
}

void TestOddFiles::startOfByteOrderMarkAlone_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("FE") << QByteArray("\xFE");
    QTest::newRow("FF") << QByteArray("\xFF");
    QTest::newRow("EF BB") << QByteArray("\xEF\xBB");
}

// A file that ends within what could start a byte-order mark has none: its
// bytes are one line of UTF-8 text, invalid bytes shown as U+FFFD, read to
// its end as a finished file is, and printed.
void TestOddFiles::startOfByteOrderMarkAlone()
{
    QFETCH(QByteArray, bytes);
    const QString strPath = m_files.Write(QStringLiteral("bom.log"), bytes);
    const QString strText = QString::fromUtf8(bytes);
    QVERIFY(strText.contains(QChar::ReplacementCharacter));

    CLogStore store(DefaultEntryRule());
    QVERIFY(store.OpenFile(strPath));
    QCOMPARE(store.ReadWhole(), CLogStore::EWholeRead::Read);
    store.StoreUnfinishedLine();
    QCOMPARE(store.Encoding(), EEncoding::Utf8);
    QCOMPARE(store.LineCount(), 1);
    QCOMPARE(store.LineText(0), strText);

    SPrinter printer(QString(), -1, false);
    QCOMPARE(printer.printer.PrintFile(strPath, false), CLogPrinter::EResult::Printed);
    QCOMPARE(printer.Printed(), strText.toUtf8() + '\n');
}

QTEST_MAIN(TestOddFiles)
#include "tst_OddFiles.moc"
