// SPDX-License-Identifier: MIT
#include "ReadingCheck.h"

#include <QDir>
#include <QRandomGenerator>
#include <QTest>

namespace {

// Pieces of logs that make reading hard, and bytes at random between them.
QByteArray RandomLog(QRandomGenerator& random)
{
    // Some pieces are halves that can meet or stay apart: E2 82 and AC make one euro sign when
    // they follow each other and broken UTF-8 otherwise. The byte order marks can land in mid-log
    // as well as at its start.
    static const QList<QByteArray> kPieces = {
        "2021-03-14 10:00:00 a", "\n", "\r\n", "\r", "\t", "=== Log opened UTC", "=== Log closed.", "caf\xC3\xA9",
        "\xE2\x82", "\xAC", "\xF0\x9F\x98\x80", "\xFF", "\x00", "  at", "2021-03-1", "9999-99-99", "\xEF\xBB\xBF",
        "\xFF\xFE", "\xFE\xFF", "=== Log", "\x00\n", "\n\x00",
    };
    QByteArray log;
    // bounded(40) gives 0 to 39 pieces, so an empty log is among the inputs.
    for (int n = int(random.bounded(40)); n > 0; --n) {
        if (random.bounded(4) == 0)
            log += char(random.bounded(256));
        else
            log += kPieces[random.bounded(int(kPieces.size()))];
    }
    return log;
}

QString Hex(QByteArrayView bytes)
{
    return QString::fromLatin1(bytes.toByteArray().toHex(' '));
}

} // namespace

// The fuzzer's property, run without the fuzzer: the committed seeds and a
// batch of random inputs.
class TestStressReadingReplay : public QObject
{
    Q_OBJECT

private slots:
    void corpus_data();
    void corpus();
    void randomInputs_data();
    void randomInputs();

private:
    CReadingCheck m_check;
};

void TestStressReadingReplay::corpus_data()
{
    QTest::addColumn<QString>("path");
    const QDir dir(QStringLiteral(TARNWELL_FUZZ_CORPUS));
    const QStringList names = dir.entryList(QDir::Files, QDir::Name);
    // A missing or empty folder fails here instead of leaving corpus() without rows to run.
    QVERIFY(!names.isEmpty());
    for (const QString& name : names)
        QTest::newRow(qPrintable(name)) << dir.filePath(name);
}

void TestStressReadingReplay::corpus()
{
    QFETCH(QString, path);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray input = file.readAll();
    // Check() returns an empty string when the input holds, or else the text of what went wrong.
    const QString strFailure = m_check.Check(input);
    QVERIFY2(strFailure.isEmpty(), qPrintable(strFailure));
}

void TestStressReadingReplay::randomInputs_data()
{
    QTest::addColumn<int>("seed");
    // Fixed seeds make a failing row repeatable: six rows of 500 inputs, 3000 in all.
    for (int seed = 1; seed <= 6; ++seed)
        QTest::newRow(qPrintable(QStringLiteral("seed %1").arg(seed))) << seed;
}

void TestStressReadingReplay::randomInputs()
{
    QFETCH(int, seed);
    QRandomGenerator random{quint32(seed)};
    for (int i = 0; i < 500; ++i) {
        // From 0 to 15 lengths, each 1 to 8 or 1 to 256 with even odds. They are drawn before the
        // log, and changing that order changes the inputs of each seed.
        QList<int> lengths(random.bounded(16));
        for (int& n : lengths)
            n = 1 + int(random.bounded(random.bounded(2) ? 8 : 256));
        const QByteArray input = CReadingCheck::MakeInput(lengths, RandomLog(random));
        const QString strFailure = m_check.Check(input);
        // The seed alone gives the input back only after the earlier rounds are replayed, so the
        // message carries its bytes.
        QVERIFY2(strFailure.isEmpty(), qPrintable(strFailure + QStringLiteral("\ninput: ") + Hex(input)));
    }
}

QTEST_GUILESS_MAIN(TestStressReadingReplay)
#include "tst_StressReadingReplay.moc"
