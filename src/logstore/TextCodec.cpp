// SPDX-License-Identifier: MIT
#include "logstore/TextCodec.h"

namespace {

// As UTF-8 decoding does for invalid bytes: a surrogate without its other
// half shows, prints and is found as U+FFFD.
void ReplaceLoneSurrogates(QString& text)
{
    QChar* units = text.data();
    const qsizetype nUnits = text.size();
    for (qsizetype i = 0; i < nUnits; ++i) {
        // A whole pair is stepped over at once, or its low half would then be taken for a lone
        // one.
        if (units[i].isHighSurrogate() && i + 1 < nUnits && units[i + 1].isLowSurrogate())
            ++i;
        else if (units[i].isSurrogate())
            units[i] = QChar::ReplacementCharacter;
    }
}

} // namespace

namespace TextCodec {

SBom DetectBom(QByteArrayView head)
{
    static const struct
    {
        QByteArrayView bytes;
        EEncoding encoding;
    } kBoms[] = {
        {"\xEF\xBB\xBF", EEncoding::Utf8},
        {"\xFF\xFE", EEncoding::Utf16LE},
        {"\xFE\xFF", EEncoding::Utf16BE},
    };
    for (const auto& bom : kBoms) {
        if (head.startsWith(bom.bytes))
            return {bom.encoding, int(bom.bytes.size()), false};
        // Too short to tell: EF BB may still become the UTF-8 mark, and an empty head may become
        // any of them. The caller has to ask again with more bytes.
        if (head.size() < bom.bytes.size() && bom.bytes.startsWith(head))
            return {EEncoding::Utf8, 0, true};
    }
    return {};
}

int UnitBytes(EEncoding encoding)
{
    return encoding == EEncoding::Utf8 ? 1 : 2;
}

qint64 LineEndBytes(bool bCrLf, EEncoding encoding)
{
    return (bCrLf ? 2 : 1) * UnitBytes(encoding);
}

QByteArrayView LineFeed(EEncoding encoding)
{
    switch (encoding) {
    case EEncoding::Utf16LE:
        // The length is given because a view made from the literal alone would end at its zero
        // byte.
        return QByteArrayView("\n\0", 2);
    case EEncoding::Utf16BE:
        return QByteArrayView("\0\n", 2);
    case EEncoding::Utf8:
        break;
    }
    return "\n";
}

QString Decode(EEncoding encoding, QByteArrayView raw)
{
    QString text;
    if (encoding == EEncoding::Utf8) {
        text = QString::fromUtf8(raw);
    } else {
        // An odd last byte, half a unit, is dropped.
        const qsizetype nUnits = raw.size() / 2;
        text.resize(nUnits);
        const auto* bytes = reinterpret_cast<const uchar*>(raw.data());
        // Where the high byte stands in a unit: 41 00 in little endian gives 00 << 8 | 41, an A.
        const int nHigh = encoding == EEncoding::Utf16BE ? 0 : 1;
        for (qsizetype i = 0; i < nUnits; ++i)
            text[i] = QChar(char16_t(bytes[2 * i + nHigh] << 8 | bytes[2 * i + 1 - nHigh]));
        ReplaceLoneSurrogates(text);
    }
    if (text.contains(u'\t'))
        text.replace(u'\t', QLatin1String("    "));
    return text;
}

// Only ever moves the cut back, and not to zero from a cut of at least one whole unit, so that a
// caller cutting piece by piece gets on. A UTF-8 cut above 1 must lie below bytes.size(), as the
// byte at it is read.
qsizetype PieceEnd(QByteArrayView bytes, qsizetype nCut, EEncoding encoding)
{
    const auto byteAt = [&bytes](qsizetype i) { return uchar(bytes[i]); };
    if (encoding != EEncoding::Utf8) {
        nCut &= ~qsizetype(1);
        const int nHigh = encoding == EEncoding::Utf16BE ? 0 : 1;
        const auto unitBefore = [&](qsizetype i) { return char16_t(byteAt(i - 2 + nHigh) << 8 | byteAt(i - 1 - nHigh)); };
        // Looks at the unit that ends at the cut, then at the one that starts there. With 41 00 3D
        // D8 00 DE in little endian, a cut at 5 is first evened to 4, then goes to 2, since D83D
        // before it needs its other half.
        while (nCut > 2 && (QChar::isHighSurrogate(unitBefore(nCut))
                            || (nCut + 2 <= bytes.size() && unitBefore(nCut + 2) == 0xFEFF)))
            nCut -= 2;
        return nCut;
    }
    const auto startsBom = [&](qsizetype i) { return bytes.sliced(i).startsWith("\xEF\xBB\xBF"); };
    // A byte of the form 10xxxxxx continues a character: in 61 C3 A9 62 a cut at 2 falls on A9 and
    // goes back to 1.
    while (nCut > 1 && ((byteAt(nCut) & 0xC0) == 0x80 || startsBom(nCut)))
        --nCut;
    return nCut;
}

} // namespace TextCodec
