// SPDX-License-Identifier: MIT
#include "TestFiles.h"
#include "logstore/ChangeWatch.h"

#include <QFile>
#include <QTest>

#include <cstdio>

namespace {

// Long enough never to be reached by a change; a quiet file waits it out.
constexpr int kNoticeMs = 10000;
// For rows that expect no wake: the wait then runs its full length, so this is what each of them
// costs.
constexpr int kQuietMs = 300;

// std::rename is used because QFile::rename refuses to replace a file that exists.
bool RenameOver(const QString& strFrom, const QString& strTo)
{
    return std::rename(QFile::encodeName(strFrom).constData(), QFile::encodeName(strTo).constData()) == 0;
}

} // namespace

class TestChangeWatch : public QObject
{
    Q_OBJECT

private slots:
    void wakesOnAChangeAtThePath_data();
    void wakesOnAChangeAtThePath();
    void followsTheFileThatTakesThePath_data();
    void followsTheFileThatTakesThePath();

private:
    // Changes the log at strPath as the row says; false when it could not.
    bool Change(const QString& how, const QString& strPath);

    // One folder serves all rows of both tests, so files left by an earlier row are still there:
    // the second test's "rename away" finds the watched.log.1 of the first.
    CTestFiles m_files;
};

// The replacing file is written into the watched folder after the watch began, so "rename over"
// stirs up the folder before it touches the path. A name that matches no branch gives false, which
// fails the row at the caller's QVERIFY.
bool TestChangeWatch::Change(const QString& how, const QString& strPath)
{
    if (how == QLatin1String("append"))
        m_files.Append(strPath, "2021-03-14 more\n");
    else if (how == QLatin1String("truncate"))
        return QFile::resize(strPath, 0);
    else if (how == QLatin1String("rename away"))
        return RenameOver(strPath, strPath + QStringLiteral(".1"));
    else if (how == QLatin1String("rename over"))
        return RenameOver(m_files.Write(QStringLiteral("new.log"), "2021-03-14 new\n"), strPath);
    else if (how == QLatin1String("delete"))
        return QFile::remove(strPath);
    else if (how == QLatin1String("write another file"))
        m_files.Write(QStringLiteral("other.log"), "2021-03-14 other\n");
    else if (how == QLatin1String("rename another file"))
        return RenameOver(m_files.Write(QStringLiteral("a.log"), "x\n"), m_files.Path(QStringLiteral("b.log")));
    else
        return how == QLatin1String("nothing");
    return true;
}

void TestChangeWatch::wakesOnAChangeAtThePath_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("wakes");
    QTest::newRow("written") << "append" << true;
    QTest::newRow("truncated") << "truncate" << true;
    QTest::newRow("renamed away") << "rename away" << true;
    QTest::newRow("another file renamed over it") << "rename over" << true;
    QTest::newRow("deleted") << "delete" << true;
    // The rows from here on must not wake. The last two change files beside the log, so a watch
    // that reported whatever happens in the folder would fail them.
    QTest::newRow("quiet") << "nothing" << false;
    QTest::newRow("another file of the folder written") << "write another file" << false;
    QTest::newRow("another file of the folder renamed") << "rename another file" << false;
}

void TestChangeWatch::wakesOnAChangeAtThePath()
{
    QFETCH(QString, how);
    QFETCH(bool, wakes);
    const QString strPath = m_files.Write(QStringLiteral("watched.log"), "2021-03-14 first\n");
    CChangeWatch watch;
    if (watch.Descriptor() < 0)
        QSKIP("no file-system notice on this system");
    watch.Watch(strPath);
    // The log was written before the watch began, and that write must not count as a change.
    // Checked here, a notice left over cannot pass for the one the row is about.
    QVERIFY(!watch.TakeChanges());
    QVERIFY(Change(how, strPath));
    // A row that should wake gets the long limit, which a slow machine may need but which ends
    // with the change; the quiet rows get the short one.
    QCOMPARE(watch.WaitForChange(wakes ? kNoticeMs : kQuietMs), wakes);
    // The notice was taken: nothing more until the next change.
    QVERIFY(!watch.TakeChanges());
}

void TestChangeWatch::followsTheFileThatTakesThePath_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("renamed over") << "rename over";
    QTest::newRow("renamed away, then made anew") << "rename away";
    QTest::newRow("deleted, then made anew") << "delete";
}

// Once another file took the path, a write to it wakes.
void TestChangeWatch::followsTheFileThatTakesThePath()
{
    QFETCH(QString, how);
    const QString strPath = m_files.Write(QStringLiteral("watched.log"), "2021-03-14 first\n");
    CChangeWatch watch;
    if (watch.Descriptor() < 0)
        QSKIP("no file-system notice on this system");
    watch.Watch(strPath);
    QVERIFY(Change(how, strPath));
    // Renaming over has already put a new file at the path. The other two ways leave the path
    // empty, so the new file is made here.
    if (how != QLatin1String("rename over"))
        m_files.Write(QStringLiteral("watched.log"), "2021-03-14 anew\n");
    QVERIFY(watch.WaitForChange(kNoticeMs));
    // Nothing may be left over from the switch, or the second wait below could end on an old
    // notice instead of on the append.
    QVERIFY(!watch.TakeChanges());

    // This write goes to the new file. A watch still tied to the first file, now renamed or
    // deleted, would not see it and the wait would run out.
    m_files.Append(strPath, "2021-03-14 more\n");
    QVERIFY(watch.WaitForChange(kNoticeMs));
    QVERIFY(!watch.TakeChanges());
}

QTEST_GUILESS_MAIN(TestChangeWatch)
#include "tst_ChangeWatch.moc"
