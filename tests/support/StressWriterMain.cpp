// SPDX-License-Identifier: MIT
// Appends a stress log to a file the way a busy program does: lines cut
// into random partial writes, CR LF on some lines, random pauses; with
// "truncate" or "rename" it also starts the file over at random moments.
// Usage: tarnwell_stresswriter PATH SEED LINES append|truncate|rename

#include "StressLog.h"

#include <QByteArray>
#include <QFile>
#include <QRandomGenerator>
#include <QThread>

#include <cstdio>

namespace {

class CWriter
{
public:
    CWriter(const QString& strPath, quint32 nSeed)
        : m_strPath(strPath)
        , m_random(nSeed ^ 0x5EEDu)
        , m_nSeed(nSeed)
        , m_log(nSeed, 0)
    {
        Reopen();
    }

    bool Ok() const { return m_file.isOpen(); }

    // Writes one line, with its line end, in random pieces.
    void WriteLine()
    {
        m_pending += m_log.NextLine() + (m_random.bounded(4) == 0 ? "\r\n" : "\n");
        if (m_pending.size() < m_nNextWrite)
            return;
        // Cut anywhere: inside a CR LF pair or a UTF-8 sequence too.
        const qsizetype nCut = 1 + m_random.bounded(int(m_pending.size()));
        m_file.write(m_pending.constData(), nCut);
        m_pending.remove(0, nCut);
        m_nNextWrite = 1 + m_random.bounded(2048);
        if (m_random.bounded(16) == 0)
            QThread::usleep(m_random.bounded(2000));
    }

    void Flush()
    {
        m_file.write(m_pending);
        m_pending.clear();
    }

    // Starts the file over with a new generation of lines: truncated in
    // place, or a new file renamed over it.
    void StartOver(bool bRename)
    {
        m_pending.clear();
        m_log = CStressLog(m_nSeed, ++m_nGeneration);
        if (!bRename) {
            m_file.resize(0);
            return;
        }
        const QString strNew = m_strPath + QStringLiteral(".new");
        QFile fresh(strNew);
        if (!fresh.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return;
        for (int i = 0; i < 20; ++i)
            fresh.write(m_log.NextLine() + '\n');
        fresh.close();
        if (std::rename(QFile::encodeName(strNew).constData(), QFile::encodeName(m_strPath).constData()) == 0)
            Reopen();
    }

    QRandomGenerator& Random() { return m_random; }

private:
    void Reopen()
    {
        m_file.close();
        m_file.setFileName(m_strPath);
        m_file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered);
    }

    QString m_strPath;
    QFile m_file;
    QRandomGenerator m_random;
    quint32 m_nSeed;
    int m_nGeneration = 0;
    CStressLog m_log;
    QByteArray m_pending;
    qsizetype m_nNextWrite = 1;
};

} // namespace

int main(int argc, char** argv)
{
    if (argc != 5) {
        std::fprintf(stderr, "usage: %s PATH SEED LINES append|truncate|rename\n", argv[0]);
        return 2;
    }
    const QByteArray mode = argv[4];
    const qint64 nLines = QByteArray(argv[3]).toLongLong();
    CWriter writer(QFile::decodeName(argv[1]), QByteArray(argv[2]).toUInt());
    if (!writer.Ok())
        return 1;
    const int nStartOvers = mode == "append" ? 0 : 3;
    for (qint64 i = 0; i < nLines; ++i) {
        writer.WriteLine();
        if (nStartOvers > 0 && writer.Random().bounded(nLines) < nStartOvers)
            writer.StartOver(mode == "rename");
    }
    writer.Flush();
    return 0;
}
