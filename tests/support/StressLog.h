// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QRandomGenerator>

// The text a stress writer appends: entries of a first line and a few
// continuation lines, with tabs and non-ASCII text. Every line carries its
// number ("#n"), so that a lost or repeated line shows; the same seed and
// generation give the same lines in the writer and in the test.
class CStressLog
{
public:
    // The filter the stress test puts on, and the column where it stands
    // in first lines.
    static constexpr char kFilterText[] = "ERROR";
    static constexpr int kFilterColumn = 24;

    CStressLog(quint32 nSeed, int nGeneration);

    // The next line's bytes, without a line end.
    QByteArray NextLine();

    // The number a line's text carries, -1 when it carries none.
    static qint64 LineNumber(const QString& strText);

private:
    QRandomGenerator m_random;
    QByteArray m_generation;
    qint64 m_nLine = 0;
    int m_nContinuations = 0;  // still to come in the current entry
};
