// SPDX-License-Identifier: MIT
#pragma once

#include "logstore/TextCodec.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <functional>

class CLogFile;
class CTextPieces;

// A text looked for in the lines of a log as the view shows them: exact
// UTF-16 code units, case-sensitive. Where a line's bytes tell, they are
// compared without decoding; in UTF-8 text the key, the longest part of the
// text that every matching line holds as its own bytes, is looked for first.
class CNeedle
{
public:
    explicit CNeedle(const QString& strText);

    bool IsEmpty() const { return m_strText.isEmpty(); }
    // Whether UTF-8 text can be searched for the key first.
    bool HasKey() const { return !m_key.isEmpty(); }
    qsizetype KeyBytes() const { return m_key.size(); }
    // Offset of the first occurrence of the key in [p, p + n), -1 when none.
    qsizetype FindKey(const char* p, qsizetype n) const;
    // Whether finding the key in a line's UTF-8 text is enough.
    bool KeyHitDecides(int nPos) const { return nPos < 0 && m_eKind == EKind::Exact; }

    // Whether a line matches, from the bytes of its text alone; nFlags are
    // its CLineIndex flags, nPos >= 0 asks for an occurrence starting at
    // that column.
    bool TextMatches(QByteArrayView text, EEncoding encoding, quint8 nFlags, int nPos) const;
    // Whether the text decoded from pieces matches, reading no further than
    // it must.
    bool PiecesMatch(CTextPieces& pieces, int nPos) const;
    // Whether the nBytes of text at nStart in file match, read a block at a
    // time into buffer: for a line longer than a block. False too once
    // stopped, asked before each block, says to stop reading.
    bool LongTextMatches(CLogFile& file, qint64 nStart, qint64 nBytes, EEncoding encoding, int nPos,
                         QByteArray& buffer, const std::function<bool()>& stopped) const;

private:
    // How far the text's UTF-8 bytes tell where the decoded text holds it.
    enum class EKind {
        Exact,   // every character is its own bytes
        Spaced,  // also spaces, which a TAB's expansion can make
        Decoded, // also characters that odd bytes decode to: only decoding tells
    };

    void ChooseKey();
    void ChooseRareBytes();

    QString m_strText;
    QByteArray m_textBytes;
    EKind m_eKind = EKind::Exact;
    // The longest run of the text that any matching UTF-8 line holds as
    // bytes; empty when there is none.
    QByteArray m_key;
    // Positions of the key's two rarest bytes, compared first.
    int m_nRareA = 0;
    int m_nRareB = 0;
};
