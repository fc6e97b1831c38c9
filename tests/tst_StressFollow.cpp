// SPDX-License-Identifier: MIT
#include "ProcessMemory.h"
#include "ReferenceLog.h"
#include "StoreCheck.h"
#include "StressLog.h"
#include "TestFiles.h"
#include "ViewFixture.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QSet>
#include <QTest>

namespace {

// The short form runs in CI; scripts/stress.sh sets millions.
qint64 LinesToWrite()
{
    const qint64 nLines = qEnvironmentVariable("TARNWELL_STRESS_LINES").toLongLong();
    return nLines > 0 ? nLines : 100000;
}

// The rows the filter keeps, from the plain model: whole entries.
QList<int> ModelFilter(const SReferenceLog& log, const QString& strFilter, int nPos)
{
    QList<int> rows;
    for (qsizetype i = 0; i < log.lines.size();) {
        qsizetype nEnd = i + 1;
        while (nEnd < log.lines.size() && log.lines[nEnd].nPosInEntry > 0)
            ++nEnd;
        bool bPass = false;
        for (qsizetype k = i; k < nEnd && !bPass; ++k)
            bPass = nPos < 0 ? log.lines[k].strText.contains(strFilter)
                             : k == i && QStringView(log.lines[k].strText).mid(nPos).startsWith(strFilter);
        for (qsizetype k = i; bPass && k < nEnd; ++k)
            rows.append(int(k));
        i = nEnd;
    }
    return rows;
}

} // namespace

class TestStressFollow : public QObject
{
    Q_OBJECT

private slots:
    void writerWhileFollowing_data();
    void writerWhileFollowing();

private:
    void Tick(CLogView& view, const QString& strPath, int nFilterPos);

    CTestFiles m_files;
};

// One follow tick as the user sees it: while no log is loaded (the file
// has no line yet, or a reload after a reset found none), the user opens
// it again as the dialog does; after a load the filter is put back on.
void TestStressFollow::Tick(CLogView& view, const QString& strPath, int nFilterPos)
{
    if (view.IsFollowTimerActive()) {
        view.OnTimer();
        WaitLoaded(view);  // a reset reloads the file
    } else {
        view.CloseLog();
        LoadAndWait(view, strPath);
    }
    if (view.IsFollowTimerActive() && !view.Rows().IsFiltered())
        view.ApplyFilter(nFilterPos);
    QCoreApplication::processEvents();
}

void TestStressFollow::writerWhileFollowing_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<int>("filterPos");
    QTest::addColumn<int>("seed");
    QTest::newRow("appended, filter anywhere") << "append" << -1 << 1;
    QTest::newRow("appended, filter at a column") << "append" << CStressLog::kFilterColumn << 2;
    QTest::newRow("truncated and rewritten") << "truncate" << -1 << 3;
    QTest::newRow("replaced by rename") << "rename" << CStressLog::kFilterColumn << 4;
}

// A second process writes while the view follows with a filter on; at the
// end the view holds exactly the file, and the filtered rows exactly the
// passing entries.
void TestStressFollow::writerWhileFollowing()
{
    QFETCH(QString, mode);
    QFETCH(int, filterPos);
    QFETCH(int, seed);
    const qint64 nLines = LinesToWrite();
    SViewFixture fixture;
    CLogView& view = fixture.view;
    fixture.host.m_strFilter = QString::fromLatin1(CStressLog::kFilterText);
    fixture.prompter.m_yesNoAnswers = QList<bool>(1000, true);
    const QString strPath = m_files.Write(QStringLiteral("stress-%1.log").arg(seed), QByteArray());

    ResetPeakResident();
    const qint64 nResident = ResidentBytes();
    QProcess writer;
    writer.setProcessChannelMode(QProcess::ForwardedChannels);
    writer.start(QCoreApplication::applicationDirPath() + QStringLiteral("/tarnwell_stresswriter"),
                 {strPath, QString::number(seed), QString::number(nLines), mode});
    QVERIFY(writer.waitForStarted());
    qint64 nTicks = 0;
    qint64 nHalfLineTicks = 0;  // ticks that found a line still being written
    for (; writer.state() != QProcess::NotRunning; ++nTicks) {
        Tick(view, strPath, filterPos);
        nHalfLineTicks += view.Store().LineBufLen() > 0;
    }
    QCOMPARE(writer.exitStatus(), QProcess::NormalExit);
    QCOMPARE(writer.exitCode(), 0);
    const qint64 nFileSize = QFileInfo(strPath).size();
    for (int i = 0; i < 100 && !(view.IsFollowTimerActive() && view.Store().ReadOffset() == nFileSize); ++i)
        Tick(view, strPath, filterPos);
    const qint64 nPeak = PeakResidentBytes();
    QVERIFY(view.IsFollowTimerActive());
    QVERIFY(!fixture.prompter.m_bUnexpected);
    const qint64 nResets = std::count_if(fixture.prompter.m_asked.cbegin(), fixture.prompter.m_asked.cend(),
                                         [](const CScriptedPrompter::SQuestion& q) { return q.strKind == u"yesno"; });
    QCOMPARE(nResets > 0, mode != u"append");

    QFile file(strPath);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const SReferenceLog model = BuildReferenceLog(file.readAll());
    const int nStored = view.Store().LineCount();
    // Each line carries its number: line i must carry i.
    QSet<qint64> seen;
    qint64 nOutOfOrder = 0;
    for (int i = 0; i < nStored; ++i) {
        const qint64 nNumber = CStressLog::LineNumber(view.Store().LineText(i));
        seen.insert(nNumber);
        nOutOfOrder += nNumber != i;
    }
    const qint64 nWritten = model.lines.size();
    qInfo("%s: %lld ticks, %lld amid a line, %lld resets; lines in the file %lld, stored %d, lost %lld, "
          "duplicated %lld, out of place %lld",
          qPrintable(mode), nTicks, nHalfLineTicks, nResets, nWritten, nStored, nWritten - qint64(seen.size()), nStored - qint64(seen.size()),
          nOutOfOrder);
    const std::size_t nIndexBytes = view.Store().Lines().MemoryBytes();
    qInfo("%s: file %lld bytes, index %zu bytes (%.2f per byte), peak resident %lld bytes, %lld above the start "
          "(%.2f per byte)",
          qPrintable(mode), nFileSize, nIndexBytes, double(nIndexBytes) / nFileSize,
          nPeak, nPeak - nResident, double(nPeak - nResident) / nFileSize);
    if (mode == u"append")
        QCOMPARE(nWritten, nLines);
    QCOMPARE(nStored, int(nWritten));
    QCOMPARE(nOutOfOrder, qint64(0));

    VERIFY_AS_REFERENCE(view.Store(), model);
    if (mode == u"append") {
        CStressLog written(quint32(seed), 0);
        for (const SReferenceLine& expected : model.lines)
            QCOMPARE(QString::fromUtf8(written.NextLine()).replace(u'\t', QLatin1String("    ")), expected.strText);
    }
    const QList<int> followed = view.Rows().FilteredLines();
    QCOMPARE(followed, ModelFilter(model, fixture.host.m_strFilter, filterPos));
    view.ApplyFilter(filterPos);
    QCOMPARE(view.Rows().FilteredLines(), followed);
}

QTEST_MAIN(TestStressFollow)
#include "tst_StressFollow.moc"
