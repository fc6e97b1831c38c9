// SPDX-License-Identifier: MIT
#include "logstore/FreshPages.h"
#include "logstore/PageBuffer.h"

#include <QTest>

#include <cstdint>
#include <vector>

namespace {

unsigned char PatternByte(std::size_t i)
{
    return static_cast<unsigned char>(i * 7 + 1);
}

void WritePattern(unsigned char* p, std::size_t nBytes)
{
    for (std::size_t i = 0; i < nBytes; ++i)
        p[i] = PatternByte(i);
}

// Where the first byte that differs from the pattern is, -1 when none.
qint64 FirstDifference(const unsigned char* p, std::size_t nBytes)
{
    for (std::size_t i = 0; i < nBytes; ++i)
        if (p[i] != PatternByte(i))
            return qint64(i);
    return -1;
}

} // namespace

// The memory the reading layers map in bulk: nothing of it may change
// what is stored there.
class TestPages : public QObject
{
    Q_OBJECT

private slots:
    void populatingKeepsTheBytes_data();
    void populatingKeepsTheBytes();
    void bufferHoldsWhatIsWritten_data();
    void bufferHoldsWhatIsWritten();
    void movedBufferKeepsItsBytes();
};

void TestPages::populatingKeepsTheBytes_data()
{
    QTest::addColumn<int>("nFrom");
    QTest::addColumn<int>("nBytes");
    QTest::newRow("within one page") << 100 << 200;
    QTest::newRow("across pages, from mid-page") << 1000 << 5 * 4096;
    QTest::newRow("whole pages") << 4096 << 4 * 4096;
    QTest::newRow("to the end") << 7 << 8 * 4096 - 7;
}

// The index's chunks are populated as they are added: the call must map
// pages, never change what is in them, even on the pages it starts and
// ends in, which hold other data.
void TestPages::populatingKeepsTheBytes()
{
    QFETCH(int, nFrom);
    QFETCH(int, nBytes);
    std::vector<unsigned char> bytes(8 * 4096);
    WritePattern(bytes.data(), bytes.size());
    FreshPages::Populate(bytes.data() + nFrom, std::size_t(nBytes));
    QCOMPARE(FirstDifference(bytes.data(), bytes.size()), qint64(-1));
}

void TestPages::bufferHoldsWhatIsWritten_data()
{
    QTest::addColumn<qint64>("nBytes");
    QTest::addColumn<CPageBuffer::EPages>("pages");
    using EPages = CPageBuffer::EPages;
    QTest::newRow("small pages") << qint64(1 << 20) << EPages::Small;
    QTest::newRow("huge pages, less than one") << qint64(1 << 20) << EPages::Huge;
    QTest::newRow("huge pages, just over one") << qint64((2 << 20) + 1) << EPages::Huge;
    QTest::newRow("huge pages, one byte") << qint64(1) << EPages::Huge;
    QTest::newRow("a mapping of its own") << qint64((768 << 10) + 5) << EPages::Mapped;
    QTest::newRow("a mapping of its own, one byte") << qint64(1) << EPages::Mapped;
}

void TestPages::bufferHoldsWhatIsWritten()
{
    QFETCH(qint64, nBytes);
    QFETCH(CPageBuffer::EPages, pages);
    const bool bHuge = pages == CPageBuffer::EPages::Huge;
    const CPageBuffer buffer(std::size_t(nBytes), pages);
    QCOMPARE(buffer.size(), std::size_t(nBytes));
    auto* p = reinterpret_cast<unsigned char*>(buffer.data());
    WritePattern(p, buffer.size());
    QCOMPARE(FirstDifference(p, buffer.size()), qint64(-1));
#ifdef Q_OS_LINUX
    // Only a range that starts at a huge page's boundary can have one.
    if (bHuge)
        QCOMPARE(reinterpret_cast<std::uintptr_t>(p) % (2 << 20), std::uintptr_t(0));
#endif
}

// The printer's read buffer is replaced when its size changes: the old one
// goes, the new one keeps what it holds.
void TestPages::movedBufferKeepsItsBytes()
{
    CPageBuffer source(3 << 20, CPageBuffer::EPages::Huge);
    char* data = source.data();
    WritePattern(reinterpret_cast<unsigned char*>(data), source.size());
    CPageBuffer target(4096, CPageBuffer::EPages::Small);
    target = std::move(source);
    QCOMPARE(target.data(), data);
    QCOMPARE(target.size(), std::size_t(3 << 20));
    QCOMPARE(FirstDifference(reinterpret_cast<unsigned char*>(target.data()), target.size()), qint64(-1));
    QVERIFY(source.data() == nullptr);
    QCOMPARE(source.size(), std::size_t(0));
    const CPageBuffer moved(std::move(target));
    QCOMPARE(moved.data(), data);
    QVERIFY(target.data() == nullptr);
}

QTEST_GUILESS_MAIN(TestPages)
#include "tst_Pages.moc"
