// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// A plain model of how a log's bytes become lines and entries, one QString
// per line, written from the rules and not from the store's code.
struct SReferenceLine
{
    QString strText;
    int nEntryStart = -1;
    int nPosInEntry = 0;
    bool bPlain = false;  // every byte printable ASCII
    bool bCrLf = false;
    qint64 nStart = 0;  // where the line's bytes start in the file
    qint64 nBytes = 0;  // with its line end
};

struct SReferenceLog
{
    QList<SReferenceLine> lines;
    int nMaxLineLen = 0;
    bool bEntryFormat = true;
};

SReferenceLog BuildReferenceLog(const QByteArray& utf8Bytes);
