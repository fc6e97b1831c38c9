// SPDX-License-Identifier: MIT
#include "ScriptedPrompter.h"
#include "TestFiles.h"
#include "ViewFixture.h"
#include "app/TarnwellDlg.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

// Settings the program cannot use: it starts, loads logs and behaves as
// with no saved search, and saving tells the user nothing.
class TestOddSettings : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void unusableStore_data();
    void unusableStore();

private:
    QTemporaryDir m_settingsDir;
    CTestFiles m_files;
    QString m_strLog;
};

void TestOddSettings::initTestCase()
{
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_settingsDir.path());
    // Where the program looks for files it must not read: Qt's default place.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_settingsDir.path()));
    m_strLog = m_files.WriteLines(QStringLiteral("a.log"), 10);
}

void TestOddSettings::unusableStore_data()
{
    QTest::addColumn<QString>("damage");
    QTest::addColumn<QByteArray>("content");
    const QByteArray valid = "[General]\nFilterText=abc\nOffset=2\n";
    QTest::newRow("store is a folder") << "folder" << QByteArray();
    QTest::newRow("settings folder is a file") << "file" << valid;
    QTest::newRow("store unreadable") << "unreadable" << valid;
    // Opening a FIFO for reading waits for a writer.
    QTest::newRow("store is a FIFO") << "fifo" << QByteArray();
    QTest::newRow("organisation's store is a FIFO") << "organisation fifo" << valid;
    // The two values are read each on its own: a readable offset would
    // still fill the position, so these stores hold one value alone.
    QTest::newRow("text of an unknown type")
        << "content" << QByteArray("[General]\nFilterText=@Variant(\\0\\0\\0\\x7f\\0\\0\\0\\x4junk)\n");
    QTest::newRow("text is a size") << "content" << QByteArray("[General]\nFilterText=@Size(1 2)\n");
    QTest::newRow("text is a number list") << "content" << QByteArray("[General]\nFilterText=1, 2, 3\n");
    QTest::newRow("text in another section") << "content" << QByteArray("[Other]\nFilterText=abc\n");
    QTest::newRow("offset above the int range") << "content" << QByteArray("[General]\nOffset=99999999999\n");
    QTest::newRow("offset below the int range") << "content" << QByteArray("[General]\nOffset=-4294967291\n");
}

void TestOddSettings::unusableStore()
{
    QFETCH(QString, damage);
    QFETCH(QByteArray, content);
    const QString strFolder = m_settingsDir.filePath(QStringLiteral("Tarnwell"));
    const QString strStore = strFolder + QStringLiteral("/Filter.conf");
    const QString strOrganizationStore = m_settingsDir.filePath(QStringLiteral("Tarnwell.conf"));
    QDir(strFolder).removeRecursively();
    QFile::remove(strFolder);
    QFile::remove(strOrganizationStore);
    if (damage == u"file") {
        QVERIFY(QFile::copy(m_files.Write(QStringLiteral("store"), content), strFolder));
    } else {
        QVERIFY(QDir().mkpath(strFolder));
        if (damage == u"folder")
            QVERIFY(QDir().mkpath(strStore));
        else if (damage == u"fifo")
            QCOMPARE(::mkfifo(QFile::encodeName(strStore).constData(), 0600), 0);
        else
            QVERIFY(QFile::copy(m_files.Write(QStringLiteral("store"), content), strStore));
    }
    if (damage == u"organisation fifo")
        QCOMPARE(::mkfifo(QFile::encodeName(strOrganizationStore).constData(), 0600), 0);
    if (damage == u"unreadable") {
        if (::geteuid() == 0)
            QSKIP("root reads files whatever their permissions");
        QVERIFY(QFile::setPermissions(strStore, QFileDevice::WriteOwner));
    }

    CScriptedPrompter prompter;
    CTarnwellDlg dlg(prompter);
    dlg.show();
    dlg.OpenLog(m_strLog);
    WaitLoaded(dlg.m_wndLogView);
    QCOMPARE(dlg.m_wndLogView.Store().LineCount(), 10);
    QVERIFY(!dlg.m_btnSettingLoad.isEnabled());
    dlg.SetSearchText(QStringLiteral("typed"));
    dlg.UpdateSearchControls();
    // Reached as when the store was damaged after the load.
    dlg.m_btnSettingLoad.setEnabled(true);
    dlg.m_btnSettingLoad.click();
    QCOMPARE(dlg.m_editSearch.text(), QString());
    QCOMPARE(dlg.m_editPosition.text(), QString());
    QVERIFY(!dlg.m_chkPosition.isChecked());

    dlg.SetSearchText(QStringLiteral("new"));
    dlg.UpdateSearchControls();
    dlg.m_btnSettingSave.click();
    QVERIFY(prompter.m_asked.isEmpty());
}

QTEST_MAIN(TestOddSettings)
#include "tst_OddSettings.moc"
