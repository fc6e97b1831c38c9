// SPDX-License-Identifier: MIT
#include "ReferenceLog.h"
#include "TestFiles.h"
#include "Utf16.h"
#include "logstore/LogStore.h"
#include "logstore/TextPieces.h"
#include "res/DefaultEntryRule.h"
#include "search/LineMatcher.h"

#include <QRandomGenerator>
#include <QTest>

#include <map>
#include <memory>

namespace {

constexpr int kMiB = 1 << 20;

// Whether text holds needle, at column nPos when nPos >= 0.
bool ModelMatches(const QString& text, const QString& needle, int nPos)
{
    // Each search starts one column past the last hit, not past the whole needle, so overlapping
    // occurrences count: "aa" in "aaaa" is at 0, 1 and 2. An empty needle would be found at 0
    // here, which is why the test of the empty needle does not use this model.
    for (qsizetype c = text.indexOf(needle); c >= 0; c = text.indexOf(needle, c + 1))
        if (nPos < 0 || c == nPos)
            return true;
    return false;
}

// Short lines, entries with continuations, from pieces that decode in
// every odd way; bUtf8Only adds bytes that only UTF-8 files may hold: not
// UTF-8 at all, or a byte-order mark that UTF-8 decoding drops.
QByteArray MixedLog(int nLines, bool bUtf8Only)
{
    // QByteArrayLiteral keeps the bytes behind the NUL, where a plain literal turned into a
    // QByteArray would end at it. "beeep" holds "ee" twice, overlapping, and the empty piece
    // allows blank lines.
    QList<QByteArray> pieces = {
        "request", "rerequest done", "a\tb", "a b", "a    b", "a  \t  b", "caf\xC3\xA9 \xC3\xA9t\xC3\xA9",
        "emoji \xF0\x9F\x98\x80!", QByteArrayLiteral("nul\0request"), "cr\rrequest", "literal \xEF\xBF\xBD", "   ",
        "x", "beeep", "",
    };
    // The literals are split after \xBF because a hex escape takes every hex digit that follows,
    // and the "b" of "bom" is one. The last three pieces are a three-byte and a four-byte
    // character each short of its last byte, and a surrogate half encoded as UTF-8.
    if (bUtf8Only)
        pieces += {"\xEF\xBB\xBF" "bom start", "mid\xEF\xBB\xBF" "bom", "bad \xFF request", "cut \xE2\x82",
                   "\xF0\x9F\x98 half", "\xED\xA0\x80 surrogate"};
    // The fixed seed gives the same log in each run, so a failing row can be run again on the same
    // lines.
    QRandomGenerator random(7);
    QByteArray bytes = "2021-03-14 10:00:00 first request\n";
    for (int i = 0; i < nLines; ++i) {
        if (random.bounded(3) == 0)
            bytes += "2021-03-14 ";
        // One to three pieces, each followed by nothing, a space, or a space and a TAB, so that
        // needles with spaces can also match across the border of two pieces.
        for (int n = 1 + random.bounded(3); n > 0; --n)
            bytes += pieces[random.bounded(int(pieces.size()))] + QByteArray(" \t").left(random.bounded(3));
        bytes += random.bounded(4) == 0 ? "\r\n" : "\n";
    }
    return bytes;
}

// Lines longer than a read block, with a marker cut at 1 MiB by a few
// bytes: plain ones, one with a TAB, one with non-ASCII text before it.
QByteArray LongLinesLog()
{
    static const QList<std::pair<QByteArray, QByteArray>> kHeadsAndMarkers = {
        {"2021-03-14 ", "zebrafish  a b"},
        {"cont ", "zebrafish  a b"},
        {"\tcont ", "zebrafish \xC3\xA9\tb"},
        {"2021-03-14 \xC3\xA9 ", "zebrafish \xC3\xA9\tb"},
    };
    QByteArray bytes = "2021-03-14 10:00:00 short\n";
    for (int nCut : {1, 5, 9, 14}) {
        for (const auto& [head, marker] : kHeadsAndMarkers) {
            // The filler is sized in bytes, so the marker starts nCut bytes before the line's
            // first MiB ends: with nCut 5 the cut falls behind "zebra", with 14 right behind the
            // 14-byte marker.
            QByteArray line = head + QByteArray(kMiB - nCut - head.size(), '.') + marker;
            line += QByteArray(kMiB / 2, '-') + (nCut == 9 ? "\r\n" : "\n");
            bytes += line + "\tshort zebrafish \xC3\xA9\tb\n";
        }
    }
    // This line of over 3 MiB holds none of the needles for the long log, so it has to be searched
    // to its end without a hit.
    return bytes + "2021-03-14 " + QByteArray(3 * kMiB, '.') + " no marker\n";
}

} // namespace

// Checks CLineMatcher against a plain model: each log is read into a CLogStore and also decoded
// whole into a SReferenceLog, and what the matcher finds in the store must equal what ModelMatches
// finds in the reference line of the same index. AddLogRows pairs log names with needles. Log
// builds a named log on first use and shares it between rows and tests, so a test may read it but
// must not change it.
class TestLineMatcher : public QObject
{
    Q_OBJECT

private slots:
    void findMatchColumns_data();
    void findMatchColumns();
    // Qt Test finds a slot's data function by its name, so each of the four log tests needs one of
    // its own although they share their rows.
    void matchingLines_data() { AddLogRows(); }
    void matchingLines();
    void lineMatches_data() { AddLogRows(); }
    void lineMatches();
    void findLine_data() { AddLogRows(); }
    void findLine();
    void matchColumnsOfStoredLines_data() { AddLogRows(); }
    void matchColumnsOfStoredLines();
    void emptyNeedleMatchesNothing();

private:
    struct SLog
    {
        CLogStore store{DefaultEntryRule()};
        SReferenceLog reference;
    };

    static void AddLogRows();
    // The log of that name, read into a store once for every test; null
    // when the store does not have the reference's lines.
    const SLog* Log(const QString& strName);
    // A few columns where the needle starts in first lines, and one where
    // it never does.
    static QList<int> SomePositions(const SReferenceLog& reference, const QString& strNeedle);

    CTestFiles m_files;
    // Owns the logs as long as the test object lives, so pointers from Log stay valid from row to
    // row. Declared after m_files, it is destroyed first: the stores go before the object that
    // wrote their files.
    std::map<QString, std::unique_ptr<SLog>> m_logs;
};

void TestLineMatcher::findMatchColumns_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("needle");
    QTest::addColumn<QList<int>>("columns");
    QTest::newRow("overlapping") << "aaaa" << "aa" << QList<int>{0, 1, 2};
    QTest::newRow("apart") << "abcXabc" << "abc" << QList<int>{0, 4};
    QTest::newRow("case counts") << "Abc aBc abc" << "abc" << QList<int>{8};
    QTest::newRow("spaces") << "a  b a b" << "a b" << QList<int>{5};
    QTest::newRow("at the end") << "xxab" << "ab" << QList<int>{2};
    QTest::newRow("needle longer than text") << "ab" << "abc" << QList<int>{};
    QTest::newRow("empty text") << "" << "a" << QList<int>{};
    QTest::newRow("empty needle") << "abc" << "" << QList<int>{};
    // Columns count UTF-16 units, not characters. The emoji takes two, so the pairs start at 1 and
    // 4, and the low half of the first one is at 2.
    QTest::newRow("surrogate pair") << "x\U0001F600y\U0001F600" << "\U0001F600" << QList<int>{1, 4};
    QTest::newRow("high surrogate alone") << "x\U0001F600y\U0001F600" << QString(QChar(0xD83D)) << QList<int>{1, 4};
    QTest::newRow("low surrogate and more") << "x\U0001F600y\U0001F600" << QChar(0xDE00) + QStringLiteral("y")
                                            << QList<int>{2};
}

void TestLineMatcher::findMatchColumns()
{
    QFETCH(QString, text);
    QFETCH(QString, needle);
    QFETCH(QList<int>, columns);
    // A stale value that FindMatchColumns has to clear; starting from an empty list, a function
    // that only appends would pass too.
    QList<int> found = {99};
    CLineMatcher::FindMatchColumns(found, text, needle);
    QCOMPARE(found, columns);
}

void TestLineMatcher::AddLogRows()
{
    QTest::addColumn<QString>("log");
    QTest::addColumn<QString>("needle");
    // The rows carry no expected result, as the model works it out. "t\n2021" can be in no line,
    // because a line feed ends one. U+FFFD is both written in the file and what undecodable bytes
    // turn into, and 0xD83D is the first half of the emoji's pair.
    const QList<std::pair<const char*, QString>> mixedNeedles = {
        {"word", "request"},
        {"overlapping", "re"},
        {"one byte repeated", "ee"},
        {"space", "a b"},
        {"spaces", "a  b"},
        {"only spaces", "    "},
        {"spaces first", "  b"},
        {"non-ASCII", "\u00e9t\u00e9"},
        {"pair", "\U0001F600!"},
        {"lone surrogate", QString(QChar(0xD83D))},
        {"replacement", "\uFFFD"},
        {"replacement, space", "\uFFFD "},
        {"byte-order mark", QString(QChar(0xFEFF))},
        {"word after a mark", "bom"},
        {"NUL", QString(QChar(0)) + "request"},
        {"CR", "\rrequest"},
        {"TAB", "a\tb"},
        {"line feed", "t\n2021"},
        {"word, space", "x "},
    };
    for (const auto& [name, needle] : mixedNeedles)
        QTest::addRow("mixed, %s", name) << "mixed" << needle;
    const QStringList longNeedles = {"zebrafish", "fish \u00e9", "\u00e9    b", "h \u00e9 ", ".zebra", "sh  a b"};
    for (const QString& needle : longNeedles)
        QTest::addRow("long lines %s", qPrintable(needle)) << "long" << needle;
    for (const QString& log : QStringList{"utf16le", "utf16be"})
        for (const QString& needle : QStringList{"request", "a b", "\u00e9t\u00e9", "\U0001F600", "    "})
            QTest::addRow("%s %s", qPrintable(log), qPrintable(needle)) << log << needle;
}

const TestLineMatcher::SLog* TestLineMatcher::Log(const QString& strName)
{
    // A reference to the map's slot, which is created null on first use, so the log made below is
    // still there for the next row.
    std::unique_ptr<SLog>& log = m_logs[strName];
    if (log)
        return log.get();
    // Enough lines for more than one read block and for parallel reading.
    const bool bMixed = strName == "mixed";
    const QByteArray utf8 = strName == "long" ? LongLinesLog() : MixedLog(bMixed ? 60000 : 300, bMixed);
    log = std::make_unique<SLog>();
    // The reference is built from the UTF-8 bytes whatever the file's encoding, so the UTF-16
    // files must give the very same lines. They leave out the UTF-8-only pieces, which would not
    // survive the conversion.
    log->reference = BuildReferenceLog(utf8);
    const QByteArray bytes = strName.startsWith("utf16") ? ToUtf16(QString::fromUtf8(utf8), strName == "utf16be") : utf8;
    if (!log->store.OpenFile(m_files.Write(strName + ".log", bytes)))
        return nullptr;
    while (log->store.ReadAvailable()) {}
    // The tests use one index for both sides; with unequal counts they would compare unrelated
    // lines.
    return log->store.LineCount() == log->reference.lines.size() ? log.get() : nullptr;
}

QList<int> TestLineMatcher::SomePositions(const SReferenceLog& reference, const QString& strNeedle)
{
    QList<int> positions;
    for (const SReferenceLine& line : reference.lines) {
        const QStringView text(line.nPosInEntry == 0 ? line.strText : QString());
        // Takes at most eight different columns, however many lines share them, since every column
        // costs the callers another round of comparisons.
        for (qsizetype c = text.indexOf(strNeedle); c >= 0 && positions.size() < 8; c = text.indexOf(strNeedle, c + 1))
            if (!positions.contains(int(c)))
                positions.append(int(c));
    }
    // The longest line is little more than 3 MiB, so nothing starts at this column.
    return positions << 4 * kMiB;
}

void TestLineMatcher::matchingLines()
{
    QFETCH(QString, log);
    QFETCH(QString, needle);
    const SLog* pLog = Log(log);
    QVERIFY(pLog);
    const SLog& fixture = *pLog;
    const CLineMatcher matcher(fixture.store, needle);
    for (int nPos : QList<int>{-1} + SomePositions(fixture.reference, needle)) {
        QList<int> expected;
        for (int i = 0; i < fixture.reference.lines.size(); ++i) {
            const SReferenceLine& line = fixture.reference.lines[i];
            // With a position, MatchingLines considers only the first line of an entry; with -1,
            // continuation lines count as well.
            if ((nPos < 0 || line.nPosInEntry == 0) && ModelMatches(line.strText, needle, nPos))
                expected.append(i);
        }
        QCOMPARE(matcher.MatchingLines(nPos), expected);
    }
    // Lines longer than a block are read a piece at a time.
    QVERIFY(fixture.store.File()->LargestRead() <= CTextPieces::kPieceBytes + 4);
}

void TestLineMatcher::lineMatches()
{
    QFETCH(QString, log);
    QFETCH(QString, needle);
    const SLog* pLog = Log(log);
    QVERIFY(pLog);
    const SLog& fixture = *pLog;
    const CLineMatcher matcher(fixture.store, needle);
    const QList<int> positions = SomePositions(fixture.reference, needle);
    // Every line of the long log, an even spread of the others.
    const int nLines = int(fixture.reference.lines.size());
    const int nStep = log == "long" ? 1 : 11;
    for (int i = 0; i < nLines; i += nStep) {
        const QString& text = fixture.reference.lines[i].strText;
        QCOMPARE(matcher.LineMatches(i), ModelMatches(text, needle, -1));
        // Unlike MatchingLines, LineMatches checks the position in continuation lines too, so
        // nPosInEntry plays no part here.
        for (int nPos : positions)
            QCOMPARE(matcher.LineMatches(i, nPos), ModelMatches(text, needle, nPos));
    }
    // The numbers just outside the log must give false, whatever the needle.
    QVERIFY(!matcher.LineMatches(-1));
    QVERIFY(!matcher.LineMatches(nLines));
    QVERIFY(fixture.store.File()->LargestRead() <= CTextPieces::kPieceBytes + 4);
}

void TestLineMatcher::findLine()
{
    QFETCH(QString, log);
    QFETCH(QString, needle);
    const SLog* pLog = Log(log);
    QVERIFY(pLog);
    const SLog& fixture = *pLog;
    const CLineMatcher matcher(fixture.store, needle);
    const int nLast = int(fixture.reference.lines.size()) - 1;
    const auto matches = [&](int i) { return ModelMatches(fixture.reference.lines[i].strText, needle, -1); };
    // Both ends belong to the range. The pairs cover both directions, starts inside the log and a
    // range of a single line.
    const QList<std::pair<int, int>> ranges = {
        {0, nLast}, {nLast, 0}, {nLast / 3, nLast}, {nLast / 3, 0}, {nLast, nLast / 2}, {nLast / 2, nLast / 2},
    };
    for (const auto& [nFrom, nTo] : ranges) {
        // Every line holding the needle is asked about, in the search's
        // order, until one is taken; no other line is.
        const int nStep = nFrom <= nTo ? 1 : -1;
        const auto taken = [](int i) { return i % 3 != 1; };
        int nExpected = -1;
        QList<int> expectedAsked;
        // Ending at nTo + nStep includes nTo in either direction, and gives one round when nFrom
        // equals nTo.
        for (int i = nFrom; nExpected < 0 && i != nTo + nStep; i += nStep) {
            if (matches(i)) {
                expectedAsked.append(i);
                nExpected = taken(i) ? i : -1;
            }
        }
        QList<int> asked;
        const int nFound = matcher.FindLine(nFrom, nTo, [&](int i) {
            asked.append(i);
            return taken(i);
        });
        QCOMPARE(nFound, nExpected);
        // The result alone would not show a line asked twice, out of order or without the needle;
        // the list of questions does.
        QCOMPARE(asked, expectedAsked);
    }
}

// The columns a stored line is searched for a piece at a time are those of
// the whole decoded line.
void TestLineMatcher::matchColumnsOfStoredLines()
{
    QFETCH(QString, log);
    QFETCH(QString, needle);
    const SLog* pLog = Log(log);
    QVERIFY(pLog);
    const SLog& fixture = *pLog;
    const int nLines = int(fixture.reference.lines.size());
    const int nStep = log == "long" ? 1 : 11;
    // Both lists are reused for all lines, so columns left over from the line before would show as
    // a difference.
    QList<int> expected;
    QList<int> found;
    for (int i = 0; i < nLines; i += nStep) {
        CLineMatcher::FindMatchColumns(expected, fixture.reference.lines[i].strText, needle);
        // The overload for stored lines must return true also for a line without a match; the one
        // for plain text, tested on its own above, gives the expected columns.
        QVERIFY(CLineMatcher::FindMatchColumns(found, fixture.store, i, needle));
        QCOMPARE(found, expected);
    }
    QVERIFY(fixture.store.File()->LargestRead() <= CTextPieces::kPieceBytes + 4);
}

void TestLineMatcher::emptyNeedleMatchesNothing()
{
    const SLog* pLog = Log("utf16le");
    QVERIFY(pLog);
    const SLog& fixture = *pLog;
    const CLineMatcher matcher(fixture.store, QString());
    QVERIFY(matcher.MatchingLines().isEmpty());
    QVERIFY(!matcher.LineMatches(0));
    // The callback would take any line, so -1 means that none was offered.
    QCOMPARE(matcher.FindLine(0, int(fixture.reference.lines.size()) - 1, [](int) { return true; }), -1);
}

QTEST_GUILESS_MAIN(TestLineMatcher)
#include "tst_LineMatcher.moc"
