// SPDX-License-Identifier: MIT
#include "view/Gutter.h"

namespace {

// The line-number column is 52 px for seven places, separator included,
// and 7 px more for each further place; the marks column is 22 px, then
// 3 px before the text.
constexpr int kGutterLeft = 2;
constexpr int kNumbersWidth = 52;
constexpr int kDigitPitch = 7;
constexpr int kMarksWidth = 22;
constexpr int kTextGap = 3;

} // namespace

void SGutter::LayOut(bool bNumbers)
{
    const int nNumbersWidth = kNumbersWidth + (m_nNumberDigits - kMinNumberDigits) * kDigitPitch;
    m_nxNumber = kGutterLeft;
    m_nxNumberEnd = bNumbers ? kGutterLeft + nNumbersWidth : kGutterLeft;
    m_nxMarks = m_nxNumberEnd;
    m_nxMarksEnd = m_nxMarks + kMarksWidth;
    m_nxText = m_nxMarksEnd + kTextGap;
}
