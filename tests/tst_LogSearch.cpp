// SPDX-License-Identifier: MIT
#include "TestFiles.h"
#include "ViewFixture.h"
#include "logstore/TextPieces.h"
#include "search/LineMatcher.h"

#include <QTest>

namespace {

// Rows 0..5; entries start at rows 0, 2, 3 and 5.
const QByteArray kLog = "2021-01-01 alpha aa\n"
                        "  beta alpha\n"
                        "2021-01-02 gamma ERROR\n"
                        "2021-01-03 alpha alpha\n"
                        "  delta ab x ab\n"
                        "2021-01-04 aaaa\n";

// Gives the row and text selection as one string, so a search step can be checked with a single
// comparison. Both columns are inclusive: "alpha" found at column 11 of row 0 gives "0:11-15".
QString Selection(const CLogView& view)
{
    if (!view.m_sel.m_bHasSel)
        return QStringLiteral("%1:-").arg(view.m_nSelRow);
    return QStringLiteral("%1:%2-%3").arg(view.m_nSelRow).arg(view.m_sel.m_nSelStartCol).arg(view.m_sel.m_nSelEndCol);
}

} // namespace

// Qt Test runs the private slots as tests and calls a slot ending in _data first to fill the rows
// for its namesake, so a test and its table must be renamed together.
class TestLogSearch : public QObject
{
    Q_OBJECT

private slots:
    void sequences_data();
    void sequences();
    void notFoundChangesNothing();
    void escapeCancelsTheSearch();
    void placesTheHit_data();
    void placesTheHit();
    void hiddenRowsAreNotSearched();
    void findsNearTheEndOfALongLine_data();
    void findsNearTheEndOfALongLine();

private:
    CTestFiles m_files;
};

// Steps: F/B text-wise forward/backward, f/b entry-wise; after each step the
// selection "row:first-last", or "row:-" without a text selection.
void TestLogSearch::sequences_data()
{
    QTest::addColumn<int>("selRow");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("steps");
    QTest::addColumn<QString>("expected");
    QTest::newRow("text forward through a row, then the next row")
        << 0 << "alpha" << "FFFF" << "0:11-15 1:7-11 3:11-15 3:17-21";
    QTest::newRow("text forward wraps to the top")
        << 3 << "alpha" << "FFF" << "3:11-15 3:17-21 0:11-15";
    QTest::newRow("text backward starts at the row's last occurrence")
        << 3 << "alpha" << "BBB" << "3:17-21 3:11-15 1:7-11";
    // Hits may share characters, so "aaaa" at columns 11 to 14 gives three of them. Only then does
    // the search wrap round to the "aa" in row 0.
    QTest::newRow("overlapping occurrences, then another row")
        << 5 << "aa" << "FFFF" << "5:11-12 5:12-13 5:13-14 0:17-18";
    // The first step leaves row 0 but may still land in the same entry, on row 1. After that the
    // found entry is skipped as a whole: row 3 is next, its second occurrence is passed over, and
    // the wrap ends on row 0.
    QTest::newRow("entry-wise passes over the found entry")
        << 0 << "alpha" << "fff" << "1:7-11 3:11-15 0:11-15";
    // Rows are tried from the bottom up, so the first entry is met at row 1 and not at row 0, and
    // in row 3 the last occurrence is selected.
    QTest::newRow("entry-wise backward stops at an entry's last row")
        << 5 << "alpha" << "bb" << "3:17-21 1:7-11";
    QTest::newRow("case matters") << 0 << "Error" << "F" << "0:-";
    QTest::newRow("a leading space is part of the text") << 0 << " ab" << "FF" << "4:7-9 4:12-14";
    QTest::newRow("three spaces search nothing") << 0 << "   " << "FfBb" << "0:- 0:- 0:- 0:-";
    QTest::newRow("backward from the first occurrence, alone in the log")
        << 2 << "gamma" << "BB" << "2:11-15 2:11-15";
}

void TestLogSearch::sequences()
{
    QFETCH(int, selRow);
    QFETCH(QString, text);
    QFETCH(QString, steps);
    QFETCH(QString, expected);
    SViewFixture fixture(20);
    CLogView& view = fixture.view;
    QVERIFY(LoadAndWait(view, m_files.Write(QStringLiteral("search.log"), kLog)));
    // Set after the load, because loading selects the last row itself.
    view.m_nSelRow = selRow;
    fixture.host.m_strSearch = text;
    QStringList actual;
    for (QChar step : steps) {
        if (step == u'F' || step == u'f')
            view.SearchForward(step == u'F');
        else
            view.SearchBackward(step == u'B');
        actual << Selection(view);
    }
    QCOMPARE(actual.join(u' '), expected);
}

void TestLogSearch::notFoundChangesNothing()
{
    SViewFixture fixture(3);
    CLogView& view = fixture.view;
    QVERIFY(LoadAndWait(view, m_files.Write(QStringLiteral("nf.log"), kLog)));
    fixture.host.m_strSearch = QStringLiteral("gamma");
    view.m_nSelRow = 2;
    view.SearchForward(true);
    QCOMPARE(Selection(view), QStringLiteral("2:11-15"));
    view.ScrollToRow(0);
    const int nFound = view.m_search.m_nFoundEntry;
    // The only "gamma" is the one already selected, so all four calls end without a new hit, and
    // neither the selection, the scroll position nor the remembered matches may change.
    for (bool bText : {true, false}) {
        view.SearchForward(bText);
        view.SearchBackward(bText);
    }
    QCOMPARE(Selection(view), QStringLiteral("2:11-15"));
    QCOMPARE(view.m_search.m_nFoundEntry, nFound);
    QCOMPARE(view.m_nTopRow, 0);
    QCOMPARE(view.m_search.m_arrMatchCols, QList<int>{11});
    QCOMPARE(view.m_search.m_nMatchEntry, 2);
}

void TestLogSearch::placesTheHit_data()
{
    QTest::addColumn<int>("top");
    QTest::addColumn<int>("hit");
    QTest::addColumn<bool>("forward");
    QTest::addColumn<int>("newTop");
    // With a page of 20 rows, a hit above goes 15 rows below the new top (60 - 15 = 45) and a hit
    // below goes 5 rows below it (150 - 5 = 145).
    QTest::newRow("above: the sixteenth row on screen") << 100 << 60 << false << 45;
    QTest::newRow("below: the sixth row on screen") << 100 << 150 << true << 145;
    // The page shows rows 100 to 119. Going backward from row 119, row 120 is reached only after
    // wrapping from row 0 to row 299. One row under the page is tolerated in this direction, so
    // the top stays at 100.
    QTest::newRow("just below the page, backward: counts as shown") << 100 << 120 << false << 100;
    QTest::newRow("just below the page, forward: scrolls") << 100 << 120 << true << 115;
    QTest::newRow("on screen") << 100 << 110 << true << 100;
}

void TestLogSearch::placesTheHit()
{
    QFETCH(int, top);
    QFETCH(int, hit);
    QFETCH(bool, forward);
    QFETCH(int, newTop);
    QByteArray bytes;
    for (int i = 0; i < 300; ++i)
        bytes += "2021-01-01 row " + QByteArray(i == hit ? "needle" : "hay") + '\n';
    SViewFixture fixture(20);
    CLogView& view = fixture.view;
    QCOMPARE(view.Page(), 20);
    QVERIFY(LoadAndWait(view, m_files.Write(QStringLiteral("place.log"), bytes)));
    view.ScrollToRow(top);
    view.m_nSelRow = forward ? top : top + 19;
    fixture.host.m_strSearch = QStringLiteral("needle");
    if (forward)
        view.SearchForward(false);
    else
        view.SearchBackward(false);
    QCOMPARE(view.m_nSelRow, hit);
    QCOMPARE(view.m_nTopRow, newTop);
}

void TestLogSearch::hiddenRowsAreNotSearched()
{
    SViewFixture fixture(20);
    CLogView& view = fixture.view;
    QVERIFY(LoadAndWait(view, m_files.Write(QStringLiteral("hidden.log"), kLog)));
    fixture.host.m_strFilter = QStringLiteral("delta");
    view.ApplyFilter(-1);
    // The filter keeps whole entries: only row 4 holds "delta", yet row 3 comes along as the start
    // of its entry.
    QCOMPARE(view.Rows().FilteredLines(), QList<int>({3, 4}));
    // From here on a row is an index into the filtered rows, so 1 means log row 4. The hit in
    // filtered row 0 is log row 3; log rows 0 and 1 also hold "alpha" but are hidden, so the wrap
    // must not stop there.
    view.m_nSelRow = 1;
    fixture.host.m_strSearch = QStringLiteral("alpha");
    view.SearchForward(false);
    QCOMPARE(Selection(view), QStringLiteral("0:11-15"));
    view.SearchForward(false);  // rows 0 and 1 of the filter are one entry
    QCOMPARE(Selection(view), QStringLiteral("0:11-15"));
}

void TestLogSearch::findsNearTheEndOfALongLine_data()
{
    QTest::addColumn<QString>("unit");  // repeated to past 4 MiB
    QTest::addColumn<QString>("needle");
    QTest::newRow("one non-ASCII character, a word") << "words and more " << "needle";
    // A TAB is shown as four columns, so the columns of the hit differ from the character
    // positions in the file.
    QTest::newRow("TABs and non-ASCII text, text with spaces") << "\u00e9\t\u2192 " << "needle in";
    // The first "needle" in the line has no emoji in front of it, so only the second one matches
    // here. The emoji takes two UTF-16 units and hence two columns.
    QTest::newRow("surrogate pairs") << "\U0001F600x" << "\U0001F600needle";
}

// The hit is placed at its column, and neither the whole-log scan nor the
// row's occurrences read the whole line at once.
void TestLogSearch::findsNearTheEndOfALongLine()
{
    QFETCH(QString, unit);
    QFETCH(QString, needle);
    QString strLine = QStringLiteral("2021-01-02 \u00e9 ");
    while (strLine.size() < (4 << 20) + 3)
        strLine += unit;
    strLine += QStringLiteral("needle in the haystack \U0001F600needle end");
    const QByteArray bytes = ("2021-01-01 first\n" + strLine + "\n2021-01-03 last\n").toUtf8();
    SViewFixture fixture(20);
    CLogView& view = fixture.view;
    QVERIFY(LoadAndWait(view, m_files.Write(QStringLiteral("long.log"), bytes)));
    view.m_nSelRow = 0;
    fixture.host.m_strSearch = needle;
    view.SearchForward(true);
    QVERIFY(view.Store().File()->LargestRead() <= CTextPieces::kPieceBytes + 4);
    // replace() changes strLine itself, so the bytes for the file have to be built before this,
    // with their TABs intact.
    const QString strShown = strLine.replace(u'\t', QLatin1String("    "));
    const int nCol = int(strShown.indexOf(needle));
    QCOMPARE(Selection(view), QStringLiteral("1:%1-%2").arg(nCol).arg(nCol + needle.size() - 1));
    QList<int> expected;
    CLineMatcher::FindMatchColumns(expected, strShown, needle);
    QCOMPARE(view.m_search.m_arrMatchCols, expected);
    QVERIFY(fixture.prompter.m_asked.isEmpty());
}

void TestLogSearch::escapeCancelsTheSearch()
{
    SViewFixture fixture(3);
    CLogView& view = fixture.view;
    QVERIFY(LoadAndWait(view, m_files.Write(QStringLiteral("cancel.log"), kLog)));
    fixture.host.m_strSearch = QStringLiteral("gamma");
    view.m_nSelRow = 0;
    view.ScrollToRow(0);
    // Has to be set up before the search, since the scan runs within SearchForward. It affects one
    // scan only, which lets the second search below succeed.
    PressEscapeDuringNextScan(view);
    view.SearchForward(true);
    QCOMPARE(view.m_nSelRow, 0);
    QCOMPARE(view.m_nTopRow, 0);
    QVERIFY(!view.m_sel.m_bHasSel);
    QCOMPARE(view.m_sel.m_nSelStartCol, -1);
    QVERIFY(fixture.prompter.m_asked.isEmpty());
    // Not cancelled, the same search finds it.
    view.SearchForward(true);
    QCOMPARE(view.m_nSelRow, 2);
    QVERIFY(view.m_sel.m_bHasSel);
}

QTEST_MAIN(TestLogSearch)
#include "tst_LogSearch.moc"
