// SPDX-License-Identifier: MIT
#include "ReferenceLog.h"

#include <algorithm>

namespace {

// Builds a simple model of a log, line by line, to compare the store with. BuildReferenceLog cuts
// the bytes at line feeds, decodes each line and asks StartsEntry whether it opens an entry; other
// lines continue the entry before them.
bool StartsEntry(const QString& strText)
{
    if (strText.contains(QLatin1String("=== Log opened UTC")) || strText.contains(QLatin1String("=== Log closed.")))
        return true;
    static const QString kTemplate = QStringLiteral("XXXX-XX-XX");
    if (strText.size() < kTemplate.size())
        return false;
    for (int i = 0; i < kTemplate.size(); ++i) {
        if (kTemplate[i] == u'X' && !(strText[i] >= u'0' && strText[i] <= u'9'))
            return false;
        if (kTemplate[i] == u'-' && strText[i] != u'-')
            return false;
    }
    return true;
}

} // namespace

SReferenceLog BuildReferenceLog(const QByteArray& utf8Bytes)
{
    SReferenceLog log;
    QByteArray bytes = utf8Bytes;
    qint64 nStart = 0;
    // The mark is not part of the first line's text, but offsets still count from the start of the
    // file, so that line starts at 3.
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        bytes.remove(0, 3);
        nStart = 3;
    }
    QList<QByteArray> parts = bytes.split('\n');
    parts.removeLast();  // the text after the last line feed is no line yet
    int nEntryStart = -1;
    for (QByteArray& part : parts) {
        const qint64 nBytes = part.size() + 1;
        const bool bCrLf = part.endsWith('\r');
        if (bCrLf)
            part.chop(1);
        QString strText = QString::fromUtf8(part);
        strText.replace(u'\t', QLatin1String("    "));
        const int nIndex = int(log.lines.size());
        bool bFirst = !log.bEntryFormat || StartsEntry(strText);
        // A first line that opens no entry switches grouping off, and each line is then its own
        // entry. Otherwise "2021-01-01 a" followed by "  x" gives entry start 0 for both, with
        // continuation counts 0 and 1.
        if (!bFirst && nEntryStart == -1) {
            log.bEntryFormat = false;
            bFirst = true;
        }
        if (bFirst)
            nEntryStart = nIndex;
        // Judged on the bytes, not the text: a tab makes a line not plain although strText already
        // holds spaces in its place.
        const bool bPlain = std::all_of(part.begin(), part.end(), [](char c) { return c >= 0x20 && c < 0x7F; });
        log.lines.append({strText, nEntryStart, nIndex - nEntryStart, bPlain, bCrLf, nStart, nBytes});
        nStart += nBytes;
        log.nMaxLineLen = qMax(log.nMaxLineLen, int(strText.size()));
    }
    return log;
}
