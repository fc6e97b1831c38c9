// SPDX-License-Identifier: MIT
#include "StressLog.h"

#include <QRegularExpression>
#include <QString>

// Lines come from one random sequence, so they repeat only if NextLine makes its draws in the same
// order. The generation shifts the seed: seed 5 with generation 2 starts from 15843. The line
// number rises by one per line, across entries, and LineNumber reads it back.
CStressLog::CStressLog(quint32 nSeed, int nGeneration)
    : m_random(nSeed + quint32(nGeneration) * 7919u)
    , m_generation("g" + QByteArray::number(nGeneration))
{
}

QByteArray CStressLog::NextLine()
{
    // Padded to five characters after a 24-character time stamp, which puts "ERROR" at
    // kFilterColumn.
    static const QByteArray kLevels[] = {"INFO ", "INFO ", "WARN ", "DEBUG", "ERROR"};
    static const QByteArray kWords[] = {"caf\xC3\xA9", "\xE6\x97\xA5\xE6\x9C\xAC", "ok", "request", "ERROR",
                                        "\xF0\x9F\x98\x80", "a\tb", "x=1;", "=== Log", "2021-"};
    const QByteArray number = " #" + QByteArray::number(m_nLine++) + ' ';
    QByteArray line;
    if (m_nContinuations > 0) {
        --m_nContinuations;
        line = (m_random.bounded(2) ? "\tat frame" : "  caused by") + number;
    } else {
        m_nContinuations = m_random.bounded(4);
        // A moment within one hour: 754321 becomes 10:12:34.321.
        const int nMs = int(m_random.bounded(60 * 60 * 1000));
        line = QString::asprintf("2021-03-14 10:%02d:%02d.%03d ", nMs / 60000, nMs / 1000 % 60, nMs % 1000).toLatin1()
            + kLevels[m_random.bounded(5)] + number + m_generation;
    }
    for (int nWords = int(m_random.bounded(12)); nWords > 0; --nWords)
        line += ' ' + kWords[m_random.bounded(int(std::size(kWords)))];
    return line;
}

qint64 CStressLog::LineNumber(const QString& strText)
{
    static const QRegularExpression kNumber(QStringLiteral(" #(\\d+) "));
    const QRegularExpressionMatch match = kNumber.match(strText);
    return match.hasMatch() ? match.captured(1).toLongLong() : -1;
}
