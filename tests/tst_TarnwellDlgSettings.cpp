// SPDX-License-Identifier: MIT
#include "DialogFixture.h"
#include "search/SearchText.h"

#include <QFile>
#include <QTest>

// Checks that the search text and position survive a save to the settings and a reload, and that
// damaged settings fall back to missing values. Input() fills the dialog, the save button writes
// "FilterText" and "Offset", and the load button reads them back into the edits. The offset counts
// from 0 while the shown position counts from 1, with -1 for none. Each test starts without a
// settings file and with a loaded log, because loading a log also decides whether the load button
// is enabled.
class TestTarnwellDlgSettings : public QObject, private CDialogFixture
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void saveAndReload_data();
    void saveAndReload();
    void uncheckedBoxSavesNoPosition();
    void blankReloadClearsThePosition();
    void damagedStoreReadsAsMissing_data();
    void damagedStoreReadsAsMissing();
    void saveMendsADamagedSettings();
    void valuesAreReadAfresh();

private:
    std::unique_ptr<CTarnwellDlg> NewLoadedDialog();
    void Input(CTarnwellDlg& dlg, const QString& strText, const QString& strPosition);

    // Path of the log, set once in initTestCase() and reopened by init(), NewLoadedDialog() and
    // single tests.
    QString m_strLog;
};

void TestTarnwellDlgSettings::initTestCase()
{
    m_strLog = m_files.WriteLines(QStringLiteral("a.log"), 10);
}

void TestTarnwellDlgSettings::init()
{
    // Removed before the dialog starts, since values saved by an earlier test or row would
    // otherwise enable the load button.
    QFile::remove(SettingsPath());
    QVERIFY(Start());
    m_pDlg->OpenLog(m_strLog);
    WaitLoaded(m_pDlg->m_wndLogView);
}

void TestTarnwellDlgSettings::cleanup()
{
    // This also requires that damaged settings are handled without asking the user anything.
    QVERIFY(m_pPrompter->m_asked.isEmpty());
    m_pDlg.reset();
}

// A dialog with the log loaded, as in a fresh run of the program.
std::unique_ptr<CTarnwellDlg> TestTarnwellDlgSettings::NewLoadedDialog()
{
    std::unique_ptr<CTarnwellDlg> pDlg = NewDialog();
    pDlg->OpenLog(m_strLog);
    WaitLoaded(pDlg->m_wndLogView);
    return pDlg;
}

// The inputs as the user leaves them: the box checked exactly when there
// is a position.
void TestTarnwellDlgSettings::Input(CTarnwellDlg& dlg, const QString& strText, const QString& strPosition)
{
    // A click toggles the box, so it is made only when the state differs: an unchecked box and
    // position "7" need one click, a checked box and "7" none. The position is written last, after
    // the controls have been updated for the new text.
    if (dlg.m_chkPosition.isChecked() != !strPosition.isEmpty())
        dlg.m_chkPosition.click();
    dlg.SetSearchText(strText);
    dlg.UpdateSearchControls();
    dlg.SetPositionText(strPosition);
}

void TestTarnwellDlgSettings::saveAndReload_data()
{
    QTest::addColumn<QString>("strText");
    QTest::addColumn<QString>("strPosition");
    QTest::addColumn<int>("nOffset");
    QTest::addColumn<QString>("strReloadedPosition");
    QTest::newRow("empty") << "" << "" << -1 << "";
    QTest::newRow("text at 7") << "abc" << "7" << 6 << "7";
    // Position 0 is stored as 0 rather than -1, which would mean no position. Offset 0 is shown as
    // 1, so the reloaded value differs from the typed one.
    QTest::newRow("position 0") << "abc" << "0" << 0 << "1";
    QTest::newRow("position 9999") << "abc" << "9999" << 9998 << "9999";
    QTest::newRow("spaces kept") << "  a b  " << "" << -1 << "";
    // Blank but not empty: the text is stored and can be reloaded, although it leaves the search
    // buttons disabled.
    QTest::newRow("only spaces") << "   " << "" << -1 << "";
    // These characters have a meaning in the settings file's own syntax and must come back as
    // plain text.
    QTest::newRow("ini syntax") << R"(a,b; c=d #e \f [g] "h" 'i' @Variant(x))" << "" << -1 << "";
    QTest::newRow("non-ASCII") << QStringLiteral("café — 日本 \U0001F600") << "12" << 11 << "12";
    QTest::newRow("999 characters") << QString(999, u'x') << "" << -1 << "";
    QTest::newRow("5000 characters") << QString(5000, u'é') << "3" << 2 << "3";
}

void TestTarnwellDlgSettings::saveAndReload()
{
    QFETCH(QString, strText);
    QFETCH(QString, strPosition);
    QFETCH(int, nOffset);
    QFETCH(QString, strReloadedPosition);
    CTarnwellDlg& dlg = *m_pDlg;
    Input(dlg, strText, strPosition);
    dlg.m_btnSettingSave.click();
    QCOMPARE(Settings().value(QStringLiteral("FilterText")).toString(), strText);
    QCOMPARE(Settings().value(QStringLiteral("Offset")).toInt(), nOffset);
    QCOMPARE(dlg.m_btnSettingLoad.isEnabled(), !strText.isEmpty());

    // Other values replace the saved ones, so the later checks can pass only if the reload really
    // wrote the edits.
    Input(dlg, QStringLiteral("other"), QString());
    // A planted selection start; the reload must reset it to -1, as typing in the search edit
    // does.
    dlg.m_wndLogView.m_sel.m_nSelStartCol = 2;
    // Reached also after an empty save, as when another copy saved it.
    dlg.m_btnSettingLoad.setEnabled(true);
    dlg.m_btnSettingLoad.click();
    QCOMPARE(dlg.m_editSearch.text(), strText);
    QCOMPARE(dlg.m_editPosition.text(), strReloadedPosition);
    QCOMPARE(dlg.m_chkPosition.isChecked(), nOffset >= 0);
    QCOMPARE(dlg.m_editPosition.isEnabled(), nOffset >= 0);
    QCOMPARE(dlg.m_btnSearchNext.isEnabled(), SearchText::HasText(strText));
    QCOMPARE(dlg.m_wndLogView.m_sel.m_nSelStartCol, -1);
    // Reloading fills the inputs only and does not apply the filter.
    QVERIFY(!dlg.m_bFilterActive);

    // A later run finds the text stored.
    m_pDlg.reset();
    m_pDlg = NewLoadedDialog();
    QCOMPARE(m_pDlg->m_btnSettingLoad.isEnabled(), !strText.isEmpty());
}

void TestTarnwellDlgSettings::uncheckedBoxSavesNoPosition()
{
    CTarnwellDlg& dlg = *m_pDlg;
    Input(dlg, QStringLiteral("abc"), QStringLiteral("7"));
    // Unchecking discards the 7, so the save must store -1 instead of the 6 that position "7"
    // would give.
    dlg.m_chkPosition.click();
    dlg.m_btnSettingSave.click();
    QCOMPARE(Settings().value(QStringLiteral("Offset")).toInt(), -1);
    dlg.m_btnSettingLoad.click();
    QCOMPARE(dlg.m_editPosition.text(), QString());
    QVERIFY(!dlg.m_chkPosition.isChecked());
}

// A reloaded position goes again when the reloaded text is blank.
void TestTarnwellDlgSettings::blankReloadClearsThePosition()
{
    // Written straight to the settings: offset 4 alone would be shown as "5", but the blank text
    // takes the position away again while the box stays checked.
    Settings().setValue(QStringLiteral("FilterText"), QStringLiteral("  "));
    Settings().setValue(QStringLiteral("Offset"), 4);
    CTarnwellDlg& dlg = *m_pDlg;
    Input(dlg, QStringLiteral("abc"), QString());
    // The log was loaded while nothing was stored, which left the button disabled, and a disabled
    // button ignores click().
    dlg.m_btnSettingLoad.setEnabled(true);
    dlg.m_btnSettingLoad.click();
    QCOMPARE(dlg.m_editSearch.text(), QStringLiteral("  "));
    QCOMPARE(dlg.m_editPosition.text(), QString());
    QVERIFY(!dlg.m_editPosition.isEnabled());
    QVERIFY(dlg.m_chkPosition.isChecked());
    QVERIFY(!dlg.m_btnSearchNext.isEnabled());
}

void TestTarnwellDlgSettings::damagedStoreReadsAsMissing_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("strText");
    QTest::addColumn<QString>("strPosition");
    static const char kJunk[] = "\x00\xff\xfe[\x01\x02=\x00\n\x9c[[";
    // The explicit length keeps the zero bytes inside the array, where a plain C string would end
    // at the first; the -1 drops only the terminator.
    QTest::newRow("binary junk") << QByteArray(kJunk, sizeof kJunk - 1) << "" << "";
    // A blank reloaded text empties the position again.
    QTest::newRow("text is a list") << QByteArray("[General]\nFilterText=a, b\nOffset=2\n") << "" << "";
    // The header lacks its bracket, yet both values are still read, and offset 2 is shown as "3".
    QTest::newRow("damage beside the values") << QByteArray("[General\nFilterText=abc\nOffset=2\n\x01[=\n") << "abc"
                                              << "3";
    QTest::newRow("text is bytes") << QByteArray("[General]\nFilterText=@ByteArray(abc)\n") << "" << "";
    // Text and offset fall back separately: an unusable offset costs only the position, and the
    // text is kept.
    QTest::newRow("offset not a number") << QByteArray("[General]\nFilterText=abc\nOffset=seven\n") << "abc" << "";
    // The number is beyond the range of a signed 32-bit int and must read as no position, not wrap
    // round to some other value.
    QTest::newRow("offset too large") << QByteArray("[General]\nFilterText=abc\nOffset=4294967295\n") << "abc" << "";
}

void TestTarnwellDlgSettings::damagedStoreReadsAsMissing()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, strText);
    QFETCH(QString, strPosition);
    m_files.Write(QStringLiteral("store"), content);
    QDir().mkpath(QFileInfo(SettingsPath()).path());
    // QFile::copy() does not overwrite, so the target must be gone first, and its directory must
    // exist.
    QFile::remove(SettingsPath());
    QVERIFY(QFile::copy(m_files.Path(QStringLiteral("store")), SettingsPath()));
    // The log is opened again so that the load button is decided by the damaged file instead of
    // the empty state seen in init().
    m_pDlg->OpenLog(m_strLog);
    WaitLoaded(m_pDlg->m_wndLogView);
    QCOMPARE(m_pDlg->m_btnSettingLoad.isEnabled(), !strText.isEmpty());
    // A missing text must overwrite "typed" with an empty string, not leave it standing.
    Input(*m_pDlg, QStringLiteral("typed"), QString());
    // Reached as when the store was damaged after the load.
    m_pDlg->m_btnSettingLoad.setEnabled(true);
    m_pDlg->m_btnSettingLoad.click();
    QCOMPARE(m_pDlg->m_editSearch.text(), strText);
    QCOMPARE(m_pDlg->m_editPosition.text(), strPosition);
}

void TestTarnwellDlgSettings::saveMendsADamagedSettings()
{
    m_files.Write(QStringLiteral("store"), QByteArray("[General\nFilterText=old\n"));
    QDir().mkpath(QFileInfo(SettingsPath()).path());
    QVERIFY(QFile::copy(m_files.Path(QStringLiteral("store")), SettingsPath()));
    CTarnwellDlg& dlg = *m_pDlg;
    Input(dlg, QStringLiteral("new"), QStringLiteral("4"));
    dlg.m_btnSettingSave.click();
    // Emptied so that "new" and "4" can only come from the settings.
    Input(dlg, QString(), QString());
    QVERIFY(dlg.m_btnSettingLoad.isEnabled());
    dlg.m_btnSettingLoad.click();
    QCOMPARE(dlg.m_editSearch.text(), QStringLiteral("new"));
    QCOMPARE(dlg.m_editPosition.text(), QStringLiteral("4"));
}

// Another running copy's save is seen by the next load and reload.
void TestTarnwellDlgSettings::valuesAreReadAfresh()
{
    CTarnwellDlg& dlg = *m_pDlg;
    QVERIFY(!dlg.m_btnSettingLoad.isEnabled());
    // A second dialog in the same process plays the other copy; the two share nothing here but the
    // settings and the log.
    std::unique_ptr<CTarnwellDlg> pOther = NewLoadedDialog();
    Input(*pOther, QStringLiteral("first"), QString());
    pOther->m_btnSettingSave.click();
    dlg.OpenLog(m_strLog);
    WaitLoaded(dlg.m_wndLogView);
    QVERIFY(dlg.m_btnSettingLoad.isEnabled());
    // This save comes after the last log load in dlg, and no further load follows. The click must
    // therefore read the settings itself; values kept from the load would give "first".
    Input(*pOther, QStringLiteral("second, longer"), QStringLiteral("2"));
    pOther->m_btnSettingSave.click();
    dlg.m_btnSettingLoad.click();
    QCOMPARE(dlg.m_editSearch.text(), QStringLiteral("second, longer"));
    QCOMPARE(dlg.m_editPosition.text(), QStringLiteral("2"));
}

QTEST_MAIN(TestTarnwellDlgSettings)
#include "tst_TarnwellDlgSettings.moc"
