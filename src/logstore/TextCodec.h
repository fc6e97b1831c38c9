// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArrayView>
#include <QString>

// How the bytes of a log file encode its text.
enum class EEncoding { Utf8, Utf16LE, Utf16BE };

namespace TextCodec {

struct SBom
{
    EEncoding encoding = EEncoding::Utf8;
    int nLength = 0;          // bytes of the byte-order mark to skip
    bool bUndecided = false;  // the bytes so far may still become a byte-order mark
};

// Looks at the first bytes of a file for a UTF-8 or UTF-16 byte-order mark.
SBom DetectBom(QByteArrayView head);

int UnitBytes(EEncoding encoding);
// The bytes of a line end: LF, or CR LF when bCrLf.
qint64 LineEndBytes(bool bCrLf, EEncoding encoding);
// The bytes of a line feed.
QByteArrayView LineFeed(EEncoding encoding);

// Decodes the raw bytes of a line's text as the view shows it: invalid
// UTF-8 and unpaired UTF-16 surrogates become U+FFFD, every TAB becomes
// four spaces.
QString Decode(EEncoding encoding, QByteArrayView raw);

// Where text cut at or before byte nCut of bytes decodes as its part of the
// whole: never inside a character, nor right before a byte-order mark,
// which decoding drops at a text's start.
qsizetype PieceEnd(QByteArrayView bytes, qsizetype nCut, EEncoding encoding);

} // namespace TextCodec
