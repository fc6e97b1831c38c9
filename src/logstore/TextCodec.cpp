#include "logstore/TextCodec.h"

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
        if (head.size() < bom.bytes.size() && bom.bytes.startsWith(head))
            return {EEncoding::Utf8, 0, true};
    }
    return {};
}

int UnitBytes(EEncoding encoding)
{
    return encoding == EEncoding::Utf8 ? 1 : 2;
}

QByteArrayView LineFeed(EEncoding encoding)
{
    switch (encoding) {
    case EEncoding::Utf16LE:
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
        const qsizetype nUnits = raw.size() / 2;
        text.resize(nUnits);
        const auto* bytes = reinterpret_cast<const uchar*>(raw.data());
        const int nHigh = encoding == EEncoding::Utf16BE ? 0 : 1;
        for (qsizetype i = 0; i < nUnits; ++i)
            text[i] = QChar(char16_t(bytes[2 * i + nHigh] << 8 | bytes[2 * i + 1 - nHigh]));
    }
    if (text.contains(u'\t'))
        text.replace(u'\t', QLatin1String("    "));
    return text;
}

} // namespace TextCodec
