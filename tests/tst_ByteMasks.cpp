// SPDX-License-Identifier: MIT
#include "logstore/ByteMasks.h"

#include <QRandomGenerator>
#include <QTest>

// Every byte classifier this processor runs must give what a plain loop
// over the bytes gives: the scanner takes whichever is fastest.
class TestByteMasks : public QObject
{
    Q_OBJECT

private slots:
    void everyClassifierMatchesThePlainRule_data();
    void everyClassifierMatchesThePlainRule();
};

namespace {

// The marker bytes are looked for only when asked for: else their mask
// stays empty. A pair may end in the byte after the word.
SByteMasks PlainMasks(const unsigned char* p, SMarkerStart marker)
{
    SByteMasks m;
    for (int k = 0; k < 64; ++k) {
        const unsigned char c = p[k];
        const quint64 nBit = quint64(1) << k;
        m.nLf |= c == '\n' ? nBit : 0;
        m.nTab |= c == '\t' ? nBit : 0;
        m.nCtlOrHigh |= c < 0x20 || c == 0x7F || c >= 0x80 ? nBit : 0;
        const bool bStarts = marker.nBytes >= 1 && c == marker.c0 && (marker.nBytes == 1 || p[k + 1] == marker.c1);
        m.nMarker |= bStarts ? nBit : 0;
    }
    return m;
}

} // namespace

void TestByteMasks::everyClassifierMatchesThePlainRule_data()
{
    QTest::addColumn<int>("classifier");
    QTest::addColumn<int>("nMarkerBytes");
    QTest::addColumn<int>("c0");
    QTest::addColumn<int>("c1");
    const std::vector<SMaskFunction> available = AvailableMasks();
    QVERIFY(!available.empty());
    for (int i = 0; i < int(available.size()); ++i) {
        const char* name = available[std::size_t(i)].name;
        QTest::addRow("%s, two marker bytes alike", name) << i << 2 << int('=') << int('=');
        QTest::addRow("%s, two marker bytes", name) << i << 2 << int('=') << int('<');
        QTest::addRow("%s, high marker bytes", name) << i << 2 << 0xE2 << 0x82;
        QTest::addRow("%s, one marker byte", name) << i << 1 << int('<') << 0;
        QTest::addRow("%s, no marker byte", name) << i << 0 << int('=') << int('<');
    }
}

void TestByteMasks::everyClassifierMatchesThePlainRule()
{
    QFETCH(int, classifier);
    QFETCH(int, nMarkerBytes);
    QFETCH(int, c0);
    QFETCH(int, c1);
    const SMarkerStart marker{nMarkerBytes, static_cast<unsigned char>(c0), static_cast<unsigned char>(c1)};
    const MaskFunction masks = AvailableMasks()[std::size_t(classifier)].function;
    // Each byte value in every position of a word, then random text rich in
    // the bytes that are classified, with marker pairs across word ends.
    constexpr int kWords = 64;
    QByteArray bytes(kWords * 64 + 1, Qt::Uninitialized);
    for (int i = 0; i < 4 * 64; ++i)
        bytes[i] = char(i % 256 + i / 256);
    QRandomGenerator random(11);
    const QByteArray kCommon("\n\r\t =<\x7F\x80\xE2\x82\x1F\x20\x00", 14);
    for (int i = 4 * 64; i < bytes.size(); ++i)
        bytes[i] = random.bounded(2) ? kCommon[random.bounded(int(kCommon.size()))] : char(random.bounded(256));
    for (int w = 8; w < kWords; w += 8) {
        bytes[64 * w - 1] = char(c0);
        bytes[64 * w] = char(c1);
    }
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.constData());
    SByteMasks out[kWords];
    masks(p, kWords, marker, out);
    for (int w = 0; w < kWords; ++w) {
        const SByteMasks expected = PlainMasks(p + 64 * w, marker);
        QCOMPARE(out[w].nLf, expected.nLf);
        QCOMPARE(out[w].nTab, expected.nTab);
        QCOMPARE(out[w].nCtlOrHigh, expected.nCtlOrHigh);
        QCOMPARE(out[w].nMarker, expected.nMarker);
    }
}

QTEST_GUILESS_MAIN(TestByteMasks)
#include "tst_ByteMasks.moc"
