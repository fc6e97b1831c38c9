// SPDX-License-Identifier: MIT
#pragma once

#include "search/Needle.h"
#include "logstore/WorkProgress.h"

#include <QList>
#include <QString>
#include <QStringView>

#include <functional>
#include <vector>

class CLogStore;

// Finds the lines of a log whose text, as the view shows it, contains a
// text: exact UTF-16 code units, case-sensitive, overlapping occurrences
// counted. Whole-log scans read the file in large blocks and compare bytes
// where bytes tell, decoding only the lines where they do not.
class CLineMatcher
{
public:
    CLineMatcher(const CLogStore& store, const QString& strNeedle);

    // Whole-log scans from now on count the lines they read into pProgress
    // and stop early, with a part of their result, once it is cancelled.
    // They read the file through handles of their own, so they may run on
    // another thread while the store is only read.
    void SetProgress(SWorkProgress* pProgress) { m_pProgress = pProgress; }

    // Replaces arrCols with the start column of every occurrence of
    // strNeedle in strText, ascending; strNeedle must not be empty.
    static void FindMatchColumns(QList<int>& arrCols, QStringView strText, QStringView strNeedle);
    // The same in line nLine of the store, read a piece at a time (through
    // pFile as CLogStore::ForEachTextPiece does), listing only the
    // occurrences that end by CLogStore::kMaxColumns: false when one lies
    // beyond.
    static bool FindMatchColumns(QList<int>& arrCols, const CLogStore& store, int nLine, QStringView strNeedle,
                                 CLogFile* pFile = nullptr);

    // Whether line i contains the needle; with nPos >= 0, whether one
    // occurrence starts exactly at column nPos.
    bool LineMatches(int nLine, int nPos = -1) const;

    // Every line that contains the needle, ascending; with nPos >= 0 only
    // the first lines of entries with an occurrence at column nPos.
    QList<int> MatchingLines(int nPos = -1) const;
    // The same among lines [nFrom, nTo), 0 <= nFrom <= nTo <= line count.
    QList<int> MatchingLinesIn(int nFrom, int nTo, int nPos = -1) const;

    // The first line from nFrom to nTo, both included, going down the file
    // when nFrom <= nTo and up it otherwise, that contains the needle and
    // that accept takes; -1 when there is none.
    int FindLine(int nFrom, int nTo, const std::function<bool(int)>& accept) const;

private:
    // One thread's reading: its file, block buffer and line ends.
    struct SScan;

    // The scans for reading nLines lines: a second one only where it pays.
    std::vector<SScan> OpenScans(qint64 nLines) const;
    // The matching lines of [nFrom, nTo), ascending, read by the scans in parallel.
    QList<int> MatchingIn(std::vector<SScan>& scans, int nFrom, int nTo, int nPos) const;
    void ScanLines(SScan& scan, int nFrom, int nTo, int nPos, QList<int>& arrOut) const;
    void ScanBlock(const SScan& scan, int nFirst, int nPos, QList<int>& arrOut) const;
    bool LongLineMatches(SScan& scan, int nLine, qint64 nStart, int nPos) const;
    bool IsCandidate(quint8 nFlags, int nPos) const;
    bool Cancelled() const { return m_pProgress && m_pProgress->bCancel; }

    const CLogStore& m_store;
    CNeedle m_needle;
    SWorkProgress* m_pProgress = nullptr;
};
