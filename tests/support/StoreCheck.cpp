// SPDX-License-Identifier: MIT
#include "StoreCheck.h"

#include "CheckSame.h"
#include "logstore/LogStore.h"

namespace {

// Lines may be megabytes long: a text is told by where it first differs.
QString CompareTexts(const QString& strActual, const QString& strExpected, const QString& strWhat)
{
    if (strActual == strExpected)
        return {};
    qsizetype nCol = 0;
    // Stops at the end of the shorter text, so one text that only continues the other differs from
    // there: "abc" against "abcd" gives column 3.
    while (nCol < strActual.size() && nCol < strExpected.size() && strActual[nCol] == strExpected[nCol])
        ++nCol;
    // Backs up at most 20 columns, so the excerpt shows what led to the difference: one at column
    // 50 quotes columns 30 to 89, one at column 5 starts at 0.
    const qsizetype nFrom = qMax(qsizetype(0), nCol - 20);
    // The two excerpts go in with a single arg call, which replaces both markers in one pass; a
    // "%6" inside the first log text is then not taken for a marker.
    return QStringLiteral("%1 differs from column %2 (%3 columns instead of %4): \"%5\" instead of \"%6\"")
        .arg(strWhat)
        .arg(nCol)
        .arg(strActual.size())
        .arg(strExpected.size())
        .arg(strActual.mid(nFrom, 60), strExpected.mid(nFrom, 60));
}

// Per line, the continuation lines of the entry it starts; 0 on a
// continuation line.
QList<int> ContinuationCounts(const SReferenceLog& reference)
{
    QList<int> counts(reference.lines.size(), 0);
    int nFollowing = 0;
    // Runs backwards, so an entry's continuation lines are counted before its first line is
    // reached: positions 0, 1, 2, 0 give the counts 2, 0, 0, 0.
    for (qsizetype i = reference.lines.size() - 1; i >= 0; --i) {
        if (reference.lines[i].nPosInEntry == 0) {
            counts[i] = nFollowing;
            nFollowing = 0;
        } else {
            ++nFollowing;
        }
    }
    return counts;
}

} // namespace

QString CompareWithReference(const CLogStore& store, const SReferenceLog& reference)
{
    // The line count comes first because the loop below uses the store's row numbers as indexes
    // into the reference's lines.
    CHECK_SAME(store.LineCount(), int(reference.lines.size()), "stored lines");
    CHECK_SAME(store.EntryFormat(), reference.bEntryFormat, "entry format");
    CHECK_SAME(store.MaxLineLen(), reference.nMaxLineLen, "longest line");
    const QList<int> continuations = ContinuationCounts(reference);
    for (int i = 0; i < store.LineCount(); ++i) {
        const SReferenceLine& expected = reference.lines[i];
        const CLine line = store.Line(i);
        const QString strLine = QStringLiteral("line %1 ").arg(i);
        const QString strTextDifference = CompareTexts(line.m_strText, expected.strText, strLine + "text");
        if (!strTextDifference.isEmpty())
            return strTextDifference;
        // Lengths are in UTF-16 units, as QString counts them: an emoji of four UTF-8 bytes counts
        // as 2.
        CHECK_SAME(store.LineTextLength(i), int(expected.strText.size()), strLine + "length without decoding");
        CHECK_SAME(store.Lines().LineStart(i), expected.nStart, strLine + "start");
        CHECK_SAME(store.Lines().LineBytes(i), expected.nBytes, strLine + "bytes");
        CHECK_SAME(store.Lines().HasFlag(i, CLineIndex::CrLf), expected.bCrLf, strLine + "CR LF");
        CHECK_SAME(store.Lines().HasFlag(i, CLineIndex::Plain), expected.bPlain, strLine + "plain");
        CHECK_SAME(line.m_nEntryStart, expected.nEntryStart, strLine + "entry start");
        CHECK_SAME(line.m_nPosInEntry, expected.nPosInEntry, strLine + "position in its entry");
        CHECK_SAME(line.m_nContCount, continuations[i], strLine + "continuations");
        // Rows count from 0, line numbers from 1.
        CHECK_SAME(line.m_nLineNumber, i + 1, strLine + "number");
    }
    if (!reference.lines.isEmpty()) {
        // An empty log has no last line to ask, as constLast needs a list that is not empty.
        CHECK_SAME(store.CurEntryStart(), reference.lines.constLast().nEntryStart, "current entry");
        // The last line's position is also the number of continuation lines its entry has so far:
        // 0 for a first line alone, 2 when two lines follow it.
        CHECK_SAME(store.CurEntryCont(), reference.lines.constLast().nPosInEntry, "current entry's continuations");
    }
    return {};
}
