// SPDX-License-Identifier: MIT
#pragma once

#include "TestFiles.h"

#include <QByteArrayView>
#include <QString>

// The reading property, for the fuzzer and for its replay in the test
// suite. An input is a log's bytes behind a short header that chooses how
// they are cut into read passes: byte 0 modulo 16 tells how many of the
// next bytes are piece lengths (each plus one), used over and over.
//
// The scanner is fed the bytes in one pass, byte by byte and in the chosen
// pieces; the store reads a file in one pass and in the chosen pieces,
// appended between passes. Every way must give the same lines, entries,
// flags and lengths, and the same as the plain model for UTF-8 files.
class CReadingCheck
{
public:
    // An empty string when the property holds, else the first difference.
    QString Check(QByteArrayView input);

    // The header and bytes of an input that cuts log into pieces of the
    // given lengths (at most 15 of them, each 1 to 256).
    static QByteArray MakeInput(const QList<int>& pieceLengths, const QByteArray& log);

private:
    CTestFiles m_files;
};
