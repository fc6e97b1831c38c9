// SPDX-License-Identifier: MIT
#include "ReadingCheck.h"

#include "CheckSame.h"
#include "ReferenceLog.h"
#include "StoreCheck.h"
#include "logstore/LogStore.h"
#include "res/DefaultEntryRule.h"

#include <memory>
#include <vector>

namespace {

// Checks that a log reads the same however its bytes arrive. Check splits its input into cut
// lengths and a log, scans the log whole, byte by byte and in the chosen pieces, and compares the
// scans. Only when they agree do two stores read the log from growing files; these are compared
// with each other, then with the scan and, for logs without a UTF-16 mark, with the reference
// model. The first difference travels back as text, and an empty string means agreement.
struct SScan
{
    bool bInBulk = false;  // lines were taken in bulk where they could be
    std::vector<SScannedLine> lines;
    int nMaxUnits = 0;     // the longest line that told its length
    qint64 nOffset = 0;
    qint64 nPending = 0;
    EEncoding encoding = EEncoding::Utf8;
};

// The lengths are used round and round, and mid shortens the last piece: 7 bytes with lengths 4
// and 1 give pieces of 4, 1 and 2 bytes. Each length must be above zero, or i would never reach
// the end of the log.
QList<QByteArray> Cut(const QByteArray& log, const QList<int>& lengths)
{
    // With no lengths the modulo below would divide by zero.
    if (lengths.isEmpty())
        return {log};
    QList<QByteArray> pieces;
    for (qsizetype i = 0, k = 0; i < log.size(); ++k) {
        const int n = lengths[k % lengths.size()];
        pieces.append(log.mid(i, n));
        i += n;
    }
    return pieces;
}

// Fed as the store feeds it: what the scanner leaves comes again with the
// next piece. In bulk, lines come one by one and in bulk, as to the store.
SScan ScanPieces(const QList<QByteArray>& pieces, bool bInBulk = false)
{
    SScan scan;
    scan.bInBulk = bInBulk;
    CLineScanner scanner;
    const SEntryRule rule = DefaultEntryRule();
    scanner.SetPatterns(rule.strEntryTemplate, {rule.strSessionOpen, rule.strSessionClose});
    scanner.SetLineHandler([&scan](const SScannedLine& line) {
        scan.lines.push_back(line);
        scan.nMaxUnits = std::max(scan.nMaxUnits, line.nUnits);
    });
    if (bInBulk) {
        // Both handlers append to the same list, so lines taken singly and in bulk stay in the
        // order they were reported, which the comparison by index relies on.
        scanner.SetCutsHandler([&scan](const SLineCuts& cuts) {
            cuts.ForEachLine([&scan](const SScannedLine& line) { scan.lines.push_back(line); });
            scan.nMaxUnits = std::max(scan.nMaxUnits, cuts.nMaxUnits);
        });
    }
    scanner.Reset();
    QByteArray unread;
    for (const QByteArray& piece : pieces) {
        unread += piece;
        // Feed returns how many bytes it took, and just those are dropped. It has returned before
        // remove changes the buffer, so the pointer it gets holds during the call.
        unread.remove(0, scanner.Feed(unread.constData(), unread.size()));
    }
    scan.nOffset = scanner.Offset();
    scan.nPending = scanner.PendingBytes();
    scan.encoding = scanner.Encoding();
    return scan;
}

// Fed alike, the scans also agree on which lengths are unknown, and so on
// the longest line.
QString CompareScans(const SScan& a, const SScan& b, bool bFedAlike = false)
{
    // The counts are compared first because the loop below uses positions in a.lines to index
    // b.lines.
    CHECK_SAME(b.lines.size(), a.lines.size(), "scanned lines");
    CHECK_SAME(b.nOffset, a.nOffset, "scanner offset");
    CHECK_SAME(b.nPending, a.nPending, "pending bytes");
    CHECK_SAME(int(b.encoding), int(a.encoding), "encoding");
    if (bFedAlike)
        CHECK_SAME(b.nMaxUnits, a.nMaxUnits, "longest line");
    for (std::size_t i = 0; i < a.lines.size(); ++i) {
        const SScannedLine& x = a.lines[i];
        const SScannedLine& y = b.lines[i];
        const QString strLine = QStringLiteral("scanned line %1 ").arg(i);
        CHECK_SAME(y.nStart, x.nStart, strLine + "start");
        CHECK_SAME(y.nBytes, x.nBytes, strLine + "bytes");
        CHECK_SAME(y.bCrLf, x.bCrLf, strLine + "CR LF");
        CHECK_SAME(y.bPlain, x.bPlain, strLine + "plain");
        CHECK_SAME(y.bStartsEntry, x.bStartsEntry, strLine + "entry start");
        // A negative nUnits means the length is unknown. That may depend on how the bytes were
        // cut, so it is compared only for scans fed the same pieces.
        if (bFedAlike)
            CHECK_SAME(y.nUnits < 0, x.nUnits < 0, strLine + "length unknown");
        // A line taken in bulk tells its length only towards the longest.
        if (!a.bInBulk && !b.bInBulk && x.nUnits >= 0 && y.nUnits >= 0)
            CHECK_SAME(y.nUnits, x.nUnits, strLine + "units");
    }
    return {};
}

// Starts from an empty file and appends one piece before each ReadAvailable, so the store meets
// the log as a growing file. strError is written only on failure, which lets several calls share
// one string.
std::unique_ptr<CLogStore> ReadPieces(const CTestFiles& files, const QString& strName, const QList<QByteArray>& pieces,
                                      QString& strError)
{
    auto store = std::make_unique<CLogStore>(DefaultEntryRule());
    const QString strPath = files.Write(strName, QByteArray());
    if (!store->OpenFile(strPath))
        strError = QStringLiteral("cannot open ") + strPath;
    for (const QByteArray& piece : pieces) {
        files.Append(strPath, piece);
        store->ReadAvailable();
        if (!store->IsOpen()) {
            strError = QStringLiteral("appending counted as a reset");
            break;
        }
    }
    return store;
}

QString CompareStores(const CLogStore& a, const CLogStore& b)
{
    // Equal counts keep the indexes of the loop below in range for both stores.
    CHECK_SAME(b.LineCount(), a.LineCount(), "stored lines");
    CHECK_SAME(b.MaxLineLen(), a.MaxLineLen(), "longest line");
    CHECK_SAME(b.EntryFormat(), a.EntryFormat(), "entry format");
    CHECK_SAME(b.CurEntryStart(), a.CurEntryStart(), "current entry");
    CHECK_SAME(b.CurEntryCont(), a.CurEntryCont(), "current entry's continuations");
    CHECK_SAME(b.LineBufLen(), a.LineBufLen(), "unfinished line");
    for (int i = 0; i < a.LineCount(); ++i) {
        const QString strLine = QStringLiteral("line %1 ").arg(i);
        CHECK_SAME(b.Lines().LineStart(i), a.Lines().LineStart(i), strLine + "start");
        CHECK_SAME(b.Lines().LineBytes(i), a.Lines().LineBytes(i), strLine + "bytes");
        CHECK_SAME(b.Lines().Flags(i), a.Lines().Flags(i), strLine + "flags");
        CHECK_SAME(b.EntryStart(i), a.EntryStart(i), strLine + "entry start");
        CHECK_SAME(b.ContCount(i), a.ContCount(i), strLine + "continuations");
        CHECK_SAME(b.LineText(i), a.LineText(i), strLine + "text");
    }
    return {};
}

// The store against the scanner's lines and the text lengths it measured.
QString CompareWithScan(const CLogStore& store, const SScan& scan)
{
    CHECK_SAME(std::size_t(store.LineCount()), scan.lines.size(), "stored lines against scanned");
    for (int i = 0; i < store.LineCount(); ++i) {
        const SScannedLine& line = scan.lines[std::size_t(i)];
        const QString strLine = QStringLiteral("line %1 ").arg(i);
        CHECK_SAME(store.Lines().LineStart(i), line.nStart, strLine + "start against scanned");
        CHECK_SAME(store.Lines().HasFlag(i, CLineIndex::CrLf), line.bCrLf, strLine + "CR LF against scanned");
        CHECK_SAME(store.LineTextLength(i), store.LineText(i).size(), strLine + "length without decoding");
        if (line.nUnits >= 0)
            CHECK_SAME(store.LineText(i).size(), line.nUnits, strLine + "length measured by the scanner");
    }
    return {};
}

} // namespace

// The reverse of the header parsing in Check: a length of 256 is stored as byte 255 and read back
// as 255 + 1. With 16 lengths the first byte modulo 16 would be 0, and the length bytes would be
// taken for log.
QByteArray CReadingCheck::MakeInput(const QList<int>& pieceLengths, const QByteArray& log)
{
    QByteArray input(1, char(pieceLengths.size()));
    for (int n : pieceLengths)
        input += char(n - 1);
    return input + log;
}

QString CReadingCheck::Check(QByteArrayView input)
{
    if (input.isEmpty())
        return {};
    // Keeps the header within the input: with 3 bytes of input and a first byte of 5, nHeader is 2
    // and the log is empty. A first byte of 17 asks for one length.
    const qsizetype nHeader = qMin(input.size() - 1, qsizetype(uchar(input[0]) % 16));
    QList<int> lengths;
    for (qsizetype i = 1; i <= nHeader; ++i)
        lengths.append(uchar(input[i]) + 1);
    const QByteArray log = input.sliced(1 + nHeader).toByteArray();
    const QList<QByteArray> whole = {log};
    const QList<QByteArray> pieces = Cut(log, lengths);

    const SScan scan = ScanPieces(whole);
    const SScan piecesScan = ScanPieces(pieces);
    QString strError = CompareScans(scan, ScanPieces(Cut(log, {1})));
    if (strError.isEmpty())
        strError = CompareScans(scan, piecesScan);
    if (strError.isEmpty())
        strError = CompareScans(scan, ScanPieces(whole, true), true);
    if (strError.isEmpty())
        strError = CompareScans(piecesScan, ScanPieces(pieces, true), true);
    if (!strError.isEmpty())
        return strError;

    const std::unique_ptr<CLogStore> store = ReadPieces(m_files, QStringLiteral("whole.log"), whole, strError);
    const std::unique_ptr<CLogStore> cut = ReadPieces(m_files, QStringLiteral("cut.log"), pieces, strError);
    if (strError.isEmpty())
        strError = CompareStores(*store, *cut);
    // Only the store read in one pass is compared from here on, as the other has just been found
    // equal to it.
    if (strError.isEmpty())
        strError = CompareWithScan(*store, scan);
    // The model reads UTF-8 only.
    const bool bUtf16 = log.startsWith("\xFF\xFE") || log.startsWith("\xFE\xFF");
    if (strError.isEmpty() && !bUtf16)
        strError = CompareWithReference(*store, BuildReferenceLog(log));
    return strError;
}
