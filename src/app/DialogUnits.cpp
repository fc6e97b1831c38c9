// SPDX-License-Identifier: MIT
#include "app/DialogUnits.h"

#include <QFont>
#include <QFontMetrics>

namespace {

// n * nNumerator / nDenominator rounded to nearest, halves away from zero.
int MulDiv(int n, int nNumerator, int nDenominator)
{
    // 64 bits wide, so that the product cannot overflow before the division.
    const qint64 nProduct = qint64(n) * nNumerator;
    const qint64 nHalf = nDenominator / 2;
    // Division truncates toward zero, so the half is added or subtracted by sign: 14 / 4 gives 16
    // / 4 = 4, and -14 / 4 gives -4.
    return int(nProduct >= 0 ? (nProduct + nHalf) / nDenominator : (nProduct - nHalf) / nDenominator);
}

} // namespace

CDialogUnits::CDialogUnits(int nBaseX, int nBaseY)
    : m_nBaseX(nBaseX)
    , m_nBaseY(nBaseY)
{
}

CDialogUnits CDialogUnits::FromFont(const QFont& font)
{
    const QFontMetrics fm(font);
    const int nWidth52 = fm.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    // Halving the width per 26 letters, rounded up, gives the average: 364 / 26 = 14, then 15 / 2
    // = 7.
    return CDialogUnits((nWidth52 / 26 + 1) / 2, fm.height());
}

int CDialogUnits::ToPixelsX(int x) const
{
    return MulDiv(x, m_nBaseX, 4);
}

int CDialogUnits::ToPixelsY(int y) const
{
    return MulDiv(y, m_nBaseY, 8);
}

QSize CDialogUnits::ToPixels(const QSize& size) const
{
    return {ToPixelsX(size.width()), ToPixelsY(size.height())};
}

QRect CDialogUnits::ToPixels(const QRect& rc) const
{
    const int nLeft = ToPixelsX(rc.x());
    const int nTop = ToPixelsY(rc.y());
    // With a base of 7, x 2 and width 1 give edges 4 and 5, so 1 pixel, where the width converted
    // alone would give 2.
    return QRect(nLeft, nTop, ToPixelsX(rc.x() + rc.width()) - nLeft, ToPixelsY(rc.y() + rc.height()) - nTop);
}
